#include "wx_assertions.h"

#include <wx/wx.h>

#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace plat::wx {
namespace {

std::atomic<int> failed{0};

std::mutex& first_mutex() {
    static std::mutex m;
    return m;
}
std::string& first_text() {
    static std::string text;
    return text;
}

void remember(const std::string& text) {
    ++failed;
    const std::lock_guard lock(first_mutex());
    if (first_text().empty()) first_text() = text;
}

void log_assertion(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    const std::string text = std::string("wx assertion failed: ") + file.utf8_str().data() + ":" +
                             std::to_string(line) + " " + func.utf8_str().data() + ": " + cond.utf8_str().data() +
                             " " + msg.utf8_str().data();
    std::fprintf(stderr, "%s\n", text.c_str());
    remember(text);
}

// GLib's log writer: every message of every domain reaches it, through the
// old calls (g_log, g_return_if_fail) and the structured ones (GTK's
// g_critical, which no g_log handler sees). A process has one writer: wx
// sets none unless a program allows it (GTKAllowDiagnosticsControl), which
// ours do not. GLib's calls are looked up in the running toolkit, which wx
// does not wrap.
struct LogField {
    const char* key;
    const void* value;
    long length;  // -1: nul-terminated
};
using LogWriter = int (*)(int level, const LogField* fields, std::size_t count, void* data);
using SetLogWriter = void (*)(LogWriter writer, void* data, void (*free_data)(void*));
constexpr int kCritical = 1 << 3;  // G_LOG_LEVEL_CRITICAL

LogWriter glib_writer = nullptr;

std::string field_text(const LogField* fields, std::size_t count, const char* key) {
    for (std::size_t i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, key) != 0 || !fields[i].value) continue;
        const auto* text = static_cast<const char*>(fields[i].value);
        return fields[i].length < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(fields[i].length));
    }
    return {};
}

// Prints as GLib does, and counts the criticals.
int watch_log(int level, const LogField* fields, std::size_t count, void* data) {
    if (level & kCritical) {
        const std::string domain = field_text(fields, count, "GLIB_DOMAIN");
        remember((domain.empty() ? "" : domain + "-") + "CRITICAL: " + field_text(fields, count, "MESSAGE"));
    }
    return glib_writer(level, fields, count, data);
}

}  // namespace

void watch_toolkit_assertions() {
    static std::once_flag once;
    std::call_once(once, [] {
        wxSetAssertHandler(log_assertion);
        const auto set_writer = reinterpret_cast<SetLogWriter>(::dlsym(RTLD_DEFAULT, "g_log_set_writer_func"));
        glib_writer = reinterpret_cast<LogWriter>(::dlsym(RTLD_DEFAULT, "g_log_writer_default"));
        if (set_writer && glib_writer) set_writer(watch_log, nullptr, nullptr);
    });
}

int toolkit_assertions() { return failed.load(); }

int report_toolkit_assertions() {
    const int count = toolkit_assertions();
    if (count > 0) {
        const std::lock_guard lock(first_mutex());
        std::fprintf(stderr, "%d toolkit assertion%s failed, the first: %s\n", count, count == 1 ? "" : "s",
                     first_text().c_str());
    }
    return count;
}

}  // namespace plat::wx
