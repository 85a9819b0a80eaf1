/*
 * Reads and writes zip archives through minizip, with state_ deciding which operations are
 * allowed. Writing goes to a partial file beside the target; add_file appends entries to it, and
 * close renames it over the target unless write_failed_ was set on the way. Reading lists entries
 * or extracts them into files in the temporary folder, which are remembered in temp_files_ so that
 * a repeated request gets the same file. Failures return false and leave their reason in error_.
 * Remembered files outlive close; they go at the next open for reading, in delete_temp_files or
 * with the object.
 */
#include "framework/core/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <unordered_set>

#include "framework/core/file_names.h"
#include "framework/core/replacing_file.h"
#include "framework/core/temp_names.h"
#include "framework/core/text_utils.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "plat/types.h"

namespace fs = std::filesystem;

namespace {

// Buffer size for copying in both directions; it also fits the unsigned lengths minizip takes.
constexpr std::size_t chunk_size = 64 * 1024;

// "Made by" Unix, format version 2.0: an entry said to be made on MS-DOS has
// its name read in an OEM code page by Info-ZIP's unzip, UTF-8 flag or not.
// A Unix entry carries its mode in the high half of the external attributes.
constexpr int kMadeOnUnix = (3 << 8) | 20;
// Octal mode of a regular file with permissions rw-r--r--. It is stored for each added entry,
// whatever mode the source file has.
constexpr unsigned long kUnixRegularFile = 0100644;

std::string in_quotes(const std::string& text) { return "\"" + text + "\""; }

// Why an entry may not be extracted, or empty. An entry name comes from the
// archive: only its extension reaches the temporary name, and it must not carry a
// path of its own.
std::string unsafe_entry_reason(const std::string& name) {
    // A letter and a colon count as a drive even without a separator, so "C:x" is refused like
    // "C:\\x".
    const bool drive = name.size() >= 2 && name[1] == ':' &&
                       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (!name.empty() && (name[0] == '/' || name[0] == '\\' || drive)) return "its name is an absolute path";
    std::size_t start = 0;
    // Both separators split the name, and a part must equal ".." as a whole: "a/../b" and "a\\.."
    // are refused, "a..b" passes. The <= lets the last part be looked at too; compare accepts a
    // start equal to the size.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return "its name leads out of its folder (\"..\")";
        start = end + 1;
    }
    if (GetFileExtension(name).find_first_of("/\\") != std::string::npos)
        return "its extension holds a folder separator";
    return {};
}

// The 22-byte end record (with an optional comment) that a zip writer leaves for an
// archive without entries; minizip's reader refuses it.
bool is_empty_archive(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // The comment length is a 16-bit field, which bounds the size of such an archive to 22 + 65535
    // bytes.
    if (ec || size < 22 || size > 22 + 0xffff) return false;
    std::ifstream in(path, std::ios::binary);
    unsigned char record[22];
    if (!in.read(reinterpret_cast<char*>(record), sizeof record)) return false;
    auto u16 = [&](int at) { return static_cast<unsigned>(record[at] | (record[at + 1] << 8)); };
    if (std::memcmp(record, "PK\x05\x06", 4) != 0) return false;
    // These fields hold the disk numbers, entry counts, and directory size and offset. One that is
    // not zero means the file is not a plain empty archive.
    for (int at = 4; at < 20; at += 2)
        if (u16(at) != 0) return false;
    // The comment must fill the rest of the file exactly: a 27-byte file needs a comment length of
    // 5.
    return u16(20) == size - 22;
}

// Asks twice: first for the length of the name, then for the name itself in a string of just that
// size. minizip adds a terminating zero only when the buffer has room to spare, so none ends up in
// the string. An empty name is a success.
bool current_entry(unzFile zip, unz_file_info64& info, std::string& name) {
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    name.assign(info.size_filename, '\0');
    if (info.size_filename == 0) return true;
    return unzGetCurrentFileInfo64(zip, &info, name.data(), info.size_filename, nullptr, 0, nullptr, 0) == UNZ_OK;
}

// Goes on after short writes and interrupted calls until all bytes are out. On failure errno still
// holds the cause, which extract_current puts into its message.
bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool has_non_ascii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return true;
    return false;
}

