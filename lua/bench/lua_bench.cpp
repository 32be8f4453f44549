// Costs of the script bridge against direct Lua calls in the same run: a
// push/read pair, a Lua-to-host call through the trampoline, and fixed-point
// arithmetic from Lua against Lua's own floats. Prints the ratios at the end.
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstdio>
#include <map>
#include <string>

#include "lua/luacore/lua_base.h"

namespace {

using LuaBase::Lua;

// The state has the standard libraries open and the bridge's modules registered for require, which
// the fixed-point script relies on. The caller closes it.
lua_State* NewState() {
    lua_State* L = Lua::luaL_newstate();
    Lua::luaL_openlibs(L);
    Lua::luaopen_luacore(L);
    return L;
}

void BM_PushReadBridge(benchmark::State& state) {
    lua_State* L = NewState();
    std::int64_t sum = 0;
    for (auto _ : state) {
        Lua::lua_pushint64(L, 7);
        sum += Lua::lua_toint64(L, -1);
        // Clears the pushed value each round, so the stack does not grow with the number of
        // iterations.
        Lua::lua_settop(L, 0);
    }
    // Makes sum count as used, so the compiler cannot drop the reads that feed it.
    benchmark::DoNotOptimize(sum);
    lua_close(L);
}
BENCHMARK(BM_PushReadBridge);

void BM_PushReadDirect(benchmark::State& state) {
    lua_State* L = NewState();
    std::int64_t sum = 0;
    for (auto _ : state) {
        lua_pushinteger(L, 7);
        sum += lua_tointegerx(L, -1, nullptr);
        lua_settop(L, 0);
    }
    benchmark::DoNotOptimize(sum);
    lua_close(L);
}
BENCHMARK(BM_PushReadDirect);

// Does almost nothing itself, so the measured time is mostly the cost of the call.
int HostAdd(lua_State* L) {
    lua_pushinteger(L, lua_tointegerx(L, 1, nullptr) + 1);
    return 1;
}

// A Lua loop of 1,000 calls of f, per iteration.
void RunCalls(benchmark::State& state, bool trampoline) {
    lua_State* L = NewState();
    if (trampoline) Lua::luacore_pushhostfunction(L, HostAdd, 0);
    else lua_pushcfunction(L, HostAdd);
    lua_setglobal(L, "f");
    // The local copy of f keeps global lookups out of the loop; x counts up from 0 to 1000.
    luaL_loadstring(L, "local f, x = f, 0 for i = 1, 1000 do x = f(x) end return x");
    // Pops the compiled chunk into the registry, so compiling stays outside the timed loop.
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pcall(L, 0, 1, 0);
        lua_settop(L, 0);
    }
    // Matches the 1,000 calls in the script, so the item rate is calls per second.
    state.SetItemsProcessed(state.iterations() * 1000);
    lua_close(L);
}
void BM_HostCallTrampoline(benchmark::State& state) { RunCalls(state, true); }
void BM_HostCallPlainC(benchmark::State& state) { RunCalls(state, false); }
BENCHMARK(BM_HostCallTrampoline);
BENCHMARK(BM_HostCallPlainC);

// The script must do 1,000 rounds itself, because the item count below assumes that number.
void RunArithmetic(benchmark::State& state, const char* code) {
    lua_State* L = NewState();
    luaL_loadstring(L, code);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pcall(L, 0, 1, 0);
        lua_settop(L, 0);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    lua_close(L);
}
void BM_FixedpointArithmetic(benchmark::State& state) {
    // The same numbers as in BM_FloatArithmetic: 3/4 is 0.75 and 1/8 is 0.125. x starts at 1,
    // becomes 0.875 and closes in on 0.5, so the values stay small.
    RunArithmetic(state, "local fp = require 'fixedpoint' local a, b, x = fp.new(3) / 4, fp.new(1) / 8, fp.new(1) "
                         "for i = 1, 1000 do x = x * a + b end return x");
}
void BM_FloatArithmetic(benchmark::State& state) {
    RunArithmetic(state, "local a, b, x = 0.75, 0.125, 1.0 for i = 1, 1000 do x = x * a + b end return x");
}
BENCHMARK(BM_FixedpointArithmetic);
BENCHMARK(BM_FloatArithmetic);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Times are per iteration. A name reported twice keeps its last time.
        for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void Ratio(const RatioReporter& r, const char* what, const char* a, const char* b, const char* goal) {
    auto ia = r.times.find(a), ib = r.times.find(b);
    // A benchmark left out by a command-line filter has no time, so its ratio is skipped; the last
    // test prevents a division by zero.
    if (ia == r.times.end() || ib == r.times.end() || ib->second <= 0) return;
    std::printf("ratio %s: %.2fx (%s)\n", what, ia->second / ib->second, goal);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios need the times collected during the run above. The goal is just printed, not
    // compared.
    Ratio(reporter, "push/read pair, bridge vs direct", "BM_PushReadBridge", "BM_PushReadDirect", "goal at most 1.2x");
    Ratio(reporter, "Lua-to-host call, trampoline vs plain C function", "BM_HostCallTrampoline", "BM_HostCallPlainC",
          "goal at most 1.2x");
    Ratio(reporter, "fixedpoint vs Lua floats", "BM_FixedpointArithmetic", "BM_FloatArithmetic", "reported");
    benchmark::Shutdown();
    return 0;
}
