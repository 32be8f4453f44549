/*
 * Tests TLogger from its static calls down to the bytes in its file. Active registers the logger
 * and opens a day file; static calls then build a tagged line for the console, and the logger's
 * capture of console output writes that line, like any engine line, to the file. Release ends both
 * paths. The fixture's fixed clock makes stamps and file names predictable, while a gated clock
 * stops one thread in mid-write to test lifetime across threads.
 */
#include "logging/t_logger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "core/log.h"
#include "logging/tests/log_test_support.h"
#include "platform/app/application.h"
#include "platform/base/errors.h"

using namespace Corvane::Runtime;
using namespace Corvane::Runtime::Testing;
using Corvane::Platform::Console;
using Corvane::Platform::FormatException;
using Corvane::Platform::LogType;
namespace fs = std::filesystem;
using Level = TLogger::LogLevel;

namespace {

// 2024-02-29 23:59:58.007: a leap day, one tick before a month end.
const LocalDateTime kNow{2024, 2, 29, 23, 59, 58, 7};
// The same instant as kNow in the logger's stamp layout; the two must change together, as must the
// path in LogFile.
const char* const kStamp = "2024-02-29 23:59:58 007";

class TLoggerTest : public LoggerFixture {
protected:
    void SetUp() override {
        LoggerFixture::SetUp();
        clock = std::make_shared<FixedClock>(kNow);
    }
    // The logger is released before the base class resets statics and deletes the folder its file
    // lies in. It is null in tests that started none or dropped it themselves.
    void TearDown() override {
        if (logger) logger->Release();
        LoggerFixture::TearDown();
    }
    // Kept out of SetUp because some tests need the state before registration or a logger with
    // another clock.
    void Start() {
        logger = std::make_shared<TLogger>(clock);
        logger->Active();
    }
    // Derived by hand from kNow, so it also checks the day folder and the file name.
    fs::path LogFile() const { return root / "Logs" / "2024_02_29" / "Log_2024_02_29-23_59_58.log"; }

    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<TLogger> logger;
};

// Uses the overloads without format arguments. ASSERT passes a false condition, the case in which
// output could be expected.
void LogAt(Level level, const std::string& text) {
    switch (level) {
        case Level::INFO: TLogger::LogInfo(text); break;
        case Level::Successd: TLogger::LogInfoSuccessd(text); break;
        case Level::ASSERT: TLogger::LogAssert(false, text); break;
        case Level::WARNING: TLogger::LogWarning(text); break;
        case Level::ERROR: TLogger::LogError(text); break;
        case Level::EXCEPTION: TLogger::LogException(text); break;
    }
}

TEST_F(TLoggerTest, ConsoleAndFileBytesForEveryLevelAndColourMode) {
    // CustomOverSystem switches both colour flags on, to show that the custom colours win.
    enum Mode { Plain, System, Custom, CustomOverSystem };
    struct Row {
        Level level;
        Mode mode;
        const char* console;  // {0} is the time stamp, x the text; null: written nowhere
        LogType type;
    } rows[] = {
        {Level::INFO, Plain, "[TLogger][INFO][{0}] - x", LogType::Log},
        {Level::INFO, System, "[TLogger][INFO][{0}] - <color=gray>x</color>", LogType::Log},
        {Level::INFO, Custom, "[TLogger][INFO][{0}] - <color=#000000>x</color>", LogType::Log},
        {Level::Successd, Plain, "[TLogger][SUCCESSED][{0}] - x", LogType::Log},
        {Level::Successd, System, "[TLogger][INFO][{0}] - <color=#00FF18>x</color>", LogType::Log},
        {Level::Successd, Custom, "[TLogger][SUCCESSED][{0}] - <color=#00FF18>x</color>", LogType::Log},
        {Level::ASSERT, Plain, nullptr, LogType::Assert},
        {Level::ASSERT, System, nullptr, LogType::Assert},
        {Level::ASSERT, Custom, nullptr, LogType::Assert},
        {Level::WARNING, Plain, "[TLogger][WARNING][{0}] - x", LogType::Warning},
        {Level::WARNING, System, "[TLogger][WARNING][{0}] - <color=yellow>x</color>", LogType::Warning},
        {Level::WARNING, Custom, "[TLogger][WARNING][{0}] - <color=#FF9400>x</color>", LogType::Warning},
        {Level::ERROR, Plain, "[TLogger][ERROR][{0}] - x", LogType::Error},
        {Level::ERROR, System, "[TLogger][ERROR][{0}] - <color=red>x</color>", LogType::Error},
        {Level::ERROR, Custom, "[ERROR][WARNING][{0}] - <color=#FF0000>x</color>", LogType::Error},
        {Level::ERROR, CustomOverSystem, "[ERROR][WARNING][{0}] - <color=#FF0000>x</color>", LogType::Error},
        {Level::EXCEPTION, Plain, "[TLogger][EXCEPTION][{0}] - x", LogType::Error},
        {Level::EXCEPTION, System, "[TLogger][EXCEPTION][{0}] - <color=red>x</color>", LogType::Error},
        {Level::EXCEPTION, Custom, "[ERROR][EXCEPTION][{0}] - <color=#FF00BD>x</color>", LogType::Error},
    };
    // One logger serves all rows, so its file gathers their records in table order for a single
    // comparison at the end.
    Start();
    std::string expectedFile;
    for (auto& r : rows) {
        SCOPED_TRACE(std::to_string(static_cast<int>(r.level)) + "/" + std::to_string(r.mode));
        // Both flags are set for each row, so nothing carries over from the row before.
        logger->UseCustomColor = r.mode == Custom || r.mode == CustomOverSystem;
        logger->UseSystemColor = r.mode == System || r.mode == CustomOverSystem;
        LogAt(r.level, "x");
        auto lines = TakeConsole();
        // Skipping the rest also adds nothing to the expected file, so an assertion that reached
        // only the file would still fail the final comparison.
        if (!r.console) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        std::string expected = r.console;
        // Replaces the three characters of the {0} marker with the stamp.
        expected.replace(expected.find("{0}"), 3, kStamp);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], (ConsoleLine{r.type, expected}));
        // The capture line: engine type name, time, message; warnings and errors
        // add the (here empty) stack trace and a line break before the writer's own.
        const char* typeName = r.type == LogType::Log ? "Log" : r.type == LogType::Warning ? "Warning" : "Error";
        // The plain INFO row, for example, becomes "[System][Log][stamp] [TLogger][INFO][stamp] -
        // x" and one line break. The record is stamped twice because the capture adds its own
        // prefix to a finished console line.
        expectedFile += std::string("[System][") + typeName + "][" + kStamp + "] " + expected +
                        (r.type == LogType::Log ? "\n" : "\n\n");
    }
    // Comparing the whole file also rules out extra, missing or reordered records.
    EXPECT_EQ(ReadFile(LogFile()), expectedFile);
}

