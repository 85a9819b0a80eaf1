/*
 * Checks GKT_ZipArchive from both sides: archives it writes are read by the unzip program, and it
 * reads archives made by the zip program, by minizip directly, or damaged byte by byte. The object
 * is opened either for writing, where files are added and close decides whether the target is
 * replaced, or for reading, where entries are listed and extracted into a temporary folder under
 * new names. Extracted files belong to the object, which deletes them when it is reopened for
 * reading or destroyed. Each test has its own scratch folder, so what is left behind can be
 * counted.
 */
#include "framework/core/zip_archive.h"

#include <fcntl.h>
#include <minizip/zip.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/file_names.h"
#include "platform/testing/message_box_recorder.h"

// POSIX leaves this declaration to the program. The child processes get the environment of the
// test through it.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Binary mode keeps \r\n and zero bytes as they are. A file that cannot be opened reads as empty
// text, so a test for existence needs its own check.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_all(const fs::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
}

// Runs a program with an argument vector; its standard output goes to output.
int run(const std::vector<std::string>& args, const fs::path& output, const fs::path& folder = {}) {
    // The pointers lead into the strings of args, which must stay alive and unchanged until the
    // program has been started. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order in which they were added, so the output file is opened before
    // the folder changes.
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number directly. Here -1 stands for a program that did not
    // start or did not exit normally; it cannot be mistaken for an exit status, which is 0 to 255.
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Writes an archive with minizip alone, so that any entry name can be stored.
void write_raw_archive(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries,
                       int method = Z_DEFLATED) {
    // The ASSERT macros need a function that returns void, and they leave only this helper: after
    // a failure here the calling test goes on.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, data] : entries) {
        zip_fileinfo info {};
        ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                        Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Text that compresses, but not to nothing.
std::string model_text(int lines) {
    std::string text = "Quarvel model\r\n";
    for (int i = 0; i < lines; ++i) text += "NODE " + std::to_string(i) + " " + std::to_string(i * 0.25) + "\r\n";
    return text;
}

// Gives each test a scratch folder with two parts: work_ for sources and archives, and temp_ for
// what the class extracts. The helpers look at both, so a test can show where files were written
// and where they were not.
class ZipArchiveTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "zip_archive_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
        temp_ = scratch_ / "Quarvel 6.0" / "temp";
        work_ = scratch_ / "work";
        // Only work_ is made here. The temporary folder and its parent do not exist yet, so the
        // class has to create them when it first needs them.
        fs::create_directories(work_);
    }
    void TearDown() override { fs::remove_all(scratch_); }

    // Every file below the scratch folder that is not in the temporary folder.
    std::set<fs::path> files_outside_temp() const {
        std::set<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(scratch_)) {
            // A path inside temp_ has a relative form that does not start with "..", while
            // work_/source.fea becomes ../../work/source.fea. The comparison needs no string
            // prefix, which would also match a folder whose name merely begins like temp_.
            const fs::path relative = fs::relative(entry.path(), temp_);
            if (!relative.empty() && *relative.begin() != "..") continue;
            if (entry.is_regular_file()) files.insert(entry.path());
        }
        return files;
    }

    std::vector<fs::path> temp_files() const {
        std::vector<fs::path> files;
        // A directory_iterator on a missing folder throws, and the folder is missing until the
        // class has made it.
        if (!fs::exists(temp_)) return files;
        for (const auto& entry : fs::directory_iterator(temp_)) files.push_back(entry.path());
        return files;
    }

    // A project archive written by the class: the model and its groundwater input.
    fs::path write_project(const std::string& model, const std::string& groundwater) {
        // The two sources stay in work_ beside the archive, so a test that looks at the folder
        // afterwards has to count three files.
        const fs::path fea = work_ / "source.fea";
        const fs::path kgw = work_ / "source.kgw";
        write_all(fea, model);
        write_all(kgw, groundwater);
        const fs::path target = work_ / "project.fez";
        GKT_ZipArchive archive(temp_);
        // EXPECT is used because this function returns a value, which the ASSERT macros do not
        // allow.
        EXPECT_TRUE(archive.open(target, GKT_ZipArchive::write_mode)) << archive.last_error();
        EXPECT_TRUE(archive.add_file(fea, "project.fea")) << archive.last_error();
        EXPECT_TRUE(archive.add_file(kgw, "project.kgw")) << archive.last_error();
        EXPECT_TRUE(archive.close()) << archive.last_error();
        return target;
    }

    fs::path scratch_;
    fs::path temp_;
    fs::path work_;
};

