// The compressed project: a zip archive of the model file, its groundwater
// input and the entries of the archive it replaces that are still valid.

#include <string>
#include <unordered_set>
#include <vector>

#include "framework/core/file_names.h"
#include "framework/core/text_utils.h"
#include "framework/core/zip_archive.h"
#include "io/modelfile/model_file_context.h"
#include "io/modelfile/model_file_service.h"
#include "plat/message_box.h"

namespace fs = std::filesystem;

namespace {

// The message of an archive that does not open, then the file and the reason.
constexpr const char* kCannotReadArchive = "Error:\nCannot read file (.fez format)";

std::string CannotReadArchive(const fs::path& path, std::string reason) {
    const std::string text = std::string(kCannotReadArchive) + "\n" + path.string();
    // The archive's own reasons begin with its path.
    const std::string prefix = path.string() + ": ";
    if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
    return reason.empty() ? text : text + ":\n" + reason;
}

bool IsOneOf(const std::string& extension, std::initializer_list<const char*> list) {
    for (const char* e : list) {
        if (equal_ignoring_ascii_case(extension, e)) return true;
    }
    return false;
}

// Per-stage result files: one of these letters followed only by digits.
bool IsStageResultExtension(const std::string& extension) {
    const std::string letter = LeadingLetterOfCode(extension);
    return letter.size() == 1 && std::string_view("efrsuvwxy").find(lower_ascii(letter)[0]) != std::string_view::npos;
}

// Clears the context's groundwater path however the save ends.
class GroundwaterPathScope {
public:
    GroundwaterPathScope(CModelFileContext& context, const fs::path& path) : context_(context) {
        context_.SetGroundwaterPath(path);
    }
    ~GroundwaterPathScope() { context_.SetGroundwaterPath({}); }
    GroundwaterPathScope(const GroundwaterPathScope&) = delete;
    GroundwaterPathScope& operator=(const GroundwaterPathScope&) = delete;

private:
    CModelFileContext& context_;
};

}  // namespace

bool KeepArchiveEntry(const std::string& entry_name, bool model_unchanged) {
    const std::string extension = GetFileExtension(GetFileNameFromPath(entry_name));
    if (IsOneOf(extension, {"fea", "kgw", "gkt"})) return false;
    if (IsOneOf(extension, {"kes", "vnt", "kst", "qvt", "ksf", "qvf"})) return true;
    if (IsOneOf(extension, {"slog", "log", "low", "rng", "rnw", "srf"})) return model_unchanged;
    if (IsStageResultExtension(extension)) return model_unchanged;
    return true;
}

