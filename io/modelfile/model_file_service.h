#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CModelFileContext;
class CModelFileReader;
class GKT_ReadProgress;
class GKT_TextFile;

// Saving and opening a whole model, for the document: the project file with
// its groundwater input (a user's file) or with its mesh side files (an undo
// or recovery snapshot), the compressed project, and the default property
// tables of a new model. Every call that fails has shown exactly one
// message (plat::message_box) and says so in GetErrorText(); a failed save
// leaves the files that were there as they were, a failed open leaves the
// document as it was.
//
// Files for a model path P, B being P less a three-letter extension:
// - a user's file: P, and B + ".kgw" (or the context's groundwater path)
//   when the model uses finite-element groundwater; B + ".kgw" is deleted
//   when it does not. P and the groundwater input take their places together:
//   both are whole on the disk before either is renamed.
// - a snapshot: B + ".bmm" (the before-edit material mesh and its "mesh
//   exists" flag; removed when there is none), B + ".mmm" (the current
//   material mesh; removed when there is none), then P with B + ".bin".
class CModelFileService {
public:
    // temp_folder: where the compressed roads unpack and build (the
    // per-user temporary folder when empty).
    explicit CModelFileService(CModelFileContext& context, std::filesystem::path temp_folder = {});
    ~CModelFileService();
    CModelFileService(const CModelFileService&) = delete;
    CModelFileService& operator=(const CModelFileService&) = delete;

    bool WriteModelFile(const std::filesystem::path& path, bool snapshot);
    // progress: the reading of the file, 0 to 100 % of its span (may be null).
    bool ReadModelFile(const std::filesystem::path& path, bool snapshot, GKT_ReadProgress* progress = nullptr);

    // The compressed project at the target: the model file, its groundwater
    // input and the drawing tools named after the archive, then the entries
    // of the archive there before that KeepArchiveEntry keeps (results and
    // logs only while the model file's CRC-32 is unchanged). write_tools, when
    // given, writes the drawing tools to the path it is handed; its failure
    // has said why and fails the save. An old entry that cannot be carried
    // over is left out with a note. A failure leaves the target as it was.
    using WriteTools = std::function<bool(const std::filesystem::path& file)>;
    bool SaveCompressed(const std::filesystem::path& target, const WriteTools& write_tools = {});
    // Opens the first entry with the extension ".fea" that extracts; the
    // other entries stay in the archive. Before the model is read, read_tools
    // (when given) is handed the archive's drawing tools: the extracted file
    // and its name for messages ("model.fez: model.gkt"), or an empty path
    // and why the entry could not be taken; an archive without them (made
    // before they went into it) calls nothing.
    using ReadTools =
        std::function<void(const std::filesystem::path& file, const std::string& name, const std::string& error)>;
    bool OpenCompressed(const std::filesystem::path& path, GKT_ReadProgress* progress = nullptr,
                        const ReadTools& read_tools = {});

    // The property tables (materials, bolts, liners with composite liners and
    // structural interfaces, joints) of "QuarvelDefaultProperties.fea" in the
    // folder, when there is such a file; a missing file is no failure. Shows
    // nothing: false with the reason in GetErrorText() when the file did not
    // read.
    bool LoadDefaultProperties(const std::filesystem::path& folder);
    // The chosen property groups of a model file; nothing else of the
    // document changes. Shows nothing: false with the reason in
    // GetErrorText() when the file did not open or read.
    bool ImportProperties(const std::filesystem::path& file, bool materials, bool joints, bool bolts, bool liners);
    // Where the compressed roads unpack; empty when none can be made.
    const std::filesystem::path& TemporaryFolder() { return TempFolder(); }

    // The message of the last call that failed; empty after a success.
    const std::string& GetErrorText() const { return error_text_; }
    // What the last call that succeeded leaves for the caller to tell the
    // user (old archive entries left out, stage factors switched off).
    const std::vector<std::string>& GetNotes() const { return notes_; }
    // The program version of the file last opened.
    double GetProgramVersion() const { return program_version_; }

    static constexpr const char* kDefaultPropertiesFile = "QuarvelDefaultProperties.fea";

private:
    bool WriteUserFile(const std::filesystem::path& path);
    bool WriteSnapshot(const std::filesystem::path& path);
    // The project file and, when given, the groundwater input put in place
    // together; false with the file that failed in the message.
    bool CommitTogether(GKT_TextFile& model, const std::filesystem::path& model_path, GKT_TextFile* groundwater,
                        const std::filesystem::path& groundwater_path);
    // name: the file as the messages give it (the archive's entry), empty for
    // the path's own name.
    bool Read(const std::filesystem::path& path, bool snapshot, GKT_ReadProgress* progress, const std::string& name);
    bool Fail(std::string message);
    bool ImportFrom(CModelFileReader& reader, bool materials, bool joints, bool bolts, bool liners);
    const std::filesystem::path& TempFolder();

    CModelFileContext& context_;
    std::filesystem::path temp_folder_;
    std::string error_text_;
    std::vector<std::string> notes_;
    double program_version_ = 0.0;
};

// Whether an entry of the archive at a compressed save's target goes into the
// new archive: by its extension, without regard to case. The model file and
// groundwater input never (they are written anew), the sibling programs'
// and the product's companion files always, solver logs and per-stage
// results only while the model is unchanged, anything else always.
bool KeepArchiveEntry(const std::string& entry_name, bool model_unchanged);
