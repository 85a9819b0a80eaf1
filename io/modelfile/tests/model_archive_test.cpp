#include "io/modelfile/model_file_service.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "io/modelfile/tests/model_file_context_fixture.h"
#include "platform/testing/file_call_faults.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/temp_folder.h"

namespace fs = std::filesystem;
using namespace model_file_test;

namespace {

// What the command printed, and whether it ended with status 0.
struct CommandResult {
    std::string output;
    bool ok = false;
};

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
    result.ok = ::pclose(pipe) == 0;
    return result;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The archive's entries as Python's zipfile sees them, one "name crc" a line,
// after "ok" when testzip() found no damaged entry.
std::string PythonListing(const fs::path& archive) {
    return RunCommand("python3 -c \"import sys, zipfile\n"
               "z = zipfile.ZipFile(sys.argv[1])\n"
               "print('ok' if z.testzip() is None else 'damaged')\n"
               "for i in z.infolist(): print(i.filename, '%08x' % i.CRC)\" " +
               Quoted(archive))
        .output;
}

// Writes an archive whose entries have the given names and texts, through
// Python, which takes any name as it is.
bool MakeArchive(const fs::path& archive, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
        script += "z.writestr(sys.argv[" + std::to_string(2 * i + 2) + "], open(sys.argv[" +
                  std::to_string(2 * i + 3) + "], 'rb').read())\n";
    script += "z.close()\n";
    TempFolder sources("sources");
    std::string command = "python3 -c \"" + script + "\" " + Quoted(archive);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const fs::path source = sources / std::to_string(i);
        WriteFileText(source, entries[i].second);
        command += " '" + entries[i].first + "' " + Quoted(source);
    }
    return RunCommand(command).ok;
}

std::vector<std::string> ArchiveNames(const fs::path& archive) {
    std::vector<std::string> names;
    const std::string listing = PythonListing(archive);
    std::size_t at = listing.find('\n');
    while (at != std::string::npos && at + 1 < listing.size()) {
        const std::size_t end = listing.find('\n', at + 1);
        const std::string line = listing.substr(at + 1, end - at - 1);
        names.push_back(line.substr(0, line.rfind(' ')));
        at = end;
    }
    return names;
}

}  // namespace

// The compressed project as other tools see it: Info-ZIP tests and lists it,
// Python's zipfile finds the same names and CRCs, and its model file is the
// plain save's byte for byte. It opens again, and so does an archive that
// Info-ZIP made of a plain save.
TEST(ModelArchive, TheCompressedProjectIsAZipOtherToolsRead) {
    GroundwaterTunnel model;
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    TestContext context(model);
    TempFolder folder, plain, temp;
    plat::fake::MessageBoxRecorder boxes;
    CModelFileService service(context, temp.path());
    const fs::path archive = folder / "tunnel.fez";
    ASSERT_TRUE(service.SaveCompressed(archive)) << service.GetErrorText();
    ASSERT_TRUE(service.WriteModelFile(plain / "tunnel.fea", false)) << service.GetErrorText();
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"tunnel.fez"});
    EXPECT_TRUE(context.GetGroundwaterPath().empty());

    const CommandResult tested = RunCommand("unzip -t " + Quoted(archive));
    EXPECT_TRUE(tested.ok) << tested.output;
    const CommandResult listed = RunCommand("unzip -l " + Quoted(archive));
    EXPECT_NE(listed.output.find(" tunnel.fea\n"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find(" tunnel.kgw\n"), std::string::npos) << listed.output;
    const std::string python = PythonListing(archive);
    EXPECT_TRUE(python.starts_with("ok\n")) << python;
    EXPECT_EQ(ArchiveNames(archive), (std::vector<std::string>{"tunnel.fea", "tunnel.kgw"}));
    const std::string crcs = RunCommand("unzip -v " + Quoted(archive)).output;
    for (const char* name : {"tunnel.fea", "tunnel.kgw"}) {
        const std::string line = python.substr(python.find(std::string(name) + " "));
        EXPECT_NE(crcs.find(line.substr(line.find(' ') + 1, 8)), std::string::npos) << name;
    }
    TempFolder out;
    ASSERT_TRUE(RunCommand("unzip -q " + Quoted(archive) + " -d " + Quoted(out.path())).ok);
    EXPECT_TRUE(FileText(out / "tunnel.fea") == FileText(plain / "tunnel.fea"));
    EXPECT_TRUE(FileText(out / "tunnel.kgw") == FileText(plain / "tunnel.kgw"));

    TestContext opened;
    CModelFileService opening(opened, temp.path());
    ASSERT_TRUE(opening.OpenCompressed(archive)) << opening.GetErrorText();
    ASSERT_NE(opened.GetAnalysisMesh(), nullptr);
    EXPECT_EQ(opened.GetAnalysisMesh()->GetNodeCount(), model.mesh->GetNodeCount());

    const fs::path zipped = folder / "zipped.fez";
    ASSERT_TRUE(RunCommand("cd " + Quoted(plain.path()) + " && zip -q " + Quoted(zipped) + " tunnel.fea tunnel.kgw").ok);
    TestContext from_zip;
    CModelFileService opening_zip(from_zip, temp.path());
    ASSERT_TRUE(opening_zip.OpenCompressed(zipped)) << opening_zip.GetErrorText();
    EXPECT_EQ(from_zip.GetAnalysisMesh()->GetNodeCount(), model.mesh->GetNodeCount());
    EXPECT_TRUE(boxes.boxes().empty());
}

