// The fuzz target's corpus (seeds and every input that once failed) as
// regression cases, for builds without a fuzzing compiler.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/prefs/prefs_format.h"
#include "testing/throws.h"

#define CORVANE_FUZZ_NO_MAIN
#include "helpers/fuzz/fuzz_text.cpp"

TEST(FuzzCorpus, HelpersText) {
    const auto dir = std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "text";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream f(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(CorvaneFuzzHelpersText(bytes.data(), bytes.size()), 0);
        ++files;
    }
    EXPECT_GT(files, 0);
}

TEST(PrefsFormat, RefusesEntriesOutsideTheirKind) {
    using Corvane::Platform::FormatException;
    using Corvane::Testing::ThrowsExactly;
    namespace PF = Corvane::Platform::PrefsFormat;
    struct Row {
        const char* why;
        const char* text;
        const char* error;
    } rows[] = {
        {"not JSON", "{", "Player preferences are damaged: not JSON"},
        {"not an object", "[1]", "Player preferences are damaged: not an object"},
        {"int beyond 32 bits", R"({"i": {"int": 4294967296}})", "Player preferences are damaged: bad entry 'i'"},
        {"float beyond float range", R"({"f": {"float": 1e300}})", "Player preferences are damaged: bad entry 'f'"},
        {"two kinds in one entry", R"({"k": {"int": 1, "string": "x"}})", "Player preferences are damaged: bad entry 'k'"},
        {"unknown kind", R"({"k": {"bool": true}})", "Player preferences are damaged: bad entry 'k'"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_THAT([&] { PF::Parse(r.text); }, ThrowsExactly<FormatException>(r.error));
    }
    PF::Values v{{"a", 1}, {"b", 0.5f}, {"c", std::string("\xE4\xB8\xAD")}};
    EXPECT_EQ(PF::Parse(PF::Write(v)), v);
}
