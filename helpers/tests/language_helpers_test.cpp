/*
 * Exercises the language-level helpers together: sorting, text, paths and files, conversions,
 * collections, reflection and type names. Pure rules are checked with tables or single calls, file
 * walks run in temporary folders, and the conversion tests share a fixture and read back what was
 * logged. Small local types at the point of use supply a fixed clock, a class with registered and
 * unregistered members, and an interface. Errors are matched by exact type and message, so
 * rewording one in a helper breaks a test here.
 */
#include <gtest/gtest.h>

#include "logging/log_util.h"

#include <algorithm>
#include <array>
#include <map>
#include <random>

#include "helpers/array_extensions.h"
#include "helpers/collection_tool_extensions.h"
#include "helpers/common_extensions.h"
#include "helpers/ienumerable_extension.h"
#include "helpers/io_extension.h"
#include "helpers/object_extensions.h"
#include "helpers/reflection_extension.h"
#include "helpers/string_extention.h"
#include "helpers/tests/test_support.h"
#include "testing/throws.h"
#include "platform/base/type_registry.h"

using namespace Corvane;
using Platform::Value;
using HelpersTest::Clean;
using Corvane::Testing::ThrowsExactly;

TEST(MergeSort, MatchesStableSortWithTheReversedComparison) {
    // A fixed seed gives the same items on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    // Covers nothing to sort, the smallest merges, an odd length that splits unevenly, and a long
    // run.
    for (int n : {0, 1, 2, 3, 17, 1000}) {
        SCOPED_TRACE(n);
        std::vector<std::pair<int, int>> items;
        // The second number records the starting position. With ten possible keys many items tie,
        // and comparing whole pairs then shows whether ties kept their order.
        for (int i = 0; i < n; ++i) items.emplace_back(static_cast<int>(rng() % 10), i);  // many equal keys
        auto expected = items;
        std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.first > b.first; });
        // The comparison is the ascending one, yet the result must match the descending sort
        // above: MergeSort puts the greater item first.
        ArrayExtensions::MergeSort(items, [](auto& a, auto& b) { return a.first - b.first; });
        EXPECT_EQ(items, expected);
    }
    std::vector<int> v{3, 1, 2};
    ArrayExtensions::MergeSort(v, [](int a, int b) { return a - b; });
    EXPECT_EQ(v, (std::vector<int>{3, 2, 1}));
}