bool CModelFileService::SaveCompressed(const fs::path& target, const WriteTools& write_tools) {
    error_text_.clear();
    notes_.clear();
    const fs::path& temp = TempFolder();
    if (temp.empty()) return Fail(target.string() + ": no private temporary folder for the archive can be made");

    // The old archive's entries and the CRC-32 of its model file.
    GKT_ZipArchive previous(temp);
    std::vector<std::string> entries;
    std::uint32_t previous_crc = 0;
    const bool existed = PathExists(target);
    if (existed) {
        // What the file there holds (results, notes) would go with it: a file
        // that is no archive is left for the user to deal with.
        if (!previous.open(target, GKT_ZipArchive::read_mode) || !previous.list_entries(entries, false))
            return Fail(target.string() + ": the file there cannot be read as an archive (" + previous.last_error() +
                        "); it was left as it was. Save under another name.");
        // The directory's checksum of the old model file: nothing is unpacked.
        for (const std::string& entry : entries) {
            if (HasFileExtension(GetFileNameFromPath(entry), "fea") && previous.entry_crc32(entry, previous_crc)) break;
        }
    }

    GKT_ZipArchive archive(temp);
    const std::string name = GetFileNameFromPath(target.string());
    const std::string model_entry = ChangeFileExtension(name, "fea");
    const std::string groundwater_entry = ChangeFileExtension(name, "kgw");
    const std::string tools_entry = ChangeFileExtension(name, "gkt");
    // A message names the archive the user chose.
    const auto fail_naming_target = [&] { return Fail(target.string() + ": " + archive.last_error()); };
    const fs::path model = archive.make_temp_path("fea");
    if (model.empty()) return fail_naming_target();
    fs::path tools_file;
    if (write_tools) {
        tools_file = archive.make_temp_path("gkt");
        if (tools_file.empty()) return fail_naming_target();
        // Its failure has shown its message.
        if (!write_tools(tools_file)) return false;
    }
    const bool groundwater = context_.UsesFEGroundwater();
    fs::path groundwater_file;
    if (groundwater) {
        groundwater_file = archive.make_temp_path("kgw");
        if (groundwater_file.empty()) return fail_naming_target();
    }
    {
        GroundwaterPathScope scope(context_, groundwater_file);
        // Its failure has shown its message.
        if (!WriteModelFile(model, false)) return false;
    }
    notes_.clear();

    // The new archive is made beside the target and replaces it only when
    // it was completed.
    if (!archive.open(target, GKT_ZipArchive::write_mode)) return Fail(archive.last_error());
    if (!archive.add_file(model, model_entry) ||
        (groundwater && !archive.add_file(groundwater_file, groundwater_entry)) ||
        (!tools_file.empty() && !archive.add_file(tools_file, tools_entry))) {
        const std::string error = archive.last_error();
        archive.close();
        return Fail(error);
    }
    const bool unchanged = existed && FileCrc32(model) == previous_crc;
    std::unordered_set<std::string> added{lower_ascii(model_entry)};
    if (groundwater) added.insert(lower_ascii(groundwater_entry));
    if (!tools_file.empty()) added.insert(lower_ascii(tools_entry));
    for (const std::string& entry : entries) {
        if (!KeepArchiveEntry(entry, unchanged)) continue;
        // An entry the old archive holds twice goes in once.
        if (!added.insert(lower_ascii(entry)).second) continue;
        fs::path extracted;
        if (!previous.extract_entry(entry, extracted, true)) {
            notes_.push_back("\"" + entry + "\" of the archive before was left out: " + previous.last_error());
            continue;
        }
        if (!archive.add_file(extracted, entry)) {
            const std::string error = archive.last_error();
            archive.close();
            notes_.clear();
            return Fail(error);
        }
    }
    previous.close();
    if (!archive.close()) {
        notes_.clear();
        return Fail(archive.last_error());
    }
    return true;
}

bool CModelFileService::OpenCompressed(const fs::path& path, GKT_ReadProgress* progress, const ReadTools& read_tools) {
    error_text_.clear();
    notes_.clear();
    const fs::path& temp = TempFolder();
    if (temp.empty())
        return Fail(CannotReadArchive(path, "no private temporary folder to unpack it into can be made"));
    GKT_ZipArchive archive(temp);
    std::vector<std::string> entries;
    if (!archive.open(path, GKT_ZipArchive::read_mode)) return Fail(CannotReadArchive(path, archive.last_error()));
    if (!archive.list_entries(entries, false)) {
        const std::string reason = archive.last_error().empty() ? "the archive holds no files" : archive.last_error();
        return Fail(CannotReadArchive(path, reason));
    }
    const std::string archive_name = GetFileNameFromPath(path.string());
    std::string refused;
    for (const std::string& entry : entries) {
        if (!HasFileExtension(GetFileNameFromPath(entry), "fea")) continue;
        fs::path extracted;
        if (!archive.extract_entry(entry, extracted, true)) {
            if (refused.empty()) refused = archive.last_error();
            continue;
        }
        if (read_tools) {
            // The tools of the model entry's name, else any the archive has.
            const std::string own = lower_ascii(ChangeFileExtension(GetFileNameFromPath(entry), "gkt"));
            const std::string* tools = nullptr;
            for (const std::string& other : entries) {
                if (!HasFileExtension(GetFileNameFromPath(other), "gkt")) continue;
                if (tools == nullptr || lower_ascii(GetFileNameFromPath(other)) == own) tools = &other;
            }
            if (tools != nullptr) {
                fs::path tools_file;
                const std::string name = archive_name + ": " + *tools;
                if (archive.extract_entry(*tools, tools_file, true)) {
                    read_tools(tools_file, name, {});
                } else {
                    read_tools({}, name, archive.last_error());
                }
            }
        }
        // Its messages name the entry in the archive, not the temporary file.
        return Read(extracted, false, progress, archive_name + ": " + entry);
    }
    return Fail(CannotReadArchive(path, refused.empty() ? "the archive holds no model file (no \".fea\" entry)"
                                                        : refused));
}