tm_zip zip_time_of(const fs::path& source) {
    tm_zip stamp {};
    struct stat st {};
    // Without a readable modification time the entry gets the current time.
    std::time_t when = ::stat(source.c_str(), &st) == 0 ? st.st_mtime : std::time(nullptr);
    std::tm local {};
    ::localtime_r(&when, &local);
    stamp.tm_sec = static_cast<unsigned>(local.tm_sec);
    stamp.tm_min = static_cast<unsigned>(local.tm_min);
    stamp.tm_hour = static_cast<unsigned>(local.tm_hour);
    stamp.tm_mday = static_cast<unsigned>(local.tm_mday);
    stamp.tm_mon = static_cast<unsigned>(local.tm_mon);
    // struct tm counts years from 1900 and minizip is given the full year, so 124 becomes 2024.
    // The month stays zero-based in both.
    stamp.tm_year = static_cast<unsigned>(local.tm_year + 1900);
    return stamp;
}

// A new file beside target for the archive being written, named as a save's
// temporary so that the next save into the folder removes it when this
// process is killed; empty when none can be made.
fs::path create_partial_file(const fs::path& target, std::string& error) {
    // A bare file name has an empty parent path; the current folder is meant then.
    RemoveAbandonedSaveTemporaries(target.has_parent_path() ? target.parent_path() : fs::path("."));
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        const fs::path candidate = SaveTemporaryName(target, static_cast<long>(::getpid()), attempt);
        // O_EXCL makes the creation fail when the name is taken, so a file of another save is not
        // overwritten; the next attempt number is tried instead. Any other error would recur with
        // each name and ends the search at once. The file stays behind empty to hold the name
        // until zipOpen64 writes to it.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST) {
            error = target.string() + ": cannot be written: " + std::strerror(errno);
            return {};
        }
    }
    error = target.string() + ": cannot be written: no free name for the new archive";
    return {};
}

// Forces the finished archive to disk before close renames it. Without this a system crash could
// leave the target's name on incomplete data. The descriptor is closed whether or not fsync
// succeeded.
bool sync_file(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

}  // namespace

GKT_ZipArchive::GKT_ZipArchive(fs::path temp_folder) : temp_folder_(std::move(temp_folder)) {}

GKT_ZipArchive::GKT_ZipArchive() : GKT_ZipArchive(DefaultTempFolder()) {}

// An archive still being written is completed and put in place here, just as by an explicit close.
// The result is lost, so a caller that needs to know about a failure calls close itself first.
GKT_ZipArchive::~GKT_ZipArchive() {
    close();
    delete_temp_files();
}

// Returns false in all cases so that callers can record the reason and leave in one statement.
bool GKT_ZipArchive::fail(std::string message) {
    error_ = std::move(message);
    return false;
}

// An archive without entries counts as open, although it has no minizip handle.
bool GKT_ZipArchive::is_open() const { return state_ != State::closed; }

bool GKT_ZipArchive::open(const fs::path& path, int mode) {
    // Finishes whatever was open before. An error from that close is cleared by the next line, so
    // a writer's result has to be taken from its own close call.
    close();
    error_.clear();
    archive_path_ = path;
    if (mode == write_mode) {
        partial_path_ = create_partial_file(path, error_);
        if (partial_path_.empty()) return false;
        handle_ = zipOpen64(partial_path_.c_str(), APPEND_STATUS_CREATE);
        if (!handle_) {
            // state_ is still closed here, so no later close would remove the partial file.
            DeleteFileIfExists(partial_path_);
            partial_path_.clear();
            return fail(path.string() + ": cannot be written");
        }
        write_failed_ = false;
        state_ = State::writing;
        return true;
    }

    // Remembered files are looked up by entry name alone. Kept from the previous archive, they
    // would be returned for entries of the same name in the new one.
    delete_temp_files();
    handle_ = unzOpen64(path.c_str());
    if (handle_) {
        state_ = State::reading;
        return true;
    }
    // minizip gives no handle for an archive without entries. It gets a state of its own, in which
    // no call may touch handle_.
    if (is_empty_archive(path)) {
        state_ = State::reading_empty;
        return true;
    }
    // The open has failed already; the checks from here on just find the most fitting reason.
    if (!PathExists(path)) return fail(path.string() + ": file not found");
    if (std::ifstream probe(path, std::ios::binary); !probe) return fail(path.string() + ": cannot be read");
    return fail(path.string() + ": not a zip archive, or truncated (no valid central directory)");
}