TEST_F(TLoggerTest, LogFileIsNewPerStartAndOwnerOnly) {
    Start();
    EXPECT_EQ(logger->CurrentLogPath(), LogFile().string());
    EXPECT_EQ(LogToFile::CurrentLogName(), "Log_2024_02_29-23_59_58.log");
    Console::Log("first start");
    struct stat st {};
    ASSERT_EQ(::stat(LogFile().c_str(), &st), 0);
    // Nobody but the owner may read or write the log.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    logger->Release();
    logger.reset();
    // A start within the same second replaces the file.
    Corvane::Platform::ResetAllStatics();
    // The reset cleared the download folder too, so it must be set again for the new logger to use
    // the same path.
    PathManager::SetDownloadDataPath(root.string());
    Start();
    Console::LogError("second start");
    // Exact equality shows that the first start's line is gone and was not appended to.
    EXPECT_EQ(ReadFile(LogFile()), std::string("[System][Error][") + kStamp + "] second start\n\n");
}

TEST_F(TLoggerTest, CaptureTakesEveryEngineLineWithItsStackTrace) {
    Start();
    // Nothing separates message and trace, hence "boomat". Three line breaks follow: one from the
    // trace, one added after it and one from the writer.
    Console::Write(LogType::Error, "boom", "at Game.Update()\n");
    Console::Write(LogType::Exception, "NullReferenceException: x", "trace");
    // For asserts and plain lines the trace is dropped, and the record ends in one line break.
    Console::Write(LogType::Assert, "assert", "ignored trace");
    Console::Write(LogType::Log, "plain", "ignored trace");
    // A message that begins with "TLogger]" leaves no record in the file. The logger's own lines
    // begin with a bracket before that word, so they are still captured.
    Console::Write(LogType::Warning, "TLogger] skipped", "t");
    Console::Write(LogType::Log, "   ");  // a blank message still makes a line: it has its prefix
    std::string s = kStamp;
    // The last record shows four blanks: one closes the prefix and three are the message.
    EXPECT_EQ(ReadFile(LogFile()), "[System][Error][" + s + "] boomat Game.Update()\n\n\n" +
                                       "[System][Exception][" + s + "] NullReferenceException: xtrace\n\n" +
                                       "[System][Assert][" + s + "] assert\n" + "[System][Log][" + s +
                                       "] plain\n" + "[System][Log][" + s + "]    \n");
}