TEST_F(ZipArchiveTest, WrittenArchiveIsReadByUnzip) {
    const std::string model = model_text(20000);
    const std::string groundwater = "groundwater\r\n";
    const fs::path archive = write_project(model, groundwater);
    const fs::path out = scratch_ / "unzip.out";

    EXPECT_EQ(run({"unzip", "-t", archive.string()}, out), 0) << read_all(out);
    EXPECT_NE(read_all(out).find("No errors detected"), std::string::npos) << read_all(out);
    // With -Z1 unzip prints just the entry names, one to a line, so this also checks that they
    // keep the order in which they were added.
    EXPECT_EQ(run({"unzip", "-Z1", archive.string()}, out), 0);
    EXPECT_EQ(read_all(out), "project.fea\nproject.kgw\n");
    EXPECT_EQ(run({"unzip", "-p", archive.string(), "project.fea"}, out), 0);
    EXPECT_EQ(read_all(out), model);
    EXPECT_EQ(run({"unzip", "-p", archive.string(), "project.kgw"}, out), 0);
    EXPECT_EQ(read_all(out), groundwater);
    // Compressed, and nothing left beside the archive.
    EXPECT_LT(fs::file_size(archive), model.size() / 2);
    std::vector<fs::path> beside;
    for (const auto& entry : fs::directory_iterator(work_)) beside.push_back(entry.path().filename());
    // The two sources and the archive; a working file left over from writing would make it four.
    EXPECT_EQ(beside.size(), 3u);
}

// The directory's checksum of an entry is that of its bytes, read without
// unpacking it; an entry that is not there has none.
TEST_F(ZipArchiveTest, TheDirectoryGivesAnEntrysChecksum) {
    const std::string model = model_text(20000);
    const fs::path archive = write_project(model, "groundwater\r\n");
    const fs::path copy = scratch_ / "model.fea";
    // The unnamed stream is destroyed at the end of the statement, so the data is in the file
    // before FileCrc32 reads it.
    std::ofstream(copy, std::ios::binary) << model;
    GKT_ZipArchive reader(scratch_);
    ASSERT_TRUE(reader.open(archive, GKT_ZipArchive::read_mode));
    std::uint32_t crc = 0;
    // Entry names are found without regard to case: the archive holds project.fea.
    ASSERT_TRUE(reader.entry_crc32("PROJECT.FEA", crc));
    EXPECT_EQ(crc, FileCrc32(copy));
    EXPECT_FALSE(reader.entry_crc32("project.gkt", crc));
    EXPECT_NE(reader.last_error().find("no entry"), std::string::npos);
}

