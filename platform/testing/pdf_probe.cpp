#include "platform/testing/pdf_probe.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

extern char** environ;

namespace plat::fake {

ToolResult run_tool(const std::vector<std::string>& argv) {
    ToolResult result;
    if (argv.empty()) return result;
    int fds[2];
    if (::pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, std::size_t(n));
    }
    ::close(fds[0]);
    if (spawned != 0) return result;
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

std::vector<std::string> pdf_page_texts(const std::filesystem::path& pdf) {
    const ToolResult r = run_tool({"pdftotext", "-enc", "UTF-8", pdf.string(), "-"});
    std::vector<std::string> pages;
    if (r.status != 0) return pages;
    std::string page;
    for (char c : r.out) {
        if (c == '\f') {
            pages.push_back(page);
            page.clear();
        } else {
            page += c;
        }
    }
    if (!page.empty() && page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
    return pages;
}

namespace {

std::string info_value(const std::string& out, const std::string& key) {
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return line.substr(key.size());
    return {};
}

}  // namespace

int pdf_page_count(const std::filesystem::path& pdf) {
    const ToolResult r = run_tool({"pdfinfo", pdf.string()});
    if (r.status != 0) return -1;
    const std::string v = info_value(r.out, "Pages:");
    return v.empty() ? -1 : std::atoi(v.c_str());
}

Size pdf_page_size(const std::filesystem::path& pdf, int page) {
    const std::string p = std::to_string(page);
    const ToolResult r = run_tool({"pdfinfo", "-f", p, "-l", p, pdf.string()});
    if (r.status != 0) return {};
    // "Page    1 size: 595.276 x 841.89 pts (A4)"
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Page", 0) != 0 || line.find(" size:") == std::string::npos) continue;
        std::istringstream fields(line.substr(line.find(" size:") + 6));
        double w = 0, h = 0;
        std::string x;
        fields.imbue(std::locale::classic());
        if (fields >> w >> x >> h) return {int(std::lround(w)), int(std::lround(h))};
    }
    return {};
}

std::optional<Image> pdf_page_image(const std::filesystem::path& pdf, int page, int dpi,
                                    const std::filesystem::path& work_folder) {
    const std::string p = std::to_string(page);
    const std::filesystem::path prefix = work_folder / ("page-" + p);
    const ToolResult r = run_tool({"pdftoppm", "-png", "-r", std::to_string(dpi), "-f", p, "-l", p, "-singlefile",
                                   "-aa", "no", "-aaVector", "no", pdf.string(), prefix.string()});
    if (r.status != 0) return std::nullopt;
    std::filesystem::path png = prefix;
    png += ".png";
    std::optional<Image> image = Image::read_png(png);
    std::error_code ec;
    std::filesystem::remove(png, ec);
    return image;
}

namespace {

double attribute(const std::string& tag, const std::string& name) {
    const std::size_t at = tag.find(name + "=\"");
    if (at == std::string::npos) return 0;
    std::istringstream in(tag.substr(at + name.size() + 2));
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    return v;
}

std::string unescaped(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const std::size_t end = s.find(';', i);
        if (end == std::string::npos) {
            out += s[i];
            continue;
        }
        const std::string entity = s.substr(i + 1, end - i - 1);
        out += entity == "amp" ? "&" : entity == "lt" ? "<" : entity == "gt" ? ">" : entity == "quot" ? "\"" : "'";
        i = end;
    }
    return out;
}

}  // namespace

std::vector<std::vector<PdfWord>> pdf_page_words(const std::filesystem::path& pdf) {
    const ToolResult r = run_tool({"pdftotext", "-enc", "UTF-8", "-bbox", pdf.string(), "-"});
    std::vector<std::vector<PdfWord>> pages;
    if (r.status != 0) return pages;
    std::size_t at = 0;
    while ((at = r.out.find('<', at)) != std::string::npos) {
        const std::size_t close = r.out.find('>', at);
        if (close == std::string::npos) break;
        const std::string tag = r.out.substr(at, close - at + 1);
        if (tag.rfind("<page ", 0) == 0) {
            pages.emplace_back();
        } else if (tag.rfind("<word ", 0) == 0 && !pages.empty()) {
            const std::size_t end = r.out.find("</word>", close);
            if (end == std::string::npos) break;
            pages.back().push_back({unescaped(r.out.substr(close + 1, end - close - 1)), attribute(tag, "xMin"),
                                    attribute(tag, "yMin"), attribute(tag, "xMax"), attribute(tag, "yMax")});
        }
        at = close + 1;
    }
    return pages;
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

}  // namespace plat::fake