TEST_F(TLoggerTest, FilterLevelAndAsserts) {
    Start();
    // The filter is a lower bound: INFO and Successd fall below WARNING and vanish, while ERROR
    // passes.
    TLogger::SetFilterLevel(Level::WARNING);
    TLogger::LogInfo("hidden");
    TLogger::LogInfoSuccessd("hidden");
    TLogger::LogError("shown");
    auto lines = TakeConsole();
    ASSERT_EQ(lines.size(), 1u);
    // The red tag appears without any flag being set, so system colours are on by default.
    EXPECT_EQ(lines[0].message, std::string("[TLogger][ERROR][") + kStamp + "] - <color=red>shown</color>");

    // With the filter at its lowest again, the silence of the assertions below cannot be due to
    // filtering.
    TLogger::SetFilterLevel(Level::INFO);
    TLogger::LogAssert(true, "holds");
    TLogger::LogAssert(false, "");
    TLogger::LogAssert(false, "{0} failed", 1);
    EXPECT_TRUE(TakeConsole().empty());
    // The console's own count confirms that no assert line was issued at all.
    EXPECT_EQ(Console::CountOf(LogType::Assert), 0u);
}

TEST_F(TLoggerTest, FormatFormsFillArgumentsAndThrowOnBadFormats) {
    Start();
    // With colours off the message is the bare formatted text.
    logger->UseSystemColor = false;
    TLogger::LogWarning("{0} of {1}: {2}", 3, "five", true);
    auto lines = TakeConsole();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, std::string("[TLogger][WARNING][") + kStamp + "] - 3 of five: True");
    // A registered logger lets format errors reach the caller, so a bad format at a call site
    // throws there.
    EXPECT_THROW(TLogger::LogInfo("{1}", 1), FormatException);
    EXPECT_THROW(TLogger::LogError("{0", 1), FormatException);
    logger->Release();
    logger.reset();
    // Without a logger even a bad format does nothing.
    EXPECT_NO_THROW(TLogger::LogInfo("}", 1));
}

TEST_F(TLoggerTest, NothingHappensBeforeRegistrationOrAfterRelease) {
    TLogger::LogError("before");
    TLogger::SetFilterLevel(Level::EXCEPTION);
    EXPECT_TRUE(TakeConsole().empty());
    // Static calls without a logger return before touching the disk, so no folder appears.
    EXPECT_FALSE(fs::exists(root / "Logs"));
    Start();
    TLogger::LogError("during");
    EXPECT_EQ(TakeConsole().size(), 1u);  // the filter set before registration did not stick
    // Closes the file and unregisters, while the test's own pointer keeps the object alive for the
    // second call.
    logger->Release();
    logger->Release();  // a second release does nothing
    EXPECT_EQ(TLogger::Instance(), nullptr);
    TLogger::LogError("after");
    Console::Log("engine after");
    EXPECT_TRUE(TakeConsole().size() == 1u);  // only the engine line reaches the console
    std::string file = ReadFile(LogFile());
    EXPECT_NE(file.find("during"), std::string::npos);
    // This one search covers both late lines, since "engine after" contains the word too.
    EXPECT_EQ(file.find("after"), std::string::npos);
    logger.reset();
}

