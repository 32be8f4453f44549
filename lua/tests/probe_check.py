#!/usr/bin/python3
"""Runs a few requests through corvane_lua_probe and checks the answers."""
import json
import os
import subprocess
import sys
import tempfile

probe = sys.argv[1]
failures = []

with tempfile.TemporaryDirectory() as logs:
    requests = [
        {"id": 1, "lua": "return require('fixedpoint').new(3) / 4, 1 + 1, nil, {1, 2}"},
        {"id": 2, "lua": "x = 5 return x + y", "env": {"y": 2}},
        {"id": 3, "lua": "return x"},
        {"id": 4, "call": "Lua.luacore_pack_int32_t", "args": [8, 0, 16909060]},
        {"id": 5, "call": "Lua.luacore_pack_float", "args": [4, 0, 1.0]},
        {"id": 6, "call": "Lua.luacore_pack_int32_t", "args": [8, 5, 1]},
        {"id": 7, "call": "Lua.luacore_tointeger", "args": [-2.9]},
        {"id": 8, "call": "AppConfig.Instance"},
        {"id": 9, "call": "LogUtil.LogToFile", "args": ["hello", True, "probe"]},
        {"id": 10, "call": "LogUtil.GetLogPath", "args": ["probe"]},
        {"id": 11, "call": "Nope.Nothing"},
        {"id": 12, "lua": "error('boom', 0)"},
        {"id": 13, "lua": "debug.setmetatable(print, {__tostring = function() error('no text') end}) return print"},
        {"id": 14, "call": "Lua.luacore_unpack_int16_t", "args": [[254, 255], 0]},
    ]
    text = "\n".join(json.dumps(r) for r in requests) + "\nnot json\n"
    out = subprocess.run([probe, "--log-folder", logs], input=text, capture_output=True, text=True, timeout=60)
    answers = [json.loads(l) for l in out.stdout.splitlines()]
    by_id = {a.get("id"): a for a in answers}

    def check(what, got, expected):
        if got != expected:
            failures.append(f"{what}: got {got!r}, expected {expected!r}")

    check("answer count", len(answers), len(requests) + 1)
    check("lua results", by_id[1].get("result"), ["0.75", 2, None, [1, 2]])
    check("private environment", by_id[2].get("result"), 7)
    check("the global stayed unset", by_id[3].get("result"), None)
    check("int32 layout", by_id[4]["result"], {"ok": True, "bytes": [4, 3, 2, 1, 0, 0, 0, 0]})
    check("float layout", by_id[5]["result"], {"ok": True, "bytes": [0, 0, 128, 63]})
    check("refused pack", by_id[6]["result"], {"ok": False, "bytes": [0] * 8})
    check("truncation", by_id[7]["result"], -2)
    check("settings", by_id[8]["result"]["assetBundleExt"], ".drm")
    path = os.path.join(logs, "Logs", "log_probe.log")
    check("log path", by_id[10]["result"], path)
    with open(path) as f:
        check("log file", f.read(), "hello\n")
    check("unknown call", by_id[11]["error"]["type"], "ArgumentException")
    check("lua error", (by_id[12]["error"]["type"], by_id[12]["error"]["message"].split("\n")[0]), ("LuaError", "boom"))
    check("raising tostring", by_id[13]["error"]["type"], "LuaError")
    check("unpack", by_id[14]["result"], {"ok": True, "values": [-2]})
    check("bad line", answers[-1]["error"]["type"], "FormatException")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