// Info-ZIP's unzip reads the name of an entry made on MS-DOS in an OEM code
// page, UTF-8 flag or not: the entries must say they were made on Unix.
TEST_F(ZipArchiveTest, UnzipExtractsUtf8NamesIntact) {
    // A hex escape takes in as many hex digits as follow it. Each pair here is followed by another
    // character, such as m, u or a point; a name with a letter from a to f in that place would
    // need a split literal.
    const std::string name = "\xC3\xBCml\xC3\xA4ut \xC3\x9F.txt";  // "ümläut ß.txt"
    const fs::path source = work_ / "source.txt";
    write_all(source, "Grundwasser\r\n");
    const fs::path archive = work_ / "names.fez";
    {
        GKT_ZipArchive zip(temp_);
        ASSERT_TRUE(zip.open(archive, GKT_ZipArchive::write_mode));
        ASSERT_TRUE(zip.add_file(source, name)) << zip.last_error();
        ASSERT_TRUE(zip.close()) << zip.last_error();
    }
    const fs::path out = scratch_ / "unzip.out";
    const fs::path into = scratch_ / "extracted";
    fs::create_directories(into);
    // The program runs inside the folder it extracts to, so the archive has to be given by a path
    // that is valid from there.
    ASSERT_EQ(run({"unzip", "-q", archive.string()}, out, into), 0) << read_all(out);
    std::vector<std::string> extracted;
    for (const auto& entry : fs::directory_iterator(into)) extracted.push_back(entry.path().filename().string());
    EXPECT_EQ(extracted, std::vector<std::string> {name});
    EXPECT_EQ(read_all(into / name), "Grundwasser\r\n");
    // Made on Unix, the entry carries a mode: an ordinary file that its owner can write.
    const fs::perms mode = fs::status(into / name).permissions();
    EXPECT_NE(mode & fs::perms::owner_read, fs::perms::none);
    EXPECT_NE(mode & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(mode & fs::perms::others_write, fs::perms::none);
}

TEST_F(ZipArchiveTest, ReadsAnArchiveOfTheZipTool) {
    const std::string model = model_text(5000);
    write_all(work_ / "Model.FEA", model);
    write_all(work_ / "notes.txt", "stored, not deflated");
    write_all(work_ / "README", "no extension");
    const fs::path archive = work_ / "made by zip.zip";
    const fs::path out = scratch_ / "zip.out";
    // Running zip in work_ keeps folder names out of the entries.
    ASSERT_EQ(run({"zip", "-q", "-X", archive.string(), "Model.FEA", "README"}, out, work_), 0);
    // The second call adds to the same archive, with -0 storing the data as it is. The archive
    // thus has compressed and stored entries, and notes.txt comes last in the list.
    ASSERT_EQ(run({"zip", "-q", "-X", "-0", archive.string(), "notes.txt"}, out, work_), 0);

    GKT_ZipArchive zip(temp_);
    ASSERT_TRUE(zip.open(archive, GKT_ZipArchive::read_mode)) << zip.last_error();
    std::vector<std::string> names;
    ASSERT_TRUE(zip.list_entries(names, true));
    EXPECT_EQ(names, (std::vector<std::string> {"Model.FEA", "README", "notes.txt"}));

    struct Case {
        const char* name;
        const char* ending;
        std::string data;
    };
    const Case cases[] = {
        {"model.fea", ".FEA", model},
        {"NOTES.TXT", ".TXT", "stored, not deflated"},
        {"readme", "README", "no extension"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path path;
        // Remembering the entry is what lets find_extracted look up README after the loop.
        ASSERT_TRUE(zip.extract_entry(c.name, path, true)) << zip.last_error();
        EXPECT_EQ(path.parent_path(), temp_);
        EXPECT_EQ(read_all(path), c.data);
    }
    // The entry without extension gets a temporary name that ends with a point.
    fs::path path;
    ASSERT_TRUE(zip.find_extracted("README", path));
    EXPECT_EQ(path.filename().string().back(), '.');
    // Nine characters and the point. The point stays even with nothing to put after it.
    EXPECT_EQ(path.filename().string().size(), 10u);
}

TEST_F(ZipArchiveTest, EntriesThatWouldLeaveTheTemporaryFolderAreRefused) {
    const fs::path archive = work_ / "hostile.zip";
    // An absolute path inside the scratch folder, so that a file written there by mistake would
    // show up in files_outside_temp and be removed with the rest.
    const std::string outside = (scratch_ / "planted.fea").string();
    struct Case {
        const char* name;
        std::string entry;
    };
    // The first five names try to leave through their folder part. The last two put a separator
    // after a point, so that it would reach the temporary name as part of the extension.
    const Case cases[] = {
        {"parent folder", "../planted.fea"},
        {"parent deeper", "sub/../../../planted.fea"},
        {"backslash parents", "..\\..\\planted.fea"},
        {"absolute path", outside},
        {"drive letter", "C:\\planted.fea"},
        {"separator in the extension", "x.y/../../planted"},
        {"backslash in the extension", "x.y\\planted"},
    };
    std::vector<std::pair<std::string, std::string>> entries;
    for (const Case& c : cases) entries.push_back({c.entry, "hostile"});
    entries.push_back({"sub/good.fea", "good"});
    write_raw_archive(archive, entries);
    // Taken after the archive has been written; otherwise the archive itself would count as a new
    // file.
    const std::set<fs::path> before = files_outside_temp();

    GKT_ZipArchive zip(temp_);
    // Such names do not keep the archive from opening. The refusal comes for the single entry,
    // when it is extracted.
    ASSERT_TRUE(zip.open(archive, GKT_ZipArchive::read_mode));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path path;
        EXPECT_FALSE(zip.extract_entry(c.entry, path, true));
        EXPECT_TRUE(path.empty());
        EXPECT_NE(zip.last_error().find("refused"), std::string::npos) << zip.last_error();
        EXPECT_NE(zip.last_error().find(c.entry), std::string::npos) << zip.last_error();
    }
    EXPECT_EQ(files_outside_temp(), before);
    EXPECT_TRUE(temp_files().empty());

    // An entry in a subfolder of the archive is harmless: only its extension is used.
    fs::path path;
    // Five refused entries ending in .fea come before sub/good.fea in the archive. The search by
    // extension has to pass over them and go on to the good one.
    ASSERT_TRUE(zip.extract_by_extension("fea", path, true)) << zip.last_error();
    EXPECT_EQ(path.parent_path(), temp_);
    EXPECT_EQ(read_all(path), "good");
    EXPECT_EQ(files_outside_temp(), before);
}

TEST_F(ZipArchiveTest, DamagedArchivesGiveAClearError) {
    const fs::path good = write_project(model_text(3000), "gw");
    const std::string bytes = read_all(good);
    struct Case {
        const char* name;
        std::string data;
        bool opens;
        const char* error;
    };
    std::string flipped = bytes;
    // XOR with 0x55 changes the byte whatever its value is, so the data is certain to differ.
    flipped[200] = static_cast<char>(flipped[200] ^ 0x55);  // inside the first entry's compressed data
    // Both headers of a stored entry claim half its data: the reader would stop there quietly.
    write_raw_archive(work_ / "stored.zip", {{"project.fea", model_text(3000)}}, 0);
    std::string shortened = read_all(work_ / "stored.zip");
    // This is the signature of a central directory header. The first match is the right one
    // because the entry is stored as plain text, in which these bytes do not occur.
    const std::size_t central = shortened.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    // The compressed size lies 18 bytes into a local header and 20 bytes into a central one. Both
    // are halved so that they agree with each other, while the uncompressed size keeps its full
    // value and gives the shortage away.
    for (std::size_t at : {std::size_t {18}, central + 20}) {
        std::uint32_t size = 0;
        // Copied with memcpy because the field need not be aligned for a 32-bit access.
        std::memcpy(&size, &shortened[at], 4);
        size /= 2;
        std::memcpy(&shortened[at], &size, 4);
    }
    // The end record and the directory lie at the end of an archive, so cutting there already
    // stops open. Damage to the entries alone leaves the directory readable: open succeeds and the
    // error must come from the extraction.
    const Case cases[] = {
        {"cut in half", bytes.substr(0, bytes.size() / 2), false, "truncated"},
        {"entry cut short", shortened, true, "truncated"},
        {"last bytes missing", bytes.substr(0, bytes.size() - 5), false, "truncated"},
        {"no zip at all", "Quarvel model\r\n", false, "not a zip archive"},
        {"empty file", "", false, "not a zip archive"},
        {"damaged data", flipped, true, "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = work_ / "damaged.fez";
        write_all(path, c.data);
        GKT_ZipArchive zip(temp_);
        ASSERT_EQ(zip.open(path, GKT_ZipArchive::read_mode), c.opens) << zip.last_error();
        if (c.opens) {
            fs::path extracted;
            EXPECT_FALSE(zip.extract_entry("project.fea", extracted, true));
            EXPECT_TRUE(extracted.empty());
            EXPECT_TRUE(temp_files().empty()) << "a damaged entry leaves no file";
        }
        EXPECT_NE(zip.last_error().find(c.error), std::string::npos) << zip.last_error();
        // The message must name the archive as well as the cause, whichever of the two calls
        // failed.
        EXPECT_NE(zip.last_error().find(path.string()), std::string::npos) << zip.last_error();
    }
    GKT_ZipArchive zip(temp_);
    EXPECT_FALSE(zip.open(work_ / "missing.fez", GKT_ZipArchive::read_mode));
    EXPECT_NE(zip.last_error().find("not found"), std::string::npos) << zip.last_error();
}

TEST_F(ZipArchiveTest, EmptyArchiveOpensWithoutEntries) {
    const fs::path raw = work_ / "raw-empty.zip";
    write_raw_archive(raw, {});
    // An archive without entries is just the end record, which is 22 bytes long when it has no
    // comment.
    ASSERT_EQ(fs::file_size(raw), 22u);
    const fs::path ours = work_ / "our-empty.fez";
    {
        GKT_ZipArchive writer(temp_);
        ASSERT_TRUE(writer.open(ours, GKT_ZipArchive::write_mode));
        ASSERT_TRUE(writer.close());
    }
    for (const fs::path& path : {raw, ours}) {
        SCOPED_TRACE(path.filename());
        GKT_ZipArchive zip(temp_);
        ASSERT_TRUE(zip.open(path, GKT_ZipArchive::read_mode)) << zip.last_error();
        EXPECT_TRUE(zip.is_open());
        // Holds an old name to show that the list is emptied even when there is nothing to put
        // into it.
        std::vector<std::string> names {"stale"};
        // False although the archive is open and sound: no entries counts as no list, so a caller
        // has to ask is_open to tell the two cases apart.
        EXPECT_FALSE(zip.list_entries(names, true));
        EXPECT_TRUE(names.empty());
        fs::path extracted;
        EXPECT_FALSE(zip.extract_by_extension("fea", extracted, true));
        EXPECT_FALSE(zip.extract_entry("x.fea", extracted, true));
    }
}

TEST_F(ZipArchiveTest, DuplicateNamesAreFoundByTheCheck) {
    const fs::path archive = work_ / "twice.zip";
    write_raw_archive(archive, {{"Model.fea", "one"}, {"other.kgw", "gw"}, {"MODEL.FEA", "two"}});
    // Has to exist before the check runs, so that the message box is recorded and not shown.
    plat::fake::MessageBoxRecorder boxes;
    GKT_ZipArchive zip(temp_);
    ASSERT_TRUE(zip.open(archive, GKT_ZipArchive::read_mode));
    std::vector<std::string> names;
    // Model.fea and MODEL.FEA count as one name. A failed check also empties the list, so no
    // caller can go on with a doubtful one.
    EXPECT_FALSE(zip.list_entries(names, true));
    EXPECT_TRUE(names.empty());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The message gives the spelling of the later entry.
    EXPECT_EQ(boxes.boxes()[0].text, "Error: zip file contains multiple files with the same name:\nMODEL.FEA");
    // The readers list without the check; the first of the two extracts.
    EXPECT_TRUE(zip.list_entries(names, false));
    EXPECT_EQ(names.size(), 3u);
    fs::path path;
    ASSERT_TRUE(zip.extract_entry("model.fea", path, true));
    EXPECT_EQ(read_all(path), "one");
    EXPECT_EQ(boxes.boxes().size(), 1u);
    // Names already listed without the check are still checked.
    EXPECT_FALSE(zip.list_entries(names, true));
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

TEST_F(ZipArchiveTest, RememberedEntryIsExtractedOnce) {
    const fs::path archive = write_project("model", "gw");
    GKT_ZipArchive zip(temp_);
    ASSERT_TRUE(zip.open(archive, GKT_ZipArchive::read_mode));
    fs::path first;
    fs::path second;
    ASSERT_TRUE(zip.extract_entry("PROJECT.FEA", first, true));
    // The lookup of remembered entries ignores case too, so the second call returns the first file
    // and unpacks nothing.
    ASSERT_TRUE(zip.extract_entry("project.fea", second, true));
    EXPECT_EQ(first, second);
    EXPECT_EQ(temp_files().size(), 1u);
    // The extension is taken from the name in the archive, not from the PROJECT.FEA that was asked
    // for.
    EXPECT_EQ(first.extension(), ".fea");

    // Without remember the caller gets a file of its own each time.
    fs::path own;
    ASSERT_TRUE(zip.extract_entry("project.kgw", own, false));
    fs::path again;
    ASSERT_TRUE(zip.extract_entry("project.kgw", again, false));
    EXPECT_NE(own, again);
    // An entry that does not exist fails in the same way whether or not it is to be remembered.
    EXPECT_FALSE(zip.extract_entry("missing.fea", again, true));
    EXPECT_NE(zip.last_error().find("no entry"), std::string::npos);
}

TEST_F(ZipArchiveTest, TemporaryFilesGoOnReopeningForReadingAndWithTheObject) {
    const fs::path archive = write_project("model", "gw");
    fs::path extracted;
    fs::path made;
    fs::path made_default;
    {
        GKT_ZipArchive zip(temp_);
        ASSERT_TRUE(zip.open(archive, GKT_ZipArchive::read_mode));
        ASSERT_TRUE(zip.extract_by_extension("KGW", extracted, true));
        // The path is new, but its file belongs to the archive object like an extracted one and is
        // deleted along with the others, even after the caller has written to it.
        made = zip.make_temp_path("fez");
        made_default = zip.make_temp_path();
        EXPECT_EQ(made.extension(), ".fez");
        EXPECT_EQ(made_default.extension(), ".Ovx");
        EXPECT_EQ(made.parent_path(), temp_);
        write_all(made, "written by the caller");

        // Closing keeps them.
        EXPECT_TRUE(zip.close());
        EXPECT_FALSE(zip.is_open());
        EXPECT_TRUE(fs::exists(extracted));
        EXPECT_TRUE(fs::exists(made));

        // Opening for reading again deletes every one; a file already gone is skipped.
        fs::remove(made_default);
        ASSERT_TRUE(zip.open(archive, GKT_ZipArchive::read_mode));
        EXPECT_FALSE(fs::exists(extracted));
        EXPECT_FALSE(fs::exists(made));
        // Reopening also forgets the remembered entries; otherwise this would return the path of a
        // deleted file.
        EXPECT_FALSE(zip.find_extracted("project.kgw", extracted));
        ASSERT_TRUE(zip.extract_entry("project.fea", extracted, true));
        made = zip.make_temp_path("fea");
        // The extracted entry and the new path. Nothing has been written to the path, so
        // make_temp_path itself creates the file and thereby reserves its name.
        EXPECT_EQ(temp_files().size(), 2u);
    }
    // The object was still open for reading when its block ended, so the destructor alone removed
    // both files.
    EXPECT_TRUE(temp_files().empty());
}

TEST_F(ZipArchiveTest, FailedWriteLeavesTheOldArchive) {
    const fs::path target = write_project("old model", "old gw");
    const std::string old = read_all(target);
    write_all(work_ / "new.fea", "new model");
    {
        GKT_ZipArchive zip(temp_);
        // Opening an existing archive for writing must not touch it yet. The new content can take
        // its place only when close succeeds.
        ASSERT_TRUE(zip.open(target, GKT_ZipArchive::write_mode));
        EXPECT_TRUE(zip.add_file(work_ / "new.fea", "project.fea"));
        // A folder opens but cannot be read: the entry is left damaged.
        EXPECT_FALSE(zip.add_file(work_, "project.kgw"));
        EXPECT_NE(zip.last_error().find("project.kgw"), std::string::npos) << zip.last_error();
        // One failed entry makes close fail as a whole, although project.fea was added without
        // trouble.
        EXPECT_FALSE(zip.close());
    }
    EXPECT_EQ(read_all(target), old);

    // A source that cannot be opened leaves the archive without that entry:
    // incomplete, so it must not replace the old one either.
    {
        GKT_ZipArchive zip(temp_);
        ASSERT_TRUE(zip.open(target, GKT_ZipArchive::write_mode));
        EXPECT_FALSE(zip.add_file(work_ / "missing.kgw", "project.kgw"));
        EXPECT_NE(zip.last_error().find("missing.kgw"), std::string::npos) << zip.last_error();
        // A later success does not make up for the earlier failure; the object has to remember it
        // until close.
        EXPECT_TRUE(zip.add_file(work_ / "new.fea", "project.fea"));
        EXPECT_FALSE(zip.close());
    }
    EXPECT_EQ(read_all(target), old);
    GKT_ZipArchive zip(temp_);
    ASSERT_TRUE(zip.open(target, GKT_ZipArchive::read_mode));
    std::vector<std::string> names;
    ASSERT_TRUE(zip.list_entries(names, true));
    // Both entries of the old archive are still listed, so it is also readable as an archive and
    // not merely equal in bytes.
    EXPECT_EQ(names, (std::vector<std::string> {"project.fea", "project.kgw"}));

    // Nothing but the archive and its sources stays in the folder.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(work_)) left.insert(entry.path().filename().string());
    // An exact set, so a half-written archive left under another name would be noticed.
    EXPECT_EQ(left, (std::set<std::string> {"new.fea", "project.fez", "source.fea", "source.kgw"}));
}

TEST_F(ZipArchiveTest, OperationsNeedTheRightMode) {
    GKT_ZipArchive zip(temp_);
    EXPECT_FALSE(zip.is_open());
    // Before a successful open, adding, listing and extracting each report failure by their return
    // value.
    EXPECT_FALSE(zip.add_file(work_ / "x", "x"));
    std::vector<std::string> names;
    EXPECT_FALSE(zip.list_entries(names, false));
    fs::path path;
    EXPECT_FALSE(zip.extract_entry("x", path, true));
    // The folder for the target does not exist, and open does not create it. The failure shows
    // here already, not first at close, and leaves the object closed.
    EXPECT_FALSE(zip.open(scratch_ / "no such folder" / "a.fez", GKT_ZipArchive::write_mode));
    EXPECT_FALSE(zip.last_error().empty());
    EXPECT_FALSE(zip.is_open());
}

}  // namespace