// For a written archive the order matters: complete it, sync it, then rename it over the target. A
// failure at any step deletes the partial file and leaves the old target as it was. Closing a
// reader, or an object that is not open, returns true.
bool GKT_ZipArchive::close() {
    bool ok = true;
    if (state_ == State::reading) {
        unzClose(handle_);
    } else if (state_ == State::writing) {
        // zipClose runs even after a failed add, because it also releases the handle. The message
        // of the earlier failure is then kept.
        if (zipClose(handle_, nullptr) != ZIP_OK && !write_failed_) {
            write_failed_ = true;
            error_ = archive_path_.string() + ": the archive could not be completed";
        }
        std::error_code ec;
        if (!write_failed_ && !sync_file(partial_path_)) {
            write_failed_ = true;
            error_ = archive_path_.string() + ": the archive could not be written to disk";
        }
        if (!write_failed_) {
            // The partial file lies in the target's folder, so the rename stays on one file system
            // and replaces an existing target in one step.
            fs::rename(partial_path_, archive_path_, ec);
            if (ec) {
                write_failed_ = true;
                error_ = archive_path_.string() + ": cannot be replaced: " + ec.message();
            }
        }
        if (write_failed_) {
            DeleteFileIfExists(partial_path_);
            ok = false;
        }
        partial_path_.clear();
    }
    handle_ = nullptr;
    state_ = State::closed;
    entry_names_.clear();
    names_listed_ = false;
    return ok;
}

// Lists the names in archive order and caches them until close. An archive without entries also
// gives false, but sets no error. With refuse_duplicates, names differing only in ASCII case count
// as the same, as they do when entries are looked up.
bool GKT_ZipArchive::list_entries(std::vector<std::string>& names, bool refuse_duplicates) {
    auto broken = [&](const std::string& why) {
        // The cache is dropped too, so that the next call reads the directory again instead of
        // passing on a refused or partial list.
        entry_names_.clear();
        names_listed_ = false;
        names.clear();
        return fail(archive_path_.string() + ": " + why);
    };
    auto refuse = [&](const std::string& name) {
        plat::message_box("Error: zip file contains multiple files with the same name:\n" + name, std::string(),
                          plat::MB_OK);
        // name may refer into entry_names_, which broken clears; the message is built from it
        // before that happens.
        return broken("two entries are named " + in_quotes(name));
    };
    if (names_listed_) {
        // Names listed without the check are checked now rather than passed on.
        if (refuse_duplicates) {
            std::unordered_set<std::string> seen;
            for (const std::string& name : entry_names_)
                if (!seen.insert(lower_ascii(name)).second) return refuse(name);
        }
        names = entry_names_;
        return !names.empty();
    }
    names.clear();
    entry_names_.clear();
    if (state_ == State::reading_empty) {
        names_listed_ = true;
        return false;
    }
    if (state_ != State::reading) return fail("no archive is open for reading");
    unz_global_info64 global {};
    if (unzGetGlobalInfo64(handle_, &global) != UNZ_OK) return broken("the entry directory cannot be read");
    std::unordered_set<std::string> seen;
    unz_file_info64 info {};
    std::string name;
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        // minizip walks the directory with a cursor in the handle. Starting at the first entry
        // makes the listing independent of earlier calls.
        const int err = i == 0 ? unzGoToFirstFile(handle_) : unzGoToNextFile(handle_);
        if (err != UNZ_OK || !current_entry(handle_, info, name))
            return broken(plat::format_c("entry %llu of %llu cannot be read", static_cast<unsigned long long>(i + 1),
                                         static_cast<unsigned long long>(global.number_entry)));
        if (refuse_duplicates && !seen.insert(lower_ascii(name)).second) return refuse(name);
        entry_names_.push_back(name);
    }
    // Set after the last entry has been read, so an incomplete list is never taken for the cache.
    names_listed_ = true;
    names = entry_names_;
    return !names.empty();
}

bool GKT_ZipArchive::find_extracted(const std::string& entry_name, fs::path& path) const {
    for (const TempFile& file : temp_files_) {
        // Paths made by make_temp_path carry no entry.
        if (file.entry_name.empty() || !equal_ignoring_ascii_case(file.entry_name, entry_name)) continue;
        path = file.path;
        return true;
    }
    return false;
}

