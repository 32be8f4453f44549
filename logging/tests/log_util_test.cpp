/*
 * Exercises the static LogUtil front end through what reaches the console and the per-user files.
 * Its first use starts the default user's file; later calls stamp a line, send it to the console
 * and append it to the current user's file. Because user name, clock, debug switch and handlers
 * are process-wide, the fixture resets statics around each test. The remaining tests cover error
 * handlers, file naming and concurrent appends.
 */
#include "logging/log_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

#include "platform/app/application.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "resources/app_config.h"

namespace {

namespace fs = std::filesystem;
namespace P = Corvane::Platform;
using Corvane::LogUtil;

// Returns one constant instant, so stamps can be compared exactly; its 42 milliseconds appear in
// the lines as .0420.
class FixedClock : public Corvane::Runtime::WallClock {
public:
    Corvane::Runtime::LocalDateTime Now() const override { return {2026, 12, 27, 9, 5, 7, 42}; }
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LogUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        P::ResetAllStatics();
        // The listener added below is a main-thread one, so the thread running the test has to be
        // declared the main thread.
        P::Console::Internal::SetMainThreadToCurrent();
        // The process id keeps parallel test processes apart. Tests in one process share the path,
        // hence the removal before it is created.
        root = fs::temp_directory_path() / ("corvane_log_util_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        P::Application::SetPlatform(P::RuntimePlatform::LinuxPlayer);
        P::Application::SetPersistentDataPath(root.string());
        console = P::Console::AddMainThreadListener(
            [this](const std::string& m, const std::string&, P::LogType t) { lines.emplace_back(t, m); });
    }
    // Statics go first, since the console listener captured this fixture.
    void TearDown() override {
        P::ResetAllStatics();
        fs::remove_all(root);
    }
    // Spells the path out by hand instead of asking GetLogPath, so a change in naming shows up as
    // a failure.
    fs::path File(const std::string& user) const { return root / "Logs" / ("log_" + user + ".log"); }

    fs::path root;
    P::Console::ListenerId console = 0;
    std::vector<std::pair<P::LogType, std::string>> lines;
};

TEST_F(LogUtilTest, FirstUseStartsTheDefaultUsersFileWithOneLineBreak) {
    // Must precede any LogUtil call: even reading the user name below creates the file.
    ASSERT_FALSE(fs::exists(File("unknow")));
    EXPECT_EQ(LogUtil::UserName(), "unknow");
    EXPECT_EQ(ReadAll(File("unknow")), "\n");
}

TEST_F(LogUtilTest, InformationLineAndItsFileForm) {
    LogUtil::SetClock(std::make_shared<FixedClock>());
    LogUtil::Info("hello {0}", 7);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, P::LogType::Log);
    EXPECT_EQ(lines[0].second, "[09:05:07.0420]hello 7\n");
    // The file holds the line break written at the start, then the console text including its own
    // break, then two more breaks.
    EXPECT_EQ(ReadAll(File("unknow")), "\n[09:05:07.0420]hello 7\n\n\n");
    // Without arguments the text is not parsed as a format, so a lone brace passes through; with
    // an argument, the same brace throws.
    LogUtil::Info("{ not a format without arguments");
    EXPECT_EQ(lines.back().second, "[09:05:07.0420]{ not a format without arguments\n");
    EXPECT_THROW(LogUtil::Info("{0", 1), P::FormatException);
}

TEST_F(LogUtilTest, ColouredLinesAndTheirTwoPartForm) {
    LogUtil::SetClock(std::make_shared<FixedClock>());
    LogUtil::InfoColor("#ff0000", "one line");
    LogUtil::InfoColor("red", "first\nsecond");
    LogUtil::Warning("careful");
    LogUtil::Error("bad");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].second, "<color=#ff0000>[09:05:07.0420]one line</color>\n");
    // Multi-line text is split at the first line break. The stamp and first line get one tag and
    // the rest a second, so no tag spans lines; unlike the one-line form, nothing follows the last
    // tag.
    EXPECT_EQ(lines[1].second, "<color=red>[09:05:07.0420]first</color>\n\n<color=red>second</color>");
    EXPECT_EQ(lines[2].first, P::LogType::Warning);
    EXPECT_EQ(lines[3].first, P::LogType::Error);
}

