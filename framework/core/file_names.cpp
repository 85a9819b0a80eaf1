#include "framework/core/file_names.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>

#include <zlib.h>

#include "framework/core/text_utils.h"
#include "plat/text.h"

namespace fs = std::filesystem;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the UTF-8 sequence that starts with lead; 1 for a stray byte.
std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string GetFileExtension(const std::string& path) {
    const std::size_t point = path.rfind('.');
    return point == std::string::npos ? std::string() : path.substr(point + 1);
}

bool HasFileExtension(const std::string& path, const std::string& extension) {
    return equal_ignoring_ascii_case(GetFileExtension(path), extension);
}

std::string RemoveFileExtension(const std::string& path) {
    const std::size_t point = path.rfind('.');
    return point == std::string::npos ? path : path.substr(0, point);
}

std::string ChangeFileExtension(const std::string& path, const std::string& extension) {
    // Only the empty path is left alone: a one-letter name is still a name, and
    // handing it back unchanged would have the caller write over the original.
    if (path.empty()) return path;
    if (path.back() == '.') return path + extension;
    const std::size_t point = path.rfind('.');
    if (point == std::string::npos) return path + "." + extension;
    return path.substr(0, point + 1) + extension;
}

std::string GetFileNameFromPath(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string LeadingLetterOfCode(const std::string& text) {
    if (text.empty() || is_digit(text[0])) return std::string();
    const std::size_t lead = std::min(utf8_length(static_cast<unsigned char>(text[0])), text.size());
    if (!std::all_of(text.begin() + static_cast<std::ptrdiff_t>(lead), text.end(), is_digit)) return std::string();
    return text.substr(0, lead);
}

bool PathExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::status(path, ec));
}

void DeleteFileIfExists(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A folder of that name is not the file asked for: leave it.
    if (!fs::exists(status) || fs::is_directory(status)) return;
    fs::remove(path, ec);
}

void FindFilesByExtension(const fs::path& folder, const std::string& extension, std::vector<fs::path>& files) {
    std::vector<fs::path> found;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    const fs::recursive_directory_iterator end;
    while (!ec && it != end) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && HasFileExtension(it->path().filename().string(), extension))
            found.push_back(it->path());
        it.increment(ec);
    }
    // Directory order differs between file systems; callers show and process the list in order.
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
}

bool ReadFirstLine(const fs::path& path, std::string& line) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text;
    if (!std::getline(in, text)) return false;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    assign_utf8_or_cp1252(line, text);
    return true;
}

std::uint32_t FileCrc32(const fs::path& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return 0;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[1 << 16]);
    uLong crc = crc32(0L, Z_NULL, 0);
    std::size_t n;
    while ((n = std::fread(buffer.get(), 1, 1 << 16, file.get())) > 0) crc = crc32(crc, buffer.get(), static_cast<uInt>(n));
    if (std::ferror(file.get())) return 0;
    return static_cast<std::uint32_t>(crc);
}

std::filesystem::path FindCompanionFile(const std::filesystem::path& file) {
    if (PathExists(file)) return file;
    std::error_code ec;
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const std::string name = file.filename().string();
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (plat::equal_ignoring_ascii_case(it->path().filename().string(), name)) return it->path();
    return {};
}