// Remembered files are served first, even when the archive is closed by now. Otherwise all entries
// matching the name are tried in turn until one can be extracted, and the last failure is reported
// if none can. With remember false the file is not recorded: deleting it is up to the caller, and
// a repeated call extracts again.
bool GKT_ZipArchive::extract_entry(const std::string& entry_name, fs::path& path, bool remember) {
    path.clear();
    if (find_extracted(entry_name, path)) return true;
    if (state_ == State::reading_empty) return fail(archive_path_.string() + ": no entry " + in_quotes(entry_name));
    if (state_ != State::reading) return fail("no archive is open for reading");

    bool found = false;
    std::string failure;
    fs::path target;
    unz_file_info64 info {};
    std::string name;
    int err = unzGoToFirstFile(handle_);
    for (; err == UNZ_OK; err = unzGoToNextFile(handle_)) {
        if (!current_entry(handle_, info, name)) {
            // Makes the check after the loop report a broken directory rather than a missing
            // entry.
            err = UNZ_BADZIPFILE;
            break;
        }
        if (!equal_ignoring_ascii_case(name, entry_name)) continue;
        found = true;
        if (const std::string reason = unsafe_entry_reason(name); !reason.empty()) {
            failure = archive_path_.string() + ": entry " + in_quotes(name) + " refused: " + reason;
            // A refused entry does not end the search; a later one of the same name may still be
            // acceptable.
            continue;
        }
        if (extract_current(name, target)) {
            path = target;
            if (remember) temp_files_.push_back({entry_name, target});
            // An earlier entry of the same name may have failed and left its message.
            error_.clear();
            return true;
        }
        failure = error_;
    }
    if (!found && err != UNZ_END_OF_LIST_OF_FILE)
        return fail(archive_path_.string() + ": the entry directory cannot be read");
    if (!found) return fail(archive_path_.string() + ": no entry " + in_quotes(entry_name));
    return fail(failure);
}

// Gives the checksum recorded in the directory for the first match, without reading or checking
// the entry's data.
bool GKT_ZipArchive::entry_crc32(const std::string& entry_name, std::uint32_t& crc) {
    if (state_ != State::reading) return fail("no archive is open for reading");
    unz_file_info64 info {};
    std::string name;
    for (int err = unzGoToFirstFile(handle_); err == UNZ_OK; err = unzGoToNextFile(handle_)) {
        if (!current_entry(handle_, info, name)) return fail(archive_path_.string() + ": the entry directory cannot be read");
        if (!equal_ignoring_ascii_case(name, entry_name)) continue;
        crc = static_cast<std::uint32_t>(info.crc);
        return true;
    }
    return fail(archive_path_.string() + ": no entry " + in_quotes(entry_name));
}

// Works on the entry the handle's cursor stands on, so the caller has to position it first.
// entry_name supplies just the extension and the text of messages. On success target is a complete
// file whose size and checksum were checked; on failure it is empty and the file is deleted.
bool GKT_ZipArchive::extract_current(const std::string& entry_name, fs::path& target) {
    unz_file_info64 info {};
    std::string name;
    if (!current_entry(handle_, info, name)) return fail(archive_path_.string() + ": the entry directory cannot be read");
    const std::string where = archive_path_.string() + ": entry " + in_quotes(entry_name);
    // Bit 0 of the flags marks an encrypted entry. Entries are opened without a password here, so
    // its data could not be decoded.
    if (info.flag & 1) return fail(where + " is encrypted");

    const std::string extension = GetFileExtension(entry_name);
    const fs::path base = MakeUniqueTempFileName(temp_folder_, {extension});
    if (base.empty()) return fail(where + ": no temporary file can be made in " + temp_folder_.string());
    target = base;
    target += "." + extension;

    auto failed = [&](const std::string& why) {
        DeleteFileIfExists(target);
        target.clear();
        return fail(where + ": " + why);
    };
    if (unzOpenCurrentFile(handle_) != UNZ_OK) return failed("cannot be read (unknown compression or damaged header)");
    // There is no O_CREAT, so the file must already exist under this name, and O_NOFOLLOW refuses
    // a symbolic link in its place.
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        unzCloseCurrentFile(handle_);
        return failed(std::string("cannot write the temporary file: ") + std::strerror(errno));
    }
    std::unique_ptr<char[]> buffer(new char[chunk_size]);
    std::uint64_t total = 0;
    std::string why;
    for (;;) {
        // Returns the number of bytes read, 0 at the end of the entry and a negative value on an
        // error.
        const int n = unzReadCurrentFile(handle_, buffer.get(), static_cast<unsigned>(chunk_size));
        if (n == 0) break;
        if (n < 0) {
            why = "the compressed data is damaged or truncated";
            break;
        }
        if (!write_all(fd, buffer.get(), static_cast<std::size_t>(n))) {
            why = std::string("cannot write the temporary file: ") + std::strerror(errno);
            break;
        }
        total += static_cast<std::uint64_t>(n);
    }
    // minizip reports a checksum mismatch here, not while reading. The tests below keep the first
    // reason found, so a failed read or write is not renamed to a checksum error.
    const int closed = unzCloseCurrentFile(handle_);
    // Closing can bring up a write error that write did not report. The call stands first in the
    // condition so that the descriptor is closed in any case.
    if (::close(fd) != 0 && why.empty()) why = std::string("cannot write the temporary file: ") + std::strerror(errno);
    if (why.empty() && closed == UNZ_CRCERROR) why = "the data does not match its checksum (damaged)";
    // The reader stops quietly when the data ends early; only the size tells.
    if (why.empty() && (closed != UNZ_OK || total != info.uncompressed_size))
        why = "the compressed data is damaged or truncated";
    if (!why.empty()) return failed(why);
    return true;
}