// Which entries of the archive before a save go into the new one.
TEST(ModelArchive, KeepsTheOldEntriesByTheirRules) {
    struct Case {
        const char* entry;
        bool unchanged;
        bool kept;
    };
    const Case cases[] = {
        {"tunnel.fea", true, false}, {"TUNNEL.KGW", true, false}, {"tunnel.r01", true, true},
        {"tunnel.r01", false, false}, {"tunnel.S12", false, false}, {"tunnel.log", true, true},
        {"tunnel.log", false, false}, {"tunnel.kes", false, true},  {"notes.txt", false, true},
        {"tunnel.rx1", false, true},  {"tunnel.r", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepArchiveEntry(c.entry, c.unchanged), c.kept) << c.entry << " unchanged " << c.unchanged;

    GroundwaterTunnel model;
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    TestContext context(model);
    TempFolder folder, temp, extra;
    plat::fake::MessageBoxRecorder boxes;
    CModelFileService service(context, temp.path());
    const fs::path archive = folder / "tunnel.fez";
    ASSERT_TRUE(service.SaveCompressed(archive)) << service.GetErrorText();
    for (const char* name : {"tunnel.r01", "tunnel.log", "tunnel.kes", "notes.txt"})
        WriteFileText(extra / name, std::string("contents of ") + name);
    ASSERT_TRUE(RunCommand("cd " + Quoted(extra.path()) + " && zip -q " + Quoted(archive) +
                    " tunnel.r01 tunnel.log tunnel.kes notes.txt")
                    .ok);

    // The model as it was: its results stay.
    ASSERT_TRUE(service.SaveCompressed(archive)) << service.GetErrorText();
    EXPECT_EQ(ArchiveNames(archive), (std::vector<std::string>{"tunnel.fea", "tunnel.kgw", "tunnel.r01", "tunnel.log",
                                                               "tunnel.kes", "notes.txt"}));
    TempFolder out;
    ASSERT_TRUE(RunCommand("unzip -q " + Quoted(archive) + " -d " + Quoted(out.path())).ok);
    EXPECT_EQ(FileText(out / "tunnel.r01"), "contents of tunnel.r01");

    // A changed model without finite-element groundwater: results and the
    // groundwater input go.
    model.settings->groundwater().method = CGroundwaterSettings::kPiezometricLines;
    ASSERT_TRUE(service.SaveCompressed(archive)) << service.GetErrorText();
    EXPECT_EQ(ArchiveNames(archive), (std::vector<std::string>{"tunnel.fea", "tunnel.kes", "notes.txt"}));
    EXPECT_TRUE(service.GetNotes().empty());

    // An old entry that cannot be extracted is left out with a note.
    ASSERT_TRUE(MakeArchive(archive, {{"tunnel.fea", "x"}, {"../escape.kes", "outside"}, {"notes.txt", "kept"}}));
    ASSERT_TRUE(service.SaveCompressed(archive)) << service.GetErrorText();
    EXPECT_EQ(ArchiveNames(archive), (std::vector<std::string>{"tunnel.fea", "notes.txt"}));
    ASSERT_EQ(service.GetNotes().size(), 1u);
    EXPECT_NE(service.GetNotes()[0].find("../escape.kes"), std::string::npos);
    EXPECT_FALSE(fs::exists(temp.path().parent_path() / "escape.kes"));
    EXPECT_TRUE(boxes.boxes().empty());
}

// Archives that hold no model to open are refused with the archive's message;
// a name that would reach outside the temporary folder is never extracted,
// and of two model files the first that extracts opens.
TEST(ModelArchive, RefusesArchivesWithoutAModelItCanOpen) {
    GroundwaterTunnel model;
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    TestContext saved(model);
    TempFolder folder, parent;
    const fs::path temp = parent / "temp";
    fs::create_directory(temp);
    ASSERT_TRUE(CModelFileService(saved, temp).SaveCompressed(folder / "good.fez"));
    ASSERT_TRUE(CModelFileService(saved, temp).WriteModelFile(folder / "plain.fea", false));
    const std::string fez = FileText(folder / "good.fez"), fea = FileText(folder / "plain.fea");
    std::string random(3000, '\0');
    for (std::size_t i = 0; i < random.size(); ++i) random[i] = char(i * 7919 % 251);

    struct Case {
        const char* name;
        std::string bytes;  // the archive, when no entries are given
        std::vector<std::pair<std::string, std::string>> entries;
        bool opens;
        std::string reason;  // of a refusal, after the file's name
    };
    const std::string not_a_zip = "not a zip archive, or truncated (no valid central directory)";
    const std::vector<Case> cases = {
        {"empty file", "", {}, false, not_a_zip},
        {"random bytes", random, {}, false, not_a_zip},
        {"cut in half", fez.substr(0, fez.size() / 2), {}, false, not_a_zip},
        {"no model file", "", {{"notes.txt", "n"}}, false, "the archive holds no model file (no \".fea\" entry)"},
        {"climbing name", "", {{"../x.fea", fea}}, false,
         "entry \"../x.fea\" refused: its name leads out of its folder (\"..\")"},
        {"absolute name", "", {{(parent / "abs.fea").string(), fea}}, false,
         "entry \"" + (parent / "abs.fea").string() + "\" refused: its name is an absolute path"},
        {"refused, then a good one", "", {{"../x.fea", fea}, {"b.fea", fea}}, true, ""},
        {"two model files", "", {{"a.fea", fea}, {"b.fea", "not a model"}}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path archive = folder / "case.fez";
        fs::remove(archive);
        if (c.entries.empty()) {
            WriteFileText(archive, c.bytes);
        } else {
            ASSERT_TRUE(MakeArchive(archive, c.entries));
        }
        TestContext context;
        plat::fake::MessageBoxRecorder boxes;
        CModelFileService service(context, temp);
        EXPECT_EQ(service.OpenCompressed(archive), c.opens) << service.GetErrorText();
        EXPECT_EQ(context.meshes_taken, c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_TRUE(boxes.boxes().empty());
        } else {
            // The system's text, then the file and what was wrong.
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text,
                      "Error:\nCannot read file (.fez format)\n" + archive.string() + ":\n" + c.reason);
        }
        EXPECT_EQ(FolderNames(parent.path()), std::vector<std::string>{"temp"});
        EXPECT_FALSE(fs::exists(folder.path().parent_path() / "x.fea"));
    }
}

// A compressed save that fails at the archive's last step or at its model
// file says so once and leaves the archive
// there before byte for byte.
TEST(ModelArchive, AFailedCompressedSaveLeavesTheOldArchive) {
    GroundwaterTunnel model;
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    TestContext context(model);
    TempFolder folder;
    const fs::path temp = folder / "temp", target_folder = folder / "target";
    fs::create_directory(temp);
    fs::create_directory(target_folder);
    const fs::path archive = target_folder / "tunnel.fez";
    CModelFileService service(context, temp);
    model.settings->analysis().SetTitle("old");
    ASSERT_TRUE(service.SaveCompressed(archive)) << service.GetErrorText();
    const std::string old = FileText(archive);
    model.settings->analysis().SetTitle("new");

    // The steps of a save that succeeds: the first write and sync of a file
    // still being made (the new model file) in the temporary folder.
    using plat::fake::FileCall;
    int first_write = -1, first_sync = -1;
    {
        plat::fake::FileCallFaults faults(temp);
        ASSERT_TRUE(service.SaveCompressed(archive)) << service.GetErrorText();
        std::vector<int> seen(4, 0);
        for (const plat::fake::FileCallRecord& call : faults.calls()) {
            const int n = seen[std::size_t(call.call)]++;
            if (call.path.string().find("(deleted)") == std::string::npos) continue;
            if (call.call == FileCall::write && first_write < 0) first_write = n;
            if (call.call == FileCall::sync && first_sync < 0) first_sync = n;
        }
    }
    ASSERT_GE(first_write, 0);
    ASSERT_GE(first_sync, 0);
    struct Case {
        const char* name;
        fs::path folder;
        FileCall call;
        int n;
        int error;
    };
    const Case cases[] = {
        {"the archive's rename over the target", target_folder, FileCall::rename, 0, EXDEV},
        {"the model file's write", temp, FileCall::write, first_write, ENOSPC},
        {"the model file's sync", temp, FileCall::sync, first_sync, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileText(archive, old);
        plat::fake::MessageBoxRecorder boxes;
        {
            plat::fake::FileCallFaults faults(c.folder);
            faults.fail(c.call, c.n, c.error);
            EXPECT_FALSE(service.SaveCompressed(archive));
        }
        EXPECT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(service.GetErrorText().find(std::strerror(c.error)), std::string::npos) << service.GetErrorText();
        EXPECT_TRUE(FileText(archive) == old);
        EXPECT_EQ(FolderNames(target_folder), std::vector<std::string>{"tunnel.fez"});
    }
    ASSERT_TRUE(service.SaveCompressed(archive)) << service.GetErrorText();
    EXPECT_FALSE(FileText(archive) == old);

    // A file there that is no archive (or a cut one) is not replaced: what
    // it held would be lost with it.
    for (const std::string& there : {std::string("not an archive"), FileText(archive).substr(0, 100)}) {
        WriteFileText(archive, there);
        plat::fake::MessageBoxRecorder boxes;
        EXPECT_FALSE(service.SaveCompressed(archive));
        EXPECT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(service.GetErrorText().find(archive.string()), std::string::npos) << service.GetErrorText();
        EXPECT_TRUE(FileText(archive) == there);
        EXPECT_EQ(FolderNames(target_folder), std::vector<std::string>{"tunnel.fez"});
    }
}
