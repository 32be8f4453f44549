#!/usr/bin/python3
"""Checks corvane_android_build against Python's own property-list reader and
writer, and its exit codes and messages. Usage: tool_check.py <tool>"""
import json
import os
import plistlib
import subprocess
import sys
import tempfile

TOOL = os.path.abspath(sys.argv[1])
failures = []


def run(*args, cwd=None):
    return subprocess.run([TOOL, *args], capture_output=True, text=True, cwd=cwd)


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


with tempfile.TemporaryDirectory() as tmp:
    # What the writer writes, Python reads as the same dictionary.
    values = {"z": "last key first", "n": -12, "big": 2147483647, "r": 0.5, "yes": True, "no": False,
              "list": ["a", 1, [True]], "nested": {"k": "v", "empty": {}}, "unicode": "\u00e9\U0001F600"}
    src = os.path.join(tmp, "values.json")
    out = os.path.join(tmp, "out.plist")
    with open(src, "w") as f:
        json.dump(values, f)
    r = run("plist-write", src, out)
    check("plist-write exit", (r.returncode, r.stderr), (0, ""))
    with open(out, "rb") as f:
        back = plistlib.load(f, dict_type=dict)
    check("plistlib reads the writer's output", back, values)
    check("key order kept", list(back), list(values))

    # What Python writes, the reader reads; numbers come back as their text.
    theirs = {"s": "x", "i": 7, "f": 2.25, "t": True, "a": [1, "b"], "d": {"q": False}}
    path = os.path.join(tmp, "theirs.plist")
    with open(path, "wb") as f:
        plistlib.dump(theirs, f, sort_keys=False)
    r = run("plist-read", path)
    check("plist-read exit", r.returncode, 0)
    check("reader reads plistlib's output", json.loads(r.stdout) if r.returncode == 0 else None,
          {"s": "x", "i": "7", "f": "2.25", "t": True, "a": ["1", "b"], "d": {"q": False}})

    # A 64-bit integer has no form here and nothing is written.
    with open(src, "w") as f:
        json.dump({"wide": 2 ** 40}, f)
    r = run("plist-write", src, os.path.join(tmp, "never.plist"))
    check("wide integer", (r.returncode, r.stderr.strip()),
          (1, "corvane_android_build: Unexpected type: System.Int64"))
    check("nothing written", os.path.exists(os.path.join(tmp, "never.plist")), False)

    # Exit codes and messages.
    missing = os.path.join(tmp, "nope")
    r = run("build", missing)
    check("missing root", (r.returncode, r.stderr.strip()),
          (1, f"corvane_android_build: exported project not found: {missing}"))
    os.mkdir(os.path.join(tmp, "export"))
    r = run("build", os.path.join(tmp, "export"), cwd=tmp)
    gradle = os.path.join(tmp, "export", "launcher", "build.gradle")
    check("missing launcher folder", (r.returncode, r.stderr.strip()),
          (1, f"corvane_android_build: Could not find a part of the path '{gradle}'."))
    r = run("build", os.path.join(tmp, "export"), "--source-root", missing)
    check("missing source root", (r.returncode, r.stderr.strip()),
          (1, f"corvane_android_build: source root not found: {missing}"))
    bad = os.path.join(tmp, "bad.plist")
    with open(bad, "w") as f:
        f.write('<plist version="1.0"><dict><key>d</key><date>2020-01-01T00:00:00Z</date></dict></plist>')
    r = run("plist-read", bad)
    check("bad property list", (r.returncode, r.stderr.strip()),
          (1, "corvane_android_build: Format unsupported, Parser update needed"))
    r = run("frobnicate")
    check("bad usage", r.returncode, 2)

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