// Tries the entries with this extension in archive order and stops at the first that can be
// extracted. Duplicate names are not refused here. If all fail, the last reason is reported.
bool GKT_ZipArchive::extract_by_extension(const std::string& extension, fs::path& path, bool remember) {
    path.clear();
    std::vector<std::string> names;
    if (!list_entries(names, false)) {
        // Covers an archive without entries, for which list_entries sets no message.
        if (error_.empty()) error_ = archive_path_.string() + ": no entry with the extension " + in_quotes(extension);
        return false;
    }
    std::string failure;
    for (const std::string& name : names) {
        if (!HasFileExtension(name, extension)) continue;
        if (extract_entry(name, path, remember)) return true;
        failure = error_;
    }
    if (failure.empty()) failure = archive_path_.string() + ": no entry with the extension " + in_quotes(extension);
    return fail(failure);
}

fs::path GKT_ZipArchive::make_temp_path(const std::string& extension) {
    const fs::path base = MakeUniqueTempFileName(temp_folder_, {extension});
    if (base.empty()) {
        fail("no temporary file can be made in " + temp_folder_.string());
        return {};
    }
    // The extension is changed on the file name alone: points in the folder's path
    // must not count.
    fs::path path = base.parent_path() / ChangeFileExtension(base.filename().string(), extension);
    // Recorded for deletion along with the extracted files, so the path must not be relied on
    // after the next open for reading.
    temp_files_.push_back({std::string(), path});
    return path;
}

// Once the archive is open for writing, any failure sets write_failed_. Later files can still be
// added, but close will then discard the whole archive.
bool GKT_ZipArchive::add_file(const fs::path& source, const std::string& entry_name) {
    if (state_ != State::writing) return fail("no archive is open for writing");
    const std::string where = archive_path_.string() + ": adding " + in_quotes(entry_name);
    std::FILE* in = std::fopen(source.c_str(), "rb");
    if (!in) {
        // An archive without this entry is incomplete: it must not replace its target.
        write_failed_ = true;
        return fail(where + ": cannot read " + source.string() + ": " + std::strerror(errno));
    }
    std::error_code ec;
    const auto size = fs::file_size(source, ec);
    zip_fileinfo info {};
    info.tmz_date = zip_time_of(source);
    info.external_fa = kUnixRegularFile << 16;
    // The choice has to be made before the data is written: sizes from 0xffffffff bytes up do not
    // fit the 32-bit fields of an ordinary entry.
    const int zip64 = (!ec && size >= 0xffffffffu) ? 1 : 0;
    // Bit 11 marks a UTF-8 name, so that other tools show non-ASCII names right.
    const unsigned long flags = has_non_ascii(entry_name) ? 0x800u : 0u;
    if (zipOpenNewFileInZip4_64(handle_, entry_name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                kMadeOnUnix, flags, zip64) != ZIP_OK) {
        std::fclose(in);
        write_failed_ = true;
        return fail(where + ": the archive cannot be written");
    }
    std::unique_ptr<char[]> buffer(new char[chunk_size]);
    std::string why;
    for (;;) {
        const std::size_t n = std::fread(buffer.get(), 1, chunk_size, in);
        if (n > 0 && zipWriteInFileInZip(handle_, buffer.get(), static_cast<unsigned>(n)) != ZIP_OK) {
            why = "the archive cannot be written";
            break;
        }
        // A short read means the end or an error, and ferror tells which. A file of exactly 65536
        // bytes takes a second read that returns 0; an empty file gives an entry without data.
        if (n < chunk_size) {
            if (std::ferror(in)) why = "cannot read " + source.string();
            break;
        }
    }
    std::fclose(in);
    // Runs after a failed copy as well, so that the entry is closed before close calls zipClose.
    if (zipCloseFileInZip(handle_) != ZIP_OK && why.empty()) why = "the archive cannot be written";
    if (!why.empty()) {
        // The archive now holds a damaged entry: it must not replace its target.
        write_failed_ = true;
        return fail(where + ": " + why);
    }
    return true;
}

// Forgetting the records along with the files makes a later request extract the entry afresh
// instead of returning a path that is gone.
void GKT_ZipArchive::delete_temp_files() {
    for (const TempFile& file : temp_files_) DeleteFileIfExists(file.path);
    temp_files_.clear();
}
