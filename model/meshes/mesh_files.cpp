/*
 * Builds the names of a snapshot's mesh files from a project path by swapping suffixes, and keeps
 * a one-byte flag in a named section of a token file. MeshFilesBase strips the extension once, and
 * its result is the base the three name functions expect. The flag is appended after what the file
 * already holds and found again by seeking its section, so it does not depend on what was written
 * before it.
 */
#include "model/meshes/mesh_files.h"

#include "framework/core/token_file.h"

namespace {

constexpr const char* kMeshExistsSection = "mesh exists";

std::filesystem::path WithSuffix(const std::filesystem::path& base, const char* suffix) {
    return std::filesystem::path(base.string() + suffix);
}

}  // namespace

std::filesystem::path MeshFilesBase(const std::filesystem::path& project_file) {
    const std::string text = project_file.string();
    // "model.abc" has its point at index 5 of 9 and gives "model"; "a.json" has 'j' at index 2 and
    // stays whole.
    if (text.size() >= 4 && text[text.size() - 4] == '.') return std::filesystem::path(text.substr(0, text.size() - 4));
    return project_file;
}

std::filesystem::path AnalysisMeshFile(const std::filesystem::path& base) { return WithSuffix(base, ".bin"); }

std::filesystem::path MaterialMeshFile(const std::filesystem::path& base) { return WithSuffix(base, ".mmm"); }

std::filesystem::path BeforeEditMeshFile(const std::filesystem::path& base) { return WithSuffix(base, ".bmm"); }

bool WriteMeshExists(const std::filesystem::path& file, bool exists, std::string* error) {
    CTokenFile out;
    if (!out.open(file, CTokenFile::mode_append, error)) return false;
    out.begin_section(kMeshExistsSection);
    out.write_byte(char(exists ? 1 : 0));
    return out.close(error);
}

bool ReadMeshExists(const std::filesystem::path& file) {
    CTokenFile in;
    if (!in.open(file, CTokenFile::mode_read)) return false;
    char flag = 0;
    return in.seek_section(kMeshExistsSection, false) && in.read_byte(flag) && flag == 1;
}