// Holds a call of Now() on the armed thread until it is let go.
class GateClock : public WallClock {
public:
    explicit GateClock(LocalDateTime t) : time(t) {}
    // Only the armed thread is held; the main thread can ask for the time freely while it
    // activates and releases the logger.
    LocalDateTime Now() const override {
        std::unique_lock<std::mutex> g(lock);
        if (armed && std::this_thread::get_id() == thread) {
            entered = true;
            changed.notify_all();
            // Waiting gives up the mutex, which lets WaitEntered and Open take it. The limit of 20
            // seconds turns a lost signal into a failed test instead of a hang.
            changed.wait_for(g, std::chrono::seconds(20), [&] { return open; });
        }
        return time;
    }
    // True once the armed thread is inside Now(), false if that does not happen in time.
    bool WaitEntered() const {
        std::unique_lock<std::mutex> g(lock);
        return changed.wait_for(g, std::chrono::seconds(20), [&] { return entered; });
    }
    // The gate stays open afterwards, so later calls on the armed thread pass straight through.
    void Open() {
        std::lock_guard<std::mutex> g(lock);
        open = true;
        changed.notify_all();
    }
    void Arm(std::thread::id t) {
        std::lock_guard<std::mutex> g(lock);
        armed = true;
        thread = t;
    }

    LocalDateTime time;
    // Mutable, like the condition and the entered flag, because Now() is const and still has to
    // lock, signal and record the entry.
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    mutable bool entered = false;
    bool armed = false, open = false;
    std::thread::id thread;
};

// A worker's write in progress while the main thread releases and drops the
// logger keeps the logger alive until the write ends; later writes do nothing.
TEST_F(TLoggerTest, WriteOnAnotherThreadHoldsTheLoggerThroughARelease) {
    // The plain and the format overloads are run separately, so each has to keep the logger alive
    // by itself.
    const std::pair<const char*, std::function<void()>> forms[] = {
        {"plain", [] { TLogger::LogWarning("from the worker"); }},
        {"format", [] { TLogger::LogWarning("from the {0}", std::string("worker")); }},
    };
    for (const auto& [name, write] : forms) {
        SCOPED_TRACE(name);
        // A fresh gate for each form, because an opened gate does not close again.
        auto gate = std::make_shared<GateClock>(kNow);
        auto held = std::make_shared<TLogger>(gate);
        held->Active();
        // Watches the logger's lifetime without extending it.
        std::weak_ptr<TLogger> weak = held;
        // Holds the worker back until its thread id is armed; otherwise its first write could slip
        // past the gate.
        std::promise<void> armed;
        std::thread worker([&, w = write] {
            armed.get_future().wait();
            w();
            w();  // after the release: nothing
        });
        gate->Arm(worker.get_id());
        armed.set_value();
        // From here the worker is known to be in the middle of its first write, waiting for the
        // time.
        ASSERT_TRUE(gate->WaitEntered());
        held->Release();
        // Drops the test's own reference. After the release, what keeps the object alive is the
        // reference held by the write in progress.
        held.reset();
        EXPECT_FALSE(weak.expired()) << "freed under a write in progress";
        gate->Open();
        worker.join();
        // The worker's reference was the last one, so the logger was freed by the time the worker
        // ended.
        EXPECT_TRUE(weak.expired());
        std::vector<ConsoleLine> lines = TakeConsole();
        // The write begun before the release still reaches the console; the second one finds no
        // logger and adds nothing.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].message.find("from the worker"), std::string::npos);
    }
}

TEST_F(TLoggerTest, ManyThreadsLoggingKeepEveryRecordWhole) {
    Start();
    logger->UseSystemColor = false;
    constexpr int kThreads = 8, kLines = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // The thread and index make each body unique, and the tail runs from 40 to 89
                // dots. Varying lengths reveal leftovers of a longer line if a buffer were shared.
                std::string body = "t" + std::to_string(t) + "-" + std::to_string(i) + std::string(40 + i % 50, '.');
                // Odd lines pass through the logger and even ones go straight to the console, so
                // both routes compete for the same file.
                if (i % 2)
                    TLogger::LogWarning(body);
                else
                    Console::Log(body);
            }
        });
    for (auto& th : threads) th.join();

    // Every console line of the logger is exact: its builder is not shared.
    std::set<std::string> seen;
    for (auto& line : TakeConsole()) {
        if (line.type == LogType::Warning) {
            const std::string head = std::string("[TLogger][WARNING][") + kStamp + "] - ";
            ASSERT_TRUE(line.message.starts_with(head)) << line.message;
        }
        seen.insert(line.message);
    }
    // 8 threads with 400 lines each give 3200 distinct messages; a lost or duplicated one would
    // leave the set short.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLines));

    // Every file record is one whole line, and none is missing.
    std::istringstream file(ReadFile(LogFile()));
    std::map<std::string, int> records;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty()) continue;  // the blank line after a warning's (empty) stack trace
        // Counts whole lines, so a record written twice shows up as 2 in the check below.
        ++records[line];
    }
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kThreads * kLines));
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kLines; ++i) {
            std::string body = "t" + std::to_string(t) + "-" + std::to_string(i) + std::string(40 + i % 50, '.');
            // A warning carries the capture prefix and then the logger's own prefix, while a
            // direct console line has only the first.
            std::string expected =
                i % 2 ? std::string("[System][Warning][") + kStamp + "] [TLogger][WARNING][" + kStamp + "] - " + body
                      : std::string("[System][Log][") + kStamp + "] " + body;
            // Indexing adds a missing key with count 0, so a lost record fails this comparison
            // instead of throwing.
            ASSERT_EQ(records[expected], 1) << expected;
        }
}

