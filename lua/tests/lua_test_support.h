// A Lua state with the bundled modules for the script-engine tests, and a
// runner of chunks that reports the error text (empty when the chunk ran).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lua/luacore/lua_base.h"

namespace LuaTest {

using LuaBase::Lua;

class LuaStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = Lua::luaL_newstate();
        Lua::luaL_openlibs(L);
        Lua::luaopen_luacore(L);
    }
    void TearDown() override { Lua::lua_close(L); }

    // Runs a text chunk; "" when it ran, else the message with its traceback.
    std::string Run(const std::string& code, int results = 0) {
        int errfunc = Lua::load_error_func(L, Lua::get_error_func_ref(L));
        int status = Lua::luacoreL_loadbuffer(L, reinterpret_cast<const std::uint8_t*>(code.data()),
                                              static_cast<std::int32_t>(code.size()), "=test");
        if (status == 0) status = (Lua::lua_pcall)(L, 0, results, errfunc);
        if (status == 0) {
            (Lua::lua_remove)(L, errfunc);
            return "";
        }
        std::string message = (Lua::lua_tostring)(L, -1).value_or("(no message)");
        Lua::lua_settop(L, errfunc - 1);
        return message.empty() ? "(empty error)" : message;
    }

    lua_State* L = nullptr;
};

}  // namespace LuaTest
