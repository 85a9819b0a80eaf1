#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A zip archive (the compressed project and its companions) opened for reading or
// for writing. Entries are extracted into files of the private temporary folder;
// the object deletes every temporary file it made when it is opened again for
// reading or destroyed. A failed operation answers false and says why in
// last_error().
class GKT_ZipArchive {
public:
    enum OpenMode { read_mode = 0, write_mode = 1 };

    // temp_folder: where extracted entries and temporary paths go.
    explicit GKT_ZipArchive(std::filesystem::path temp_folder);
    GKT_ZipArchive();
    virtual ~GKT_ZipArchive();
    GKT_ZipArchive(const GKT_ZipArchive&) = delete;
    GKT_ZipArchive& operator=(const GKT_ZipArchive&) = delete;

    // Mode 1 starts a new archive that replaces the file at path when it is closed;
    // any other mode deletes the temporary files made so far and opens path for
    // reading. Answers whether an archive is now open.
    bool open(const std::filesystem::path& path, int mode);
    bool is_open() const;
    // Closes the reader or the writer and forgets the entry names; temporary files
    // stay. A written archive replaces its target only here, and only when every
    // add succeeded and the archive was completed: false (target untouched) otherwise.
    bool close();

    // The entry names in archive order; true when there is at least one. With
    // refuse_duplicates, two names equal but for case are refused with a message box.
    bool list_entries(std::vector<std::string>& names, bool refuse_duplicates);
    // The temporary path of an entry extracted before (names compared ignoring case).
    bool find_extracted(const std::string& entry_name, std::filesystem::path& path) const;
    // Extracts the entry (ignoring case) to a new temporary file named after the
    // entry's extension. With remember, the file is reused by later requests and
    // deleted with the others. An entry whose name is absolute or holds ".." or whose
    // extension holds a separator is refused.
    bool extract_entry(const std::string& entry_name, std::filesystem::path& path, bool remember);
    // The CRC-32 the archive's directory records for the entry (ignoring
    // case), read without unpacking it; false when there is no such entry.
    bool entry_crc32(const std::string& entry_name, std::uint32_t& crc);
    // Extracts the first entry with that extension (ignoring case) that extracts.
    bool extract_by_extension(const std::string& extension, std::filesystem::path& path, bool remember);
    // A free temporary path with that extension, deleted with the other temporary files.
    std::filesystem::path make_temp_path(const std::string& extension = "Ovx");
    // Adds the file under the entry name to the archive open for writing.
    bool add_file(const std::filesystem::path& source, const std::string& entry_name);

    const std::string& last_error() const { return error_; }
    const std::filesystem::path& temp_folder() const { return temp_folder_; }

private:
    struct TempFile {
        std::string entry_name;
        std::filesystem::path path;
    };
    enum class State { closed, reading, reading_empty, writing };

    bool fail(std::string message);
    void delete_temp_files();
    bool extract_current(const std::string& entry_name, std::filesystem::path& target);

    State state_ = State::closed;
    void* handle_ = nullptr;  // unzFile or zipFile, after the state
    std::vector<std::string> entry_names_;
    bool names_listed_ = false;
    std::vector<TempFile> temp_files_;

    std::filesystem::path temp_folder_;
    std::filesystem::path archive_path_;
    std::filesystem::path partial_path_;  // the archive being written, renamed over archive_path_ on close
    bool write_failed_ = false;
    std::string error_;
};
