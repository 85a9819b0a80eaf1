#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Time-based names for the files of undo snapshots and extracted archive entries.
// A name is the folder and nine digits HHMMSSmmm of the UTC time; it is reserved
// by creating each of its files exclusively, so no name is handed out twice, even
// to another instance of the program sharing the folder.

// The per-user temporary folder: <state home>/Orvexa/<product title>/temp.
std::filesystem::path DefaultTempFolder();

// Makes the folder (mode 0700) when it is missing and answers it; empty, with the
// reason in error, when it cannot be made or is not private to this user. Never
// falls back to a shared folder.
std::filesystem::path GetUndoTempFolder(const std::filesystem::path& folder = DefaultTempFolder(),
                                        std::string* error = nullptr);

// The clock reading a name starts from. Hours are not limited to 23: probing
// past the end of a day gives hour 24.
struct TempNameTime {
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    unsigned millisecond = 0;
};

TempNameTime CurrentTempNameTime();  // UTC
TempNameTime NextMillisecond(TempNameTime time);
// "%02u%02u%02u%03u"
std::string FormatTempName(const TempNameTime& time);

// Creates the file only if no file of that name exists. False when it exists or
// cannot be created.
bool TryCreateNewFile(const std::filesystem::path& path);

// The first name, from the current UTC time on and one millisecond further per
// attempt, for which every file name + "." + extension could be created (they stay
// as empty placeholders). Returns the name without extension; empty when the
// folder cannot be made or a file cannot be created for another reason than that
// it exists. An extension must not contain a separator (then the result is empty).
std::filesystem::path MakeUniqueTempFileName(const std::filesystem::path& folder,
                                             const std::vector<std::string>& extensions);
std::filesystem::path MakeUniqueTempFileName(const std::filesystem::path& folder,
                                             const std::vector<std::string>& extensions,
                                             TempNameTime start);
