/*
 * Drives the day-folder log store with a fixed clock: where its root lies, which old folders Init
 * removes, and which file receives the text. Each logger goes through Init, Write and DeInit in
 * that order, and writes outside that span leave no trace. The tests then inspect the real folder
 * tree under the fixture's temporary root.
 */
#include "logging/log_to_file.h"

#include <gtest/gtest.h>

#include <set>

#include "logging/tests/log_test_support.h"

using namespace Corvane::Runtime;
using namespace Corvane::Runtime::Testing;
namespace fs = std::filesystem;

namespace {

class LogToFileTest : public LoggerFixture {
protected:
    // Lists direct children of "Logs" by name, links and plain files included. The set makes the
    // comparison independent of directory order. The folder must exist, or the iterator throws.
    std::set<std::string> Entries() const {
        std::set<std::string> out;
        for (auto& e : fs::directory_iterator(root / "Logs")) out.insert(e.path().filename().string());
        return out;
    }
};

TEST_F(LogToFileTest, RootIsTheDownloadFolderWithSlashesTakenAtFirstUse) {
    PathManager::SetDownloadDataPath("C:\\data\\game");
    EXPECT_EQ(LogToFile::mLogRootPath(), "C:/data/game/Logs");
    // The root was fixed by the first call, so a later change of the download folder has no effect
    // on it.
    PathManager::SetDownloadDataPath("/moved");
    EXPECT_EQ(LogToFile::mLogRootPath(), "C:/data/game/Logs");
    EXPECT_EQ(LogToFile::MaxLogDays, 3);
}

// Pruning keeps today and the two calendar days before; everything else in
// "Logs" that is a folder goes, files stay, links are never followed.
TEST_F(LogToFileTest, PruningKeepsThreeCalendarDays) {
    // The kept set names survivors among the present folders; today's folder and the loose file
    // are added to the expectation in the loop.
    struct Row {
        const char* why;
        LocalDateTime now;
        std::vector<std::string> present;
        std::set<std::string> kept;
    } rows[] = {
        {"month end after a leap day",
         {2024, 3, 1, 0, 0, 1, 0},
         {"2024_02_24", "2024_02_25", "2024_02_26", "2024_02_27", "2024_02_28", "2024_02_29"},
         {"2024_02_28", "2024_02_29"}},
        {"month end without a leap day",
         {2023, 3, 1, 12, 0, 0, 0},
         {"2023_02_25", "2023_02_26", "2023_02_27", "2023_02_28", "2023_02_29"},
         {"2023_02_27", "2023_02_28"}},
        {"leap day itself",
         {2024, 2, 29, 23, 59, 59, 999},
         {"2024_02_27", "2024_02_28", "2024_03_01"},
         {"2024_02_27", "2024_02_28"}},
        {"year end",
         {2025, 1, 1, 8, 30, 0, 0},
         {"2024_12_29", "2024_12_30", "2024_12_31"},
         {"2024_12_30", "2024_12_31"}},
        {"thirty-day month",
         {2024, 5, 1, 8, 30, 0, 0},
         {"2024_04_28", "2024_04_29", "2024_04_30", "2024_04_31"},
         {"2024_04_29", "2024_04_30"}},
        {"not dates, or dates written otherwise",
         {2024, 6, 10, 9, 0, 0, 0},
         {"notes", "2024-06-10", "2024_6_9", "2024_06_09 ", "2024_06_08"},
         {"2024_06_08"}},
    };
    // For 2024-03-01 the oldest day kept is 02_28, so 02_27 goes and 02_29 stays. Names must match
    // a kept day exactly: tomorrow's folder, the impossible 2023_02_29 and a name with a trailing
    // blank are all removed.
    for (auto& r : rows) {
        SCOPED_TRACE(r.why);
        fs::remove_all(root / "Logs");
        // The inner folder makes each day folder non-empty, so pruning has to delete recursively.
        for (auto& d : r.present) fs::create_directories(root / "Logs" / d / "sub");
        std::ofstream(root / "Logs" / "loose.txt") << "kept";
        LogToFile f(std::make_shared<FixedClock>(r.now));
        f.Init();
        auto expected = r.kept;
        expected.insert("loose.txt");
        // Init creates today's folder itself, so it is expected even though no row lists it.
        expected.insert(r.now.Format("yyyy_MM_dd"));
        EXPECT_EQ(Entries(), expected);
        // Closes the log before the next row deletes the whole "Logs" tree.
        f.DeInit();
    }
}

TEST_F(LogToFileTest, PruningNeverFollowsLinks) {
    fs::create_directories(root / "outside" / "2020_01_01");
    std::ofstream(root / "outside" / "2020_01_01" / "precious.log") << "x";
    std::ofstream(root / "outside" / "file.txt") << "y";
    // An expired real folder that will hold a link: deleting it recursively must remove the link
    // and leave the link's target alone.
    fs::create_directories(root / "Logs" / "2020_01_02");
    // An expired name that is itself a link to a folder. The link disappears, while the folder
    // behind it keeps its contents.
    fs::create_directory_symlink(root / "outside", root / "Logs" / "2020_01_03");
    fs::create_directory_symlink(root / "outside", root / "Logs" / "2020_01_02" / "inner");
    // A link to a file counts as a file here, so it stays.
    fs::create_symlink(root / "outside" / "file.txt", root / "Logs" / "filelink");
    LogToFile f(std::make_shared<FixedClock>(LocalDateTime{2024, 1, 10, 0, 0, 0, 0}));
    f.Init();
    EXPECT_EQ(Entries(), (std::set<std::string>{"2024_01_10", "filelink"}));
    EXPECT_EQ(ReadFile(root / "outside" / "2020_01_01" / "precious.log"), "x");
    EXPECT_EQ(ReadFile(root / "outside" / "file.txt"), "y");
}

TEST_F(LogToFileTest, WritesGoToTheStartFile) {
    LogToFile f(std::make_shared<FixedClock>(LocalDateTime{2024, 12, 31, 23, 5, 9, 0}));
    // The name is static and still empty because no Init has run since the fixture's reset.
    EXPECT_EQ(LogToFile::CurrentLogName(), "");
    f.Write("before init");  // no writer yet: nothing
    f.Init();
    // Both names come from the clock: the day gives the folder, and the time to the second gives
    // the file.
    const auto path = root / "Logs" / "2024_12_31" / "Log_2024_12_31-23_05_09.log";
    EXPECT_EQ(f.CurrentLogPath(), path.string());
    f.Write("one");
    f.Write(" \t");
    f.Write("two");
    f.DeInit();
    f.Write("after close");
    // The early write, the blank one and the one after DeInit are all absent; each accepted text
    // ends in one line break.
    EXPECT_EQ(ReadFile(path), "one\ntwo\n");
}

}  // namespace