TEST(StringExtention, TextRules) {
    // Empty and missing entries vanish together with their separators.
    EXPECT_EQ(StringExtention::ToCSV({std::string(" a"), std::string(""), std::nullopt, std::string("b ")}), "a, b");
    // Neither the doubled comma nor the trailing one yields an item.
    EXPECT_EQ(StringExtention::ArrayFromCSV(std::string(" a ,,b,")), (std::vector<std::string>{"a", "b"}));
    // A run of capitals is split letter by letter.
    EXPECT_EQ(StringExtention::ToSpacedCamelCase(std::string("helloWorldABC")), "Hello World A B C");
    // The blank already there is not doubled.
    EXPECT_EQ(StringExtention::ToSpacedCamelCase(std::string("hello World")), "Hello World");
    EXPECT_EQ(StringExtention::ToUnixLineEndings(std::string("a\r\nb\rc")), "a\nb\nc");
    EXPECT_EQ(StringExtention::Split(std::string("a,,b"), U','), (std::vector<std::string>{"a", "", "b"}));
    // The separator U+3001 takes three bytes in UTF-8, and all three must be skipped before the
    // next part starts.
    EXPECT_EQ(StringExtention::Split(std::string("x\xE3\x80\x81y"), U'\u3001'), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(StringExtention::LastWord(std::string("http://a/b/c")), "c");
    EXPECT_EQ(StringExtention::LastWord(std::string("abc")), "abc");
    EXPECT_EQ(StringExtention::RemoveString(std::string("aXbYcX"), {"X", "Y"}), "abc");
    EXPECT_TRUE(StringExtention::HasChinese(std::string("ab\xE4\xB8\xAD")));
    // U+3000, the ideographic space, lies below the range that counts as Chinese.
    EXPECT_FALSE(StringExtention::HasChinese(std::string("ab\xE3\x80\x80")));
    EXPECT_EQ(StringExtention::ToInt(std::string(" 12 "), 5), 12);
    // The integer style has no decimal point, so even a whole "12.0" falls back to the default.
    EXPECT_EQ(StringExtention::ToInt(std::string("12.0"), 5), 5);
    EXPECT_EQ(StringExtention::ToFloat(std::string("1,000.5"), 0), 1000.5f);
    EXPECT_EQ(StringExtention::FillFormat(std::string("{0}-{1}"), {Value(1), Value(std::string("x"))}), "1-x");
    // A no-break space counts as white space, so nothing is left after trimming.
    EXPECT_FALSE(StringExtention::IsTrimNotNullAndEmpty(std::string("\xC2\xA0 ")));
    // Empty and missing are different errors: std::string() is a present text without characters,
    // nullopt is no text.
    EXPECT_THAT([] { StringExtention::UppercaseFirst(std::string()); }, ThrowsExactly<Platform::ArgumentException>("The text must not be empty.", "str"));
    EXPECT_THAT([] { StringExtention::LowercaseFirst(std::nullopt); }, ThrowsExactly<Platform::ArgumentNullException>("Value cannot be null.", "str"));
    // One argument has only index 0, so {1} is out of range.
    EXPECT_THAT([] { StringExtention::FillFormat(std::string("{1}"), {Value(1)}); }, ThrowsExactly<Platform::FormatException>("Index (zero based) must be greater than or equal to zero and less than the size of the argument list."));
}

TEST(IOExtension, PathTable) {
    struct Row {
        const char* why;
        // The functions share one signature, so a plain pointer lets each row choose its own.
        std::string (*op)(const IOExtension::Text&);
        const char* in;
        const char* out;
    } rows[] = {
        {"extension: last dot", IOExtension::GetFileExtendName, "a/b.tar.gz", ".gz"},
        {"extension: a dot before the last slash is none", IOExtension::GetFileExtendName, "a.b/c", ""},
        {"extension: backslash counts as a slash", IOExtension::GetFileExtendName, "a.b\\c", ""},
        {"extension: no dot", IOExtension::GetFileExtendName, "abc", ""},
        {"name without extension", IOExtension::GetFileNameWithoutExtend, "x\\a.d/b.c.txt", "b.c"},
        {"path without extension keeps the directory dot", IOExtension::GetFilePathWithoutExtention, "a.b/c", "a.b/c"},
        {"path without extension", IOExtension::GetFilePathWithoutExtention, "a/b.c.txt", "a/b.c"},
        {"dir path keeps the slash", IOExtension::GetDirPath, "a/b/c.txt", "a/b/"},
        {"dir path of a bare name", IOExtension::GetDirPath, "c.txt", ""},
        {"last dir of a trailing slash", IOExtension::GetLastDirName, "a/b/c/", "c"},
        {"last dir is the last part", IOExtension::GetLastDirName, "a/b/c", "c"},
        {"trailing backslash gives the empty part", IOExtension::GetLastDirName, "a\\b\\c\\", ""},
        {"standard form trims and turns backslashes", IOExtension::MakePathStandard, " \xC2\xA0" "a\\b ", "a/b"},
        {"directory name", IOExtension::GetDirectoryName, " a\\b\\c.txt", "a/b"},
        {"file name", IOExtension::GetFileName, "a\\b\\c.txt", "c.txt"},
        {"parent folder", IOExtension::GetPathParentFolder, "a/b/c.txt", "a/b"},
        {"parent folder of a bare name", IOExtension::GetPathParentFolder, "c.txt", ""},
        {"parent folder of empty", IOExtension::GetPathParentFolder, "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(r.op(std::string(r.in)), r.out);
    }
    // A backslash inside a part is turned as well, not just the joints between parts.
    EXPECT_EQ(IOExtension::Combine({"a", "b\\c", "d"}), "a/b/c/d");
    // A rooted second path replaces the first instead of being appended to it.
    EXPECT_EQ(IOExtension::CombinePath(std::string("a/"), std::string("/abs")), "/abs");
    // The second argument takes the place of the slash, so the name starts after '|'.
    EXPECT_EQ(IOExtension::GetFileNameWithoutExtention(std::string("a|b.c"), '|'), "b");
    EXPECT_THAT([] { IOExtension::GetDirectoryName(std::string("name.txt")); }, ThrowsExactly<Platform::ArgumentException>("The path has no \"/\".", "fileName"));
}

TEST(IOExtension, WalksListFilesInOrderAndNeverFollowLinks) {
    // The second folder is not inside the first, so its file can be reached from there only
    // through the link.
    Corvane::Testing::TempFolder tmp, outside;
    tmp.Write("a.PNG", "x");
    tmp.Write("b.txt", "x");
    tmp.Write("sub/c.png", "x");
    outside.Write("keep.png", "precious");
    HelpersTest::fs::create_directory_symlink(outside.Path(), tmp.Path() / "link");
    // This link leads back to the root; a walk that followed it would go round in circles.
    HelpersTest::fs::create_directory_symlink(tmp.Path(), tmp.Path() / "sub" / "loop");

    auto files = IOExtension::GetDirSubFilePathList(tmp.Str(), true, std::string(".png"));
    // ".png" also matches "a.PNG", so case is ignored. b.txt is filtered out, and keep.png is
    // absent because the link was not entered.
    EXPECT_EQ(files, (std::vector<std::string>{tmp.Str("a.PNG"), tmp.Str("sub/c.png")}));

    // Deleting must remove the links themselves and leave what they point to.
    IOExtension::DeleteDirIfExists(tmp.Str());
    EXPECT_FALSE(HelpersTest::fs::exists(tmp.Path()));
    EXPECT_TRUE(HelpersTest::fs::exists(outside.Path() / "keep.png")) << "delete went through a link";
}

TEST(IOExtension, ReadTextDecodesByMark) {
    Corvane::Testing::TempFolder tmp;
    // The length is given because the text holds NUL bytes, at which a plain conversion would
    // stop. The literal is split so that the letter a is not read as another digit of the hex
    // escape.
    tmp.Write("u16.txt", std::string("\xFF\xFE" "a\0b\0", 6));
    EXPECT_EQ(IOExtension::ReadText(tmp.Str("u16.txt")), "ab");
    EXPECT_THAT([&] { IOExtension::ReadText(tmp.Str("none.txt")); }, ThrowsExactly<Platform::IOException>("Could not find file '" + tmp.Str("none.txt") + "'."));
}

class CommonExtensionsTest : public Clean {};

TEST_F(CommonExtensionsTest, ToInt32AndGetConvertAsTheGeneralConversion) {
    // Failure and zero look the same here: malformed, overflowing, missing and unconvertible
    // inputs all expect 0. Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    struct Row {
        const char* why;
        Value in;
        int expect;
    } rows[] = {
        {"half down to even", Value(2.5), 2},
        {"half up to even", Value(3.5), 4},
        {"negative half to even", Value(-2.5), -2},
        {"float half", Value(0.5f), 0},
        {"a decimal text is malformed", Value(std::string("2.5")), 0},
        {"true is one", Value(true), 1},
        {"white space around digits", Value(std::string(" 12 ")), 12},
        {"overflowing text", Value(std::string("2147483648")), 0},
        {"overflowing double", Value(3e9), 0},
        {"64-bit in range", Value(std::int64_t{-5}), -5},
        {"none", Value(), 0},
        {"not convertible", Value(ObjectArray{}), 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(CommonExtensions::ToInt32(r.in), r.expect);
        // Reading the value from a one-item array must agree with the direct conversion.
        EXPECT_EQ(CommonExtensions::Get<int>({r.in}, 0, false), r.expect);
    }
    EXPECT_EQ(CommonExtensions::ToByte(std::string("255")), 255);
    // One past the byte range gives 0, as the other failures do; it is neither wrapped nor
    // clamped.
    EXPECT_EQ(CommonExtensions::ToByte(std::string("256")), 0);
    // The minimum has no positive counterpart in 64 bits, so a parser that negates at the end
    // would overflow on it.
    EXPECT_EQ(CommonExtensions::ToInt64(std::string("-9223372036854775808")), INT64_MIN);
    EXPECT_EQ(CommonExtensions::ToFloat(std::string("")), 0.0f);
    EXPECT_EQ(CommonExtensions::Get<std::string>({Value(1.5)}, 0), "1.5");
    EXPECT_EQ(CommonExtensions::Get<bool>({Value(std::string("True"))}, 0), true);
}

namespace {
// Stops the clock at one second and five milliseconds past noon, which the logger prints as
// 12:00:01.0050.
class NoonClock : public Corvane::Runtime::WallClock {
public:
    Corvane::Runtime::LocalDateTime Now() const override { return {2026, 1, 2, 12, 0, 1, 5}; }
};
}  // namespace

TEST_F(CommonExtensionsTest, GetLogsOutOfRangeAndFailedConversions) {
    // Set before the first logged call, so that the time stamps in the expected lines are known.
    Corvane::LogUtil::SetClock(std::make_shared<NoonClock>());
    HelpersTest::ErrorLines errors;
    ObjectArray args{Value(std::string("12")), Value(std::string("x")), Value(std::string(""))};
    EXPECT_EQ(CommonExtensions::Get<int>(args, 0), 12);
    // Index 3 is one past the three arguments; passing true asks for the log line.
    EXPECT_EQ(CommonExtensions::Get<int>(args, 3, true), 0);
    // Also out of range, but false keeps it quiet, so no line for -1 is expected below.
    EXPECT_EQ(CommonExtensions::Get<int>(args, -1, false), 0);
    // "x" is in range but no number; this gives the second expected line.
    EXPECT_EQ(CommonExtensions::Get<int>(args, 1), 0);
    EXPECT_EQ(CommonExtensions::Get<int>(args, 2), 0) << "an empty text is silent";
    // Through the script-facing logger: its time stamp and line break.
    EXPECT_EQ(errors.Lines(),
              (std::vector<std::string>{"[12:00:01.0050][GetArg] System.Object[] args - offset: 3\n",
                                        "[12:00:01.0050][Error get from object[],  'x' change to type System.Int32\n"}));
}

TEST(Collections, FilterJoinLastUnionMerge) {
    std::vector<std::string> words{"", "a", "b"};
    // The empty word is dropped before joining, so there is no leading comma.
    EXPECT_EQ(CollectionToolExtensions::KJoin(&words, ","), "a,b");
    std::vector<int> nums{1, 2, 3};
    // Asking for more items than exist gives the whole list.
    EXPECT_EQ(CollectionToolExtensions::KLast(&nums, 5), nums);
    EXPECT_EQ(CollectionToolExtensions::KLast(&nums, 2), (std::vector<int>{2, 3}));
    EXPECT_EQ(CollectionToolExtensions::KFirst(&nums, 2), (std::vector<int>{1, 2}));
    const std::vector<int>* none = nullptr;
    // The missing list is looked at before the missing action, so this returns empty. With a real
    // list, the same missing action throws further down.
    EXPECT_TRUE(CollectionToolExtensions::KFilter(none, KFilterAction<int>()).empty());
    EXPECT_EQ(CollectionToolExtensions::KFirstOrDefault(none), 0);
    // KToList does not share that leniency: without a source it throws.
    EXPECT_THAT([&] { CollectionToolExtensions::KToList(none); }, ThrowsExactly<Platform::ArgumentNullException>("Value cannot be null.", "source"));
    EXPECT_THAT([&] { CollectionToolExtensions::KFilter(&nums, KFilterAction<int>()); }, ThrowsExactly<Platform::ArgumentNullException>("Value cannot be null.", "testAction"));
    std::vector<int> a{1, 1, 2}, b{2, 3};
    // The duplicate within the first list goes too, not only the 2 that both lists hold.
    EXPECT_EQ(CollectionToolExtensions::KUnion(&a, &b, std::equal_to<int>()), (std::vector<int>{1, 2, 3}));
    std::vector<int> single{1}, empty;
    EXPECT_EQ(CollectionToolExtensions::KUnion(&single, &empty, std::function<bool(const int&, const int&)>()),
              single) << "the comparer is needed only from the second item";

    // d2 repeats d1's pair exactly, while d3 has the same key with another text: the first merges
    // quietly, the second is a conflict.
    Platform::OrderedDict<int, std::string> d1, d2, d3;
    d1.Add(1, "a");
    d2.Add(1, "a");
    d3.Add(1, "b");
    auto merged = IEnumerableExtension::Merge(d1, {d2});
    EXPECT_EQ(merged.Count(), 1u);
    EXPECT_EQ(*merged.Find(1), "a");
    EXPECT_THAT([&] { IEnumerableExtension::Merge(d1, {d3}); }, ThrowsExactly<Platform::ArgumentException>("An item with the same key has already been added. Key: 1", "key"));
    EXPECT_EQ(d1.Count(), 1u) << "Merge leaves its argument";

    std::vector<int> seen;
    std::function<void(int&)> missing;
    EXPECT_THAT([&] { IEnumerableExtension::ForEach(nums, missing); }, ThrowsExactly<Platform::ArgumentNullException>("Value cannot be null.", "action"));
    // Packs value and index into one number: 3 at index 2 gives 32. The indexes therefore count
    // down with the items and are not renumbered from 0.
    IEnumerableExtension::ForEachReverse(nums, [&](int& v, int i) { seen.push_back(v * 10 + i); });
    EXPECT_EQ(seen, (std::vector<int>{32, 21, 10}));
}

// Counts how often each order of three items comes up and measures the spread with a chi-square
// sum.
TEST(Collections, ShuffleIsUniformOverThePermutationsOfThree) {
    std::map<std::array<int, 3>, int> counts;
    // With six possible orders, 10000 draws are expected for each.
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) {
        std::vector<int> v{0, 1, 2};
        CollectionToolExtensions::Shuffle(&v);
        counts[{v[0], v[1], v[2]}]++;
    }
    // An order that did not come up has no entry in the map, and the sum below would miss it; the
    // count of six catches that.
    ASSERT_EQ(counts.size(), 6u);
    double chi = 0, expected = draws / 6.0;
    // If every count were off by 100, each term would be 100 * 100 / 10000 = 1 and the sum 6, well
    // under the limit.
    for (auto& [perm, n] : counts) chi += (n - expected) * (n - expected) / expected;
    // 5 degrees of freedom: 35.9 is the 1e-6 tail; a generator seeded per call repeats one permutation.
    EXPECT_LT(chi, 35.9);
}

namespace {

// An empty marker, attached to hp and looked up again by type.
struct Tagged : Attribute {};

// Holds one member for each case the tests need: public and private ones that are registered, and
// one that is left out.
class Target : public Platform::Object {
public:
    int hp = 3;
    int Heal(int by) { return hp += by; }
    std::string Name() const { return name; }
    void SetName(std::string n) { name = std::move(n); }
    // As a static member it may take the addresses of private members, which code outside the
    // class could not.
    static void Reflect(Reflection::Registrar<Target>& r) {
        // The access is spelled out here because the attribute list comes after it.
        r.Field("hp", &Target::hp, Reflection::Access::Public, {std::make_shared<Tagged>()})
            .Method("Heal", &Target::Heal)
            .Property("Name", &Target::Name, &Target::SetName)
            .Field("secret", &Target::secret, Reflection::Access::Private)
            .Method("Hidden", &Target::Hidden, Reflection::Access::Private);
    }

private:
    int secret = 42;
    // Left out of Reflect on purpose: access by name must throw, though Hidden can still use it.
    int unregistered = 7;
    std::string name = "t";
    int Hidden() { return secret + unregistered; }
};
CORVANE_REFLECT(Target)

}  // namespace

TEST(ReflectionExtension, ReachesOnlyRegisteredMembers) {
    auto t = std::make_shared<Target>();
    // The helpers take the base type, so the members have to be found through the object's
    // run-time type.
    std::shared_ptr<Platform::Object> obj = t;
    EXPECT_EQ(ReflectionExtension::GetFieldByReflect(obj, "hp").Get<int>(), 3);
    // The 64-bit argument is converted to the int that Heal takes. The call acts on the object
    // itself: hp goes from 3 to 5.
    EXPECT_EQ(ReflectionExtension::InvokeByReflect(obj, "Heal", {Value(std::int64_t{2})}).Get<int>(), 5);
    // The public form gives none for a private member, just as it does for an unknown name.
    EXPECT_FALSE(ReflectionExtension::GetFieldByReflect(obj, "secret").HasValue()) << "private is not public";
    EXPECT_FALSE(ReflectionExtension::InvokeByReflect(obj, "Nope", {}).HasValue());
    EXPECT_EQ(ReflectionExtension::GetPrivateField<int>(obj, "secret"), 42);
    ReflectionExtension::SetPrivateField(obj, "secret", Value(1));
    // Shows that the write above reached the object: 1 + 7 = 8, where the initial 42 would give
    // 49.
    EXPECT_EQ(ReflectionExtension::CallPrivateMethod(obj, "Hidden", {}).Get<int>(), 8);
    // Target has no registered type name here, so the expected text asks TypeNameOf for it.
    EXPECT_THAT([&] { ReflectionExtension::GetPrivateField<int>(obj, "unregistered"); }, ThrowsExactly<Platform::ArgumentException>("Member 'unregistered' is not registered on '" +
                                                 TypeNameOf(typeid(Target)) + "'."));
    // Numbers convert to one another, but text is refused for an int parameter. The argument count
    // is checked as well, in the next case.
    EXPECT_THAT([&] { ReflectionExtension::InvokeByReflect(obj, "Heal", {Value(std::string("x"))}); }, ThrowsExactly<Platform::ArgumentException>("Object of type 'System.String' cannot be converted to type 'System.Int32'."));
    EXPECT_THAT([&] { ReflectionExtension::InvokeByReflect(obj, "Heal", {}); }, ThrowsExactly<Platform::ArgumentException>("Parameter count mismatch."));
    EXPECT_THAT([] { ReflectionExtension::GetFieldByReflect(nullptr, "hp"); }, ThrowsExactly<Platform::NullReferenceException>("Object reference not set to an instance of an object."));
    const auto* hp = Reflection::FindField(typeid(Target), "hp", Reflection::Access::Public);
    // Stops the test here, since the lines below dereference hp.
    ASSERT_NE(hp, nullptr);
    EXPECT_TRUE(ReflectionExtension::HasAttribute(*hp, typeid(Tagged), false));
    // A member with some attribute must not answer for a different one.
    EXPECT_FALSE(ReflectionExtension::HasAttribute(*hp, typeid(Corvane::ToString), false));
    EXPECT_NE(ReflectionExtension::GetFirstAttribute<Tagged>(*hp, true), nullptr);
    ReflectionExtension::GetPropertyByReflect(obj, "Name");
    EXPECT_EQ(ReflectionExtension::GetPropertyByReflect(obj, "Name").Get<std::string>(), "t");
}

TEST(LanguageHelpers, TypeNamesAndGracefulCalls) {
    // Logged messages use these names: the failed conversion to int above is reported as
    // System.Int32.
    EXPECT_EQ(GenericUtil::GetTypeName<int>(), "System.Int32");
    EXPECT_EQ(GenericUtil::GetTypeName<ObjectArray>(), "System.Object[]");
    EXPECT_EQ(GenericUtil::GetTypeName<float>(), "System.Single");
    EXPECT_EQ(TypeEx::DefaultForType(typeid(double)).Get<double>(), 0.0);
    // Numbers have a zero default, while a string has none and gives an empty value.
    EXPECT_FALSE(TypeEx::DefaultForType(typeid(std::string)).HasValue());
    std::function<int()> f;
    // An empty function is not called; the result type's default comes back instead of an
    // exception.
    EXPECT_EQ(FuncOrActionOrEventExtension::InvokeGracefully(f), 0);
    f = [] { return 4; };
    EXPECT_EQ(FuncOrActionOrEventExtension::InvokeGracefully(f), 4);
    int sum = 0;
    std::function<void(int, int)> add = [&](int a, int b) { sum = a + b; };
    // Without a result to hand back, the return value tells whether the function was called; the
    // last case gives false for an empty one.
    EXPECT_TRUE(FuncOrActionOrEventExtension::InvokeGracefully(add, 2, 3));
    EXPECT_EQ(sum, 5);
    EXPECT_FALSE(FuncOrActionOrEventExtension::InvokeGracefully(std::function<void()>()));
}

namespace {
// Plays the interface. It is an ordinary C++ class, and the Interface call in Reflect is what
// makes it count as one.
class Walker : public Platform::Object {
public:
    virtual ~Walker() = default;
    static void Reflect(Reflection::Registrar<Walker>& r) { r.Interface(); }
};
// Has no Reflect of its own, so it stays a plain class.
class Dog : public Walker {};
}  // namespace
// C++ cannot list a type's bases at run time, so the last argument of each type registration
// states the base; Dog's link to Walker comes from there.
CORVANE_REFLECT(Walker)
CORVANE_REGISTER_TYPE(Walker, "HelpersTest.Walker", Platform::Object)
CORVANE_REGISTER_TYPE(Dog, "HelpersTest.Dog", Walker)

TEST(OOPExtension, InterfacesAreRegisteredOnes) {
    EXPECT_TRUE(OOPExtension::ImplementsInterface<Walker>(typeid(Dog)));
    EXPECT_FALSE(OOPExtension::ImplementsInterface<Walker>(typeid(Walker))) << "an interface does not implement itself";
    // Fails on both grounds: the type asked for is not an interface, and a type is not among its
    // own bases.
    EXPECT_FALSE(OOPExtension::ImplementsInterface<Dog>(typeid(Dog))) << "a class is no interface";
    Dog d;
    // The object form takes the run-time type from the pointer, which works because Walker has a
    // virtual destructor.
    EXPECT_TRUE(OOPExtension::ImplementsInterface<Walker>(&d));
}
