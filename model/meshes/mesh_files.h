#pragma once

#include <filesystem>
#include <string>

// The token files that keep a snapshot's meshes beside its project file:
// the analysis mesh (".bin"), the current material mesh (".mmm") and the
// material mesh from before the running boundary edit (".bmm", which also
// says whether there is one).

// The project file's path less its last four characters when they are a
// point and three characters; the path itself otherwise.
std::filesystem::path MeshFilesBase(const std::filesystem::path& project_file);
std::filesystem::path AnalysisMeshFile(const std::filesystem::path& base);
std::filesystem::path MaterialMeshFile(const std::filesystem::path& base);
std::filesystem::path BeforeEditMeshFile(const std::filesystem::path& base);

// Appends the "mesh exists" section with its flag to a ".bmm" file written
// before. False, nothing written, when the file cannot be opened to append
// (there is none when no before-edit mesh was saved) or the write failed;
// error, when given, then says why.
bool WriteMeshExists(const std::filesystem::path& file, bool exists, std::string* error = nullptr);
// The flag of that section: false when the file cannot be read, has no such
// section or its flag is 0.
bool ReadMeshExists(const std::filesystem::path& file);
