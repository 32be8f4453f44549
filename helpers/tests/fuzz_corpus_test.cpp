// The fuzz target's corpus (seeds and every input that once failed) as
// regression cases, for builds without a fuzzing compiler.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/prefs/prefs_format.h"
#include "testing/fuzz_corpus.h"
#include "testing/throws.h"

#define CORVANE_FUZZ_NO_MAIN
#include "helpers/fuzz/fuzz_text.cpp"

TEST(FuzzCorpus, HelpersText) {
    // Climbs from this source file to the helpers folder, then down to the corpus, so the source
    // tree must be present where the test runs.
    Corvane::Testing::RunFuzzCorpus(std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "text",
                                    CorvaneFuzzHelpersText);
}

TEST(PrefsFormat, RefusesEntriesOutsideTheirKind) {
    using Corvane::Platform::FormatException;
    using Corvane::Testing::ThrowsExactly;
    namespace PF = Corvane::Platform::PrefsFormat;
    // The numbers sit outside their kinds: 4294967296 is 2 to the 32nd, and 1e300 is far above the
    // largest float, about 3.4e38. The error names the key, which is why the rows use different
    // ones.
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
    // One value of each kind must survive writing and reading. 0.5 is exact in binary, so plain
    // equality holds for the float.
    EXPECT_EQ(PF::Parse(PF::Write(v)), v);
}
