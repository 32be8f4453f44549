// One contract suite over both package backends: the same tree is built as a
// folder and as a zip archive (under "assets/", as an installed package has).
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <atomic>
#include <optional>

#include "platform/base/errors.h"
#include "platform/package/package_file_reader.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;
using Corvane::Platform::ArgumentException;
using Corvane::Platform::IOException;
using Corvane::Platform::PackageFileReader;

namespace {

using Tree = std::map<std::string, std::string>;

// Binary content with a NUL and bytes above 0x7F, so that text and byte reads are checked bytewise.
const std::string kBinary("\x00\x01\xFE\xFF\r\n", 6);

// Builds the same content on each call. SetUp writes one copy into the package and
// ReadsEveryFileBytewise compares against a fresh one, so an entry added here is checked in both
// backends without further changes.
Tree SampleTree() {
    return {
        {"Src/data_0.bytes", kBinary},
        {"Res/Android/manifest.bytes", "manifest"},
        {"empty.txt", ""},
        {"text/utf8.txt", "\xE5\x8C\x85\xE5\x90\xAB"},  // two CJK characters
    };
}

void WriteFile(const fs::path& p, const std::string& content) {
    // An ofstream does not create missing folders, and names such as "Res/Android/manifest.bytes"
    // need two of them.
    fs::create_directories(p.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a reader opens the file.
    std::ofstream(p, std::ios::binary) << content;
}

// Returns void because the ASSERT macros need it. A failed assertion leaves only this function,
// not its caller.
void WriteZip(const fs::path& archive, const std::string& prefix, const Tree& tree) {
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    // Gives "Src" a folder entry of its own, while "Res" and "text" exist only as prefixes of file
    // names. The lookups of "Src" and "Src/" in the missing-file test therefore meet a real
    // archive entry.
    zip_dir_add(z, (prefix + "Src").c_str(), ZIP_FL_ENC_UTF_8);
    for (auto& [name, content] : tree) {
        // The final 0 means that libzip neither copies nor frees the buffer. The strings in the
        // tree must stay alive until zip_close, which is when they are read.
        zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
        ASSERT_GE(zip_file_add(z, (prefix + name).c_str(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    // A file outside the asset root must not be reachable through it.
    static const char outside[] = "secret";
    // The length 6 leaves out the terminating NUL. The array is static, so it too outlives the
    // delayed read in zip_close.
    zip_file_add(z, "outside.txt", zip_source_buffer(z, outside, 6, 0), ZIP_FL_ENC_UTF_8);
    ASSERT_EQ(zip_close(z), 0);
}

struct Backend {
    const char* name;
    // Writes the tree below dir and opens a reader on it. A new backend needs only such a function
    // and a row in the suite instantiation.
    std::shared_ptr<PackageFileReader> (*make)(const fs::path& dir, const Tree& tree);
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

std::shared_ptr<PackageFileReader> MakeFolder(const fs::path& dir, const Tree& tree) {
    for (auto& [name, content] : tree) WriteFile(dir / "assets" / name, content);
    // Lies directly beside the asset root, so "../outside.txt" names a file that exists. A refusal
    // then comes from the path check and not from a missing file.
    WriteFile(dir / "outside.txt", "secret");
    return PackageFileReader::Open((dir / "assets").string());
}

std::shared_ptr<PackageFileReader> MakeArchive(const fs::path& dir, const Tree& tree) {
    WriteZip(dir / "game.apk", "assets/", tree);
    // The part after "!" selects the folder inside the archive that serves as root, so tests use
    // the same relative names as for the folder backend.
    return PackageFileReader::Open("jar:file://" + (dir / "game.apk").string() + "!/assets");
}

class PackageContract : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // The optional delays construction until the parameter is known, which gives each backend
        // its own label, such as "pkg_folder".
        temp.emplace(std::string("pkg_") + GetParam().name);
        dir = temp->Path();
        pkg = GetParam().make(dir, SampleTree());
        ASSERT_NE(pkg, nullptr);
    }
    std::optional<Corvane::Testing::TempFolder> temp;
    fs::path dir;
    // Declared last and so destroyed first: the fixture lets go of its reader before the
    // TempFolder object is destroyed.
    std::shared_ptr<PackageFileReader> pkg;
};

TEST_P(PackageContract, ReadsEveryFileBytewise) {
    for (auto& [name, content] : SampleTree()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(pkg->Exists(name));
        auto bytes = pkg->Bytes(name);
        ASSERT_TRUE(bytes.has_value());
        // Built from iterators and not from a C string, so the NUL at the start of kBinary does
        // not cut the comparison short. For "empty.txt" the result must be present with length
        // zero, which differs from the nullopt of a missing file.
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), content);
        auto text = pkg->Text(name);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, content);
    }
}

TEST_P(PackageContract, MissingFilesAndFoldersGiveNothing) {
    struct Row {
        const char* why;
        const char* path;
    } rows[] = {
        {"no such file", "Src/data_9.bytes"},
        {"a folder is not a file", "Src"},
        {"folder with slash", "Src/"},
        {"names are case-sensitive", "src/data_0.bytes"},
        {"root itself", ""},
    };
    // Absence is an ordinary result here: all three calls must report it without throwing, unlike
    // the escaping paths in the next test.
    for (auto& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_FALSE(pkg->Exists(r.path));
        EXPECT_FALSE(pkg->Bytes(r.path).has_value());
        EXPECT_FALSE(pkg->Text(r.path).has_value());
    }
}

TEST_P(PackageContract, RefusesPathsOutOfTheAssetRoot) {
    // The second path goes down one level and up two, ending one above the root. The last one
    // shows that a backslash counts as a separator too.
    for (const char* p : {"../outside.txt", "Src/../../outside.txt", "/etc/passwd", "..\\outside.txt"}) {
        SCOPED_TRACE(p);
        try {
            pkg->Bytes(p);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // below and fails the test as well.
            FAIL() << "not refused";
        } catch (const ArgumentException& e) {
            // The message must quote the path exactly as the caller passed it, not a normalized
            // form.
            EXPECT_EQ(std::string(e.what()), std::string("Path escapes its root directory: ") + p);
            EXPECT_EQ(e.ParamName(), "relativePath");
        }
        EXPECT_THROW(pkg->Exists(p), ArgumentException);
    }
}

TEST_P(PackageContract, ConcurrentReadersAllSeeWholeFiles) {
    // Eight threads make 200 reads each, 1600 in all, through one shared reader.
    std::vector<std::thread> threads;
    std::atomic<int> bad{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                auto b = pkg->Bytes("Src/data_0.bytes");
                // Workers only count failures in the atomic. The expectation runs once on the main
                // thread after the joins, which also keep the captured locals alive for as long as
                // the threads use them.
                if (!b || std::string(b->begin(), b->end()) != kBinary) ++bad;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(bad.load(), 0);
}

// The last argument turns the backend name into the test suffix, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, PackageContract,
                         ::testing::Values(Backend{"folder", &MakeFolder}, Backend{"archive", &MakeArchive}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PackageFolder, LinkOutOfTheRootIsRefused) {
    Corvane::Testing::TempFolder temp("pkg_link");
    const fs::path& dir = temp.Path();
    WriteFile(dir / "outside.txt", "secret");
    fs::create_directories(dir / "assets");
    fs::create_symlink(dir / "outside.txt", dir / "assets" / "link.txt");
    // Points "up" at the parent of the asset root. The path "up/outside.txt" has no ".." in it and
    // looks contained, so only following the link shows that it leaves.
    fs::create_directory_symlink(dir, dir / "assets" / "up");
    WriteFile(dir / "assets" / "real.txt", "inside");
    fs::create_symlink(dir / "assets" / "real.txt", dir / "assets" / "inner.txt");
    auto pkg = PackageFileReader::OpenFolder((dir / "assets").string());
    EXPECT_THROW(pkg->Bytes("link.txt"), ArgumentException);
    EXPECT_THROW(pkg->Exists("up/outside.txt"), ArgumentException);
    // A link that stays inside is followed.
    auto inner = pkg->Text("inner.txt");
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(*inner, "inside");
}

TEST(PackageOpen, ReportsWhatIsNotAPackage) {
    Corvane::Testing::TempFolder temp("pkg_open");
    const fs::path& dir = temp.Path();
    // A path that does not exist gives a null reader, while something that exists but has the
    // wrong form throws, as the next two checks show.
    EXPECT_EQ(PackageFileReader::Open((dir / "none").string()), nullptr);
    WriteFile(dir / "bad.apk", "this is not a zip archive");
    EXPECT_THROW(PackageFileReader::Open((dir / "bad.apk").string()), IOException);
    EXPECT_THROW(PackageFileReader::OpenFolder((dir / "bad.apk").string()), IOException);
}

TEST(PackageArchive, CorruptEntryIsAnErrorNotData) {
    Corvane::Testing::TempFolder temp("pkg_corrupt");
    const fs::path& dir = temp.Path();
    auto archive = dir / "game.apk";
    // Stored (uncompressed) so that the content bytes can be flipped in place.
    {
        int err = 0;
        zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        static const char content[] = "PAYLOAD-PAYLOAD-PAYLOAD";
        // The minus 1 keeps the terminating NUL out of the entry.
        zip_int64_t i = zip_file_add(z, "a.bin", zip_source_buffer(z, content, sizeof content - 1, 0), 0);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
        ASSERT_EQ(zip_close(z), 0);
    }
    std::string raw;
    {
        std::ifstream in(archive, std::ios::binary);
        raw.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The entry is called "a.bin", so the first match is in its stored data and not in a name.
    auto at = raw.find("PAYLOAD");
    ASSERT_NE(at, std::string::npos);
    // Overwrites one byte in place. Sizes and offsets in the archive stay valid, and only the
    // recorded CRC-32 stops matching the content.
    raw[at] = 'X';
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << raw;
    auto pkg = PackageFileReader::OpenArchive(archive.string());
    // The entry is still listed, so it exists. The damage must surface when its content is read,
    // as an exception and not as altered bytes.
    EXPECT_TRUE(pkg->Exists("a.bin"));
    EXPECT_THROW(pkg->Bytes("a.bin"), IOException);
}

}  // namespace
