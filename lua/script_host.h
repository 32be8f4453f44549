// Runs the game's scripts: a Lua state with the standard libraries and every
// bundled module, modules found in the script packs, the script-facing logger
// as "logutil" and the host's functions as "host".
//
//   auto r = LuaScriptHost::RunMain("main");   // require("main").start()
//   if (!r.ok) ...;  r.result                   // the start function's result as text
//
// A failing script (syntax error, runtime error, missing module) is logged
// with its traceback through LogUtil::Error and reported in the result; it
// never throws. Main thread only. The state lives until the next run or
// Shutdown().
#pragma once

#include <string>
#include <string_view>

struct lua_State;

namespace Corvane::Runtime {

class LuaScriptHost {
public:
    struct RunResult {
        bool ran = false;  // a run was attempted
        bool ok = false;
        std::string result;  // the start function's result, as text
        std::string error;   // message and traceback when !ok
    };

    // A fresh state: standard libraries, bundled modules, the pack searcher,
    // "logutil" and "host". The caller owns it (LuaBase::Lua::lua_close).
    static lua_State* CreateState();
    // Loads the module from the script packs, then calls its start() when it
    // returns a table that has one.
    static RunResult RunMain(std::string_view module = "main");
    static const RunResult& LastResult();
    static void Shutdown();
};

}  // namespace Corvane::Runtime