TEST_F(LogUtilTest, ErrorLikeEngineLinesReachHandlersAndTheFileOnce) {
    LogUtil::SetClock(std::make_shared<FixedClock>());
    std::vector<std::string> seen;
    LogUtil::AddLuaTraceback(LogUtil::TracebackHandler([&](const std::string& t) {
        seen.push_back(t);
        // A handler that logs an error while handling one must not start again.
        LogUtil::Error("handler saw it");
    }));
    LogUtil::Assert(false, "never on the console");
    LogUtil::Assert(true, "nothing at all");
    // Neither assertion reaches the console, not even the failed one.
    EXPECT_TRUE(lines.empty());
    // Written straight to the platform console, so LogUtil learns of it as an engine line and not
    // through its own methods.
    P::Console::Write(P::LogType::Assert, "engine assert", "at frame 3");
    // Still one call, although the handler itself logged an error meanwhile.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "[09:05:07.0420]engine assert\nat frame 3");
    const std::string file = ReadAll(File("unknow"));
    EXPECT_NE(file.find("[09:05:07.0420]engine assert\nat frame 3\n"), std::string::npos);
    // Error-like lines are stamped as they are handled. The handler's own line already had a stamp
    // from Error, so it carries two in the file.
    EXPECT_NE(file.find("[09:05:07.0420][09:05:07.0420]handler saw it\n\n"), std::string::npos);
}

TEST_F(LogUtilTest, UserNamesChooseTheFileAndDebugOffWritesNothing) {
    LogUtil::SetUserName("player42");
    LogUtil::Warning("w");
    // First use started the default user's file before the name changed, so it holds that one line
    // break and none of the warning.
    EXPECT_EQ(ReadAll(File("unknow")), "\n");
    EXPECT_NE(ReadAll(File("player42")).find("w\n"), std::string::npos);
    LogUtil::SetDebug(false);
    LogUtil::Info("silent");
    LogUtil::LogToFile("silent", true, "other");
    // The one line is the earlier warning. Turning debug off also stops direct LogToFile calls, so
    // the other user's file is not even created.
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_FALSE(fs::exists(File("other")));
}

TEST_F(LogUtilTest, LogPathsStayInsideTheLogFolder) {
    const std::string logs = (root / "Logs/").string();
    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"friend", logs + "log_friend.log"},
        {"../../etc/passwd", logs + "log_.._.._etc_passwd.log"},
        {"a\\b", logs + "log_a_b.log"},
        {"tab\there", logs + "log_tab_here.log"},
    };
    // Slashes, backslashes and control characters each become an underscore while dots stay.
    // "../../etc/passwd" thus turns into the single file name part ".._.._etc_passwd", which
    // cannot climb out of the folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LogUtil::GetLogPath(c.name), c.expected);
    }
    // The explicit length keeps the NUL and the x after it; a plain C string would end at "nul".
    EXPECT_EQ(LogUtil::GetLogPath(std::string("nul\0x", 5)), logs + "log_nul_x.log");
    // A name made only of dots is refused instead of rewritten.
    EXPECT_THROW(LogUtil::GetLogPath(".."), P::ArgumentException);
    LogUtil::SetUserName(".");
    // SetUserName accepts the dot without complaint; the exception comes when a path is asked for.
    EXPECT_THROW(LogUtil::GetLogPath(""), P::ArgumentException);
    // On the Windows player the folder comes from the configured export path instead of the
    // persistent data path.
    P::Application::SetPlatform(P::RuntimePlatform::WindowsPlayer);
    EXPECT_EQ(LogUtil::GetLogPath("x"), AppConfig::Instance().assetsExportPath + "/Logs/log_x.log");
}

TEST_F(LogUtilTest, ConcurrentAppendsKeepEveryLineWhole) {
    constexpr int kThreads = 8, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // The fixed head and the 64-character tail expose torn writes: if two threads' lines
            // mixed, one end or the other would not match.
            for (int i = 0; i < kLines; ++i)
                LogUtil::LogToFile("thread " + std::to_string(t) + " line " + std::to_string(i) + std::string(64, 'x'),
                                   true, "many");
        });
    for (auto& th : threads) th.join();
    std::ifstream in(File("many"));
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        EXPECT_EQ(line.rfind("thread ", 0), 0u) << line;
        EXPECT_EQ(line.substr(line.size() - 64), std::string(64, 'x')) << line;
    }
    // 8 threads with 200 lines each must give 1600. The total would also reveal an opening line
    // break, which only the default user's file receives here.
    EXPECT_EQ(count, kThreads * kLines);
}

TEST_F(LogUtilTest, WithoutAppendTheFileStartsAfresh) {
    LogUtil::LogToFile("one", true, "f");
    LogUtil::LogToFile("two", false, "f");
    // The second call passes false for append, so the first text is gone. Text written this way
    // gets a single line break.
    EXPECT_EQ(ReadAll(File("f")), "two\n");
}

}  // namespace
