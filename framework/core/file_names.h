#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Path texts taken apart as the system's file dialogs and stores expect. The
// extension is the text after the last point anywhere in the path, so
// "C:\data.old\model" has the extension "old\model". Both "/" and "\" count as
// separators where a file name is cut off.

std::string GetFileExtension(const std::string& path);
// Case-insensitive comparison of the extension (without point).
bool HasFileExtension(const std::string& path, const std::string& extension);
// The path up to, not including, its last point; the whole path when it has none.
std::string RemoveFileExtension(const std::string& path);
// a.fea, a and a. with "fez" all give a.fez; the empty path stays empty.
std::string ChangeFileExtension(const std::string& path, const std::string& extension);
// The text after the last separator; the whole path when it has none.
std::string GetFileNameFromPath(const std::string& path);
// "s01" gives "s": one non-digit followed only by digits; otherwise empty.
std::string LeadingLetterOfCode(const std::string& text);

// The file system reports a status for the path (file or folder).
bool PathExists(const std::filesystem::path& path);
void DeleteFileIfExists(const std::filesystem::path& path);
// The file at the path, else the one beside it whose name differs only in
// ASCII case (companion files made on other systems); empty when neither.
std::filesystem::path FindCompanionFile(const std::filesystem::path& file);

// Appends every file below folder (recursively) whose extension matches, sorted
// by path so the result does not depend on the file system's order.
void FindFilesByExtension(const std::filesystem::path& folder, const std::string& extension,
                          std::vector<std::filesystem::path>& files);

// The first line without its line end (LF or CR LF). False when the file cannot
// be opened or is empty.
bool ReadFirstLine(const std::filesystem::path& path, std::string& line);

// CRC-32 (zlib's) of the file's bytes; 0 for a missing or unreadable file.
std::uint32_t FileCrc32(const std::filesystem::path& path);