TEST_F(TLoggerTest, NoFileWhenTheLogFolderCannotBeMade) {
    // "Logs" is a file, so no day folder can be created: the logger runs without a file.
    std::ofstream(root / "Logs") << "not a folder";
    Start();
    // An empty path is how the logger reports that it has no file; activation itself does not
    // fail.
    EXPECT_EQ(logger->CurrentLogPath(), "");
    TLogger::LogError("still logs to the console");
    Console::Log("engine line");
    EXPECT_EQ(TakeConsole().size(), 2u);
    // The obstructing file is neither replaced nor written to.
    EXPECT_EQ(ReadFile(root / "Logs"), "not a folder");
}

// What the player does: point the persistent folder somewhere, then register a
// default logger. The file lands in today's day folder under "Logs".
TEST_F(TLoggerTest, DefaultLoggerWritesUnderThePersistentFolder) {
    // Clears the download folder set by the fixture, so that the location follows from the
    // persistent folder.
    Corvane::Platform::ResetAllStatics();
    Corvane::Platform::Application::SetPersistentDataPath((root / "content").string());
    // This constructor takes no fixed clock, so the checks below look at the shape of the names
    // and not at a given date.
    logger = std::make_shared<TLogger>();
    logger->Active();
    Console::LogWarning("hello");
    const fs::path path = logger->CurrentLogPath();
    ASSERT_FALSE(path.empty());
    // Two levels up from the file, past the day folder, lies "Logs".
    EXPECT_EQ(path.parent_path().parent_path(), root / "content" / "Logs");
    const std::string day = path.parent_path().filename().string();
    const std::string name = path.filename().string();
    // Log_yyyy_MM_dd-HH_mm_ss.log inside the folder yyyy_MM_dd of the same date.
    ASSERT_EQ(name.size(), std::string("Log_2024_01_01-00_00_00.log").size());
    EXPECT_EQ(name.substr(0, 4), "Log_");
    // Characters 4 to 13 of the name are the date and must equal the folder's name; the length
    // check above keeps these cuts in range.
    EXPECT_EQ(name.substr(4, 10), day);
    EXPECT_EQ(name.substr(name.size() - 4), ".log");
    const std::string file = ReadFile(path);
    EXPECT_TRUE(file.starts_with("[System][Warning][")) << file;
    // A warning adds a line break after its empty trace, and the writer adds the second.
    EXPECT_TRUE(file.ends_with("] hello\n\n")) << file;
}

// The Log class takes the same kinds of call but stays silent. This test has no fixture, so it
// resets the statics itself to start the console's counts at zero.
TEST(LogFacade, WritesNothing) {
    Corvane::Platform::ResetAllStatics();
    Log log;
    (void)log;
    Log::Debug("a");
    Log::Info("{0}", 1);
    Log::Warning("{", 1);  // not even formatted
    Log::Error("e");
    Log::Fatal("f", 2, 3);
    Log::Assert(false, "x");
    Log::Assert(false, "{0}", 1);
    // Reading the counts for these types catches output at whatever level it might have been
    // issued, without needing a sink.
    for (auto t : {LogType::Error, LogType::Assert, LogType::Warning, LogType::Log, LogType::Exception})
        EXPECT_EQ(Console::CountOf(t), 0u);
}

}  // namespace
