// The bundled modules, driven from Lua: each documented function, errors included.
#include <gtest/gtest.h>

#include "lua/tests/lua_test_support.h"

namespace {

using LuaTest::LuaStateTest;
using ModulesTest = LuaStateTest;

// Every chunk asserts its own expectations; an error names the failed line.
TEST_F(ModulesTest, I64libGivesUnsignedViews) {
    // Lua integers are signed 64-bit, so -1 stands for the bit pattern of 2^64 - 1, and the
    // functions under test read that pattern as unsigned. Hence udiv(-1, 2) is 0x7fffffffffffffff,
    // and umod(-1, 10) is 5, the last digit of 18446744073709551615. make takes the high half
    // first: 1 and 2 give 0x100000002.
    EXPECT_EQ(Run(R"lua(
local u = require "i64lib"
assert(u.utostring(-1) == "18446744073709551615")
assert(u.tohex(-1) == "ffffffffffffffff" and u.tohex(255) == "00000000000000ff")
assert(u.parse("18446744073709551615") == -1 and u.parse("0x10") == 16)
assert(not pcall(u.parse, "18446744073709551616"), "overflow refused")
assert(not pcall(u.parse, "12a") and not pcall(u.parse, "0x"))
assert(u.ult(1, -1) and not u.ult(-1, 1) and u.ule(5, 5))
assert(u.udiv(-1, 2) == 0x7fffffffffffffff and u.umod(-1, 10) == 5)
local ok, e = pcall(u.udiv, 1, 0) assert(not ok and e:find("division by zero"))
assert(u.hi(-1) == 0xffffffff and u.lo(0x123456789) == 0x23456789)
assert(u.make(0xffffffff, 0xffffffff) == -1 and u.make(1, 2) == 0x100000002)
assert(not pcall(u.make, -1, 0) and not pcall(u.make, 0, 0x100000000))
assert(u.utonumber(-1) == 2.0^64)
assert(not pcall(u.utostring, 2.5), "non-integral numbers are refused")
)lua"),
              "");
}

// The raw checks fix the format at 32 fraction bits: 0.75 * 2^32 is 0xC0000000, and 0.75 * 0.75 =
// 0.5625 is 0x90000000. 2.9 * 2^32 is 12455405158.4, and the raw value 0x2E6666666 is that number
// with the .4 cut off. toint goes down rather than towards zero, so -2.5 gives -3.
TEST_F(ModulesTest, FixedpointComputesLikeTheEngine) {
    EXPECT_EQ(Run(R"lua(
local fp = require "fixedpoint"
local a = fp.new(3) / 4
assert(fp.raw(a) == 0xC0000000, "0.75 exactly")
assert(tostring(a) == "0.75", tostring(a))
assert(fp.raw(fp.new(2.9)) == fp.raw(fp.fromraw(0x2E6666666)), "floats truncate")
assert(a + 1 == fp.new(1.75) and 1 - a == fp.new(0.25) and -a == fp.new(-0.75))
assert(a * a == fp.fromraw(0x90000000) and a < 1 and a <= a and not (a < a))
assert(fp.new(1) / 0 == fp.new(-1), "a zero divisor gives -1")
assert(fp.sqrt(fp.new(16)) == fp.new(4) and fp.abs(-a) == a and fp.floor(fp.new(-0.5)) == fp.new(-1))
assert(fp.min(a, 1) == a and fp.max(a, 1) == fp.new(1))
assert(fp.sin(0) == fp.zero and fp.cos(0) == fp.one and fp.atan2(0, 1) == fp.zero)
assert(fp.toint(fp.new(-2.5)) == -3 and fp.tonumber(a) == 0.75)
assert(fp.isfixed(a) and not fp.isfixed(0.75))
local ok, e = pcall(fp.sqrt, fp.new(-1)) assert(not ok and e:find("Negative value passed to Sqrt"), e)
assert(not pcall(fp.new, "1"), "texts are not numbers here")
)lua"),
              "");
}

// The 3-4-5 triangle keeps the length a whole number, so it can be compared exactly. The cross
// product is x1 * y2 - y1 * x2, here 3 * 0 - 4 * 1 = -4. One fifth has no exact binary form, so
// the expected normalized vector is computed in fixed point instead of being written out.
TEST_F(ModulesTest, Fpvec2IsAFixedVector) {
    EXPECT_EQ(Run(R"lua(
local fp = require "fixedpoint"
local v2 = require "fpvec2"
local v = v2.new(3, 4)
assert(v:length() == fp.new(5) and v:lengthsq() == fp.new(25))
assert(v.x == fp.new(3) and v.y == fp.new(4))
assert(v + v2.new(1, 1) == v2.new(4, 5) and v - v == v2.new(0, 0) and -v == v2.new(-3, -4))
assert(v * 2 == v2.new(6, 8) and 2 * v == v2.new(6, 8) and v / 2 == v2.new(1.5, 2))
assert(v:dot(v2.new(1, 0)) == fp.new(3) and v:cross(v2.new(1, 0)) == fp.new(-4))
local n = v:normalized() assert(n == v * (fp.one / 5), tostring(n))
local x, y = v:unpack() assert(x == fp.new(3) and y == fp.new(4))
assert(tostring(v) == "(3, 4)", tostring(v))
assert(not pcall(v2.dot, v, 1), "a number is not a vector")
)lua"),
              "");
}

// Positions count from the oldest entry, starting at 1, so they shift when a full table drops one:
// after a, b, c and then d, position 1 is b and position 3 is d. Ten pushes into the cleared table
// of three leave 8, 9 and 10. Positions outside the content give nil, while a capacity of 0 raises
// an error.
TEST_F(ModulesTest, CircletableDropsTheOldestWhenFull) {
    EXPECT_EQ(Run(R"lua(
local ct = require "circletable"
local t = ct.new(3)
assert(t:capacity() == 3 and t:size() == 0 and t:pop() == nil and t:peek() == nil)
assert(t:push("a") == nil) t:push("b") t:push("c")
assert(t:push("d") == "a", "the oldest comes back when dropped")
assert(#t == 3 and t:get(1) == "b" and t:get(3) == "d" and t:get(4) == nil and t:get(0) == nil)
assert(t:peek() == "b" and t:last() == "d")
assert(t:pop() == "b" and t:size() == 2)
local all = t:totable() assert(#all == 2 and all[1] == "c" and all[2] == "d")
t:clear() assert(t:size() == 0 and t:pop() == nil)
for i = 1, 10 do t:push(i) end
assert(t:get(1) == 8 and t:get(3) == 10, "wraps many times")
assert(not pcall(ct.new, 0))
)lua"),
              "");
}

// In the header bytes of the second chunk, the first 16-bit little-endian word is the field count,
// 2. A small integer v is then stored inline as (v + 1) * 2, so type 1 becomes 4 and session 2
// becomes 6.
TEST_F(ModulesTest, SprotoCoreEncodesTheWireMessages) {
    // Only the first #bytes of the unpacked text are compared, because packing works in units of
    // eight bytes and can leave zero padding at the end. In the malformed packed stream, 255
    // announces a run of literal units, but the bytes of that run do not follow.
    EXPECT_EQ(Run(R"lua(
local sp = require "sproto.core"
local bytes = sp.encode("S2C_versionInfo.response", { gameVersion = "1.2", versionNotice = 3 })
local t = sp.decode("S2C_versionInfo.response", bytes)
assert(t.gameVersion == "1.2" and t.versionNotice == 3 and t.resVersion == nil)
local packed = sp.pack(bytes)
assert(sp.unpack(packed):sub(1, #bytes) == bytes, "pack and unpack round trip")
assert(#sp.types() == 6)
local ok, e = pcall(sp.encode, "Nope", {}) assert(not ok and e:find("unknown message type 'Nope'"), e)
ok, e = pcall(sp.encode, "S2C_versionInfo.response", { versionNotice = "x" })
assert(not ok and e:find("must be an integer"), e)
ok, e = pcall(sp.decode, "S2C_versionInfo.response", "\255\255\255")
assert(not ok, "malformed bytes are an error")
ok, e = pcall(sp.unpack, "\255\9") assert(not ok, "malformed packed stream is an error")
)lua"),
              "");
    // The header type: fields by hand, bytes by hand (two small integers inline).
    EXPECT_EQ(Run(R"lua(
local sp = require "sproto.core"
local b = sp.encode("Package", { type = 1, session = 2 })
assert(b == "\2\0\4\0\6\0", (b:gsub(".", function(c) return string.format("%02x ", c:byte()) end)))
)lua"),
              "");
}

// Both modules are called, not just loaded. The capture gives the matched text "abc" and stops at
// the digit; without lpeg.C the match would return a position. The clock differs on each run, so
// only its type is checked.
TEST_F(ModulesTest, DebianModulesOpen) {
    EXPECT_EQ(Run(R"lua(
local lpeg = require "lpeg"
assert(lpeg.match(lpeg.C(lpeg.R("az")^1), "abc1") == "abc")
local socket = require "socket.core"
assert(type(socket.gettime()) == "number")
)lua"),
              "");
}

}  // namespace
