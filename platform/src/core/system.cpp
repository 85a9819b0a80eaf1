/*
 * Gives a Linux program its process-level services: per-user instance locks, a command channel
 * between instances, child processes, memory and processor limits, and file type registration with
 * the desktop. A server calls listen and then serve, which accepts connections and passes each
 * command to the handler. send_execute is the other end: it connects, sends the text, shuts its
 * writing side and waits for a "1". Locks and sockets share one folder, with names made by
 * safe_name, so both sides must be given the same tag and folder. The process starter and the
 * memory probe are process-wide replacements, each behind its own mutex and copied out before it
 * is called.
 */
#include "plat/system.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "plat/folders.h"

// Handed to the spawn calls, so a child inherits the environment as it is at that moment.
extern char** environ;

namespace plat {
namespace fs = std::filesystem;
namespace {

using Clock = std::chrono::steady_clock;

// The error number is a parameter, so a caller can save errno before cleanup calls overwrite it.
std::string errno_text(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// Callers may pass null when they don't want the reason; the text is then dropped.
void set_error(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// A file name for any text: bytes outside A-Z a-z 0-9 . _ - as %XX, and a
// leading dot too, so that the name is never hidden or "..".
std::string safe_name(std::string_view name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // "%" is not a plain character itself and becomes "%25", so two different names can't end up
    // as the same file. For example ".a/b" gives "%2Ea%2Fb": the dot is escaped because it comes
    // first, the slash wherever it stands.
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // The ranges are spelled out instead of using isalnum, so the locale can't change a file
        // name and make two processes miss each other.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || (c == '.' && i > 0);
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// Asks the kernel who is at the other end of a Unix socket. The peer doesn't supply this answer
// itself, so both connect_to and serve_one can base their user check on it.
bool peer_uid(int fd, uid_t& uid) {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) return false;
    uid = cred.uid;
    return true;
}

bool socket_address(const fs::path& path, sockaddr_un& address) {
    const std::string& text = path.native();
    // The array must also hold the closing zero, so a path as long as sun_path is already refused.
    // Cutting it instead would bind or reach a different name.
    if (text.empty() || text.size() >= sizeof address.sun_path) return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// Never negative, because poll takes a negative timeout as "wait forever". Less than one
// millisecond left rounds down to 0, which makes poll look once and return.
int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads until the peer shuts its side, the deadline passes or limit bytes
// came; bytes beyond keep are read and dropped.
std::string read_until_eof(int fd, std::size_t keep, std::size_t limit, Clock::time_point deadline) {
    std::string text;
    std::size_t total = 0;
    char buffer[1024];
    while (total < limit) {
        pollfd p{fd, POLLIN, 0};
        // The time left is worked out anew on each round, so neither signals nor a peer that sends
        // byte by byte can stretch the deadline.
        const int ready = ::poll(&p, 1, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR) continue;
        // A timeout and a poll error end the loop just as end of input does: the caller gets what
        // was kept so far.
        if (ready <= 0) break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Counts dropped bytes too. The limit is checked before a read, so the total may pass it
        // by less than one buffer, while the kept text stays within keep.
        total += static_cast<std::size_t>(n);
        if (text.size() < keep) text.append(buffer, std::min(static_cast<std::size_t>(n), keep - text.size()));
    }
    return text;
}

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a vanished peer into an
// error return; without it SIGPIPE would by default end the whole process.
bool send_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The text cut to at most max bytes, never inside a UTF-8 sequence.
std::string cut_utf8(std::string_view text, std::size_t max) {
    if (text.size() <= max) return std::string(text);
    // text[end] is the first byte to be dropped. If it is a continuation byte (10xxxxxx), the cut
    // would split a character, so end moves back to the lead byte. For the bytes 61 C3 A9 and max
    // 2, text[2] is A9, end becomes 1 and "a" is returned.
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

// A connection to the tag's socket whose server runs as this user; -1 otherwise.
int connect_to(const std::string& tag, const fs::path& folder) {
    sockaddr_un address{};
    if (!socket_address(folder / (safe_name(tag) + ".sock"), address)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    uid_t uid = 0;
    // The owner of the server is checked before a byte is sent, so a command doesn't go to a
    // socket that another user serves.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !peer_uid(fd, uid) ||
        uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A static inside a function is built on first use, so the starter can be set even while other
// globals are still being initialized.
std::mutex& starter_mutex() {
    static std::mutex m;
    return m;
}

// Empty until set_process_starter fills it; start_process then falls back to spawn_process. Touch
// it only with starter_mutex held.
ProcessStarter& installed_starter() {
    static ProcessStarter starter;
    return starter;
}

// The id becomes the stem of an .xml and a .desktop file, so a slash, which would lead to another
// folder, and a leading dot are refused.
bool valid_file_id(std::string_view id) {
    if (id.empty() || id.front() == '.') return false;
    for (const char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

// Lower-case letters before the first slash, a small set of characters after it. "text/x-log"
// passes; "a/b/c" fails at the second slash. Quotes, "<" and ";" can't pass, which is why
// register_file_types may put the type unescaped into an XML attribute and a ";" list.
bool valid_mime_type(std::string_view type) {
    const std::size_t slash = type.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == type.size()) return false;
    for (std::size_t i = 0; i < type.size(); ++i) {
        const auto c = static_cast<unsigned char>(type[i]);
        if (i == slash) continue;
        const bool ok =
            i < slash ? (c >= 'a' && c <= 'z') : (std::isalnum(c) || c == '.' || c == '+' || c == '_' || c == '-');
        if (!ok) return false;
    }
    return true;
}

// The extension comes without its dot: "txt" passes, ".txt" and "tar.gz" don't. Glob characters
// such as "*" and "[" are refused as well, since the text goes straight into a glob pattern.
bool valid_extension(std::string_view ext) {
    if (ext.empty()) return false;
    for (const char c : ext)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '+' && c != '-') return false;
    return true;
}

// The cast matters where char is signed: bytes of a UTF-8 sequence would be negative there and
// count as control characters.
bool has_control(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// One pass over the input, so the "&" of an inserted entity isn't escaped again: "a<b&c" becomes
// "a&lt;b&amp;c".
std::string xml_escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

// A value of a desktop file's string key.
std::string desktop_escaped(std::string_view text) {
    std::string out;
    // A space needs its escape only at the start, where a reader would skip it as padding after
    // the "="; spaces further in stand as they are.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == ' ' && i == 0)
            out += "\\s";
        else
            out += c;
    }
    return out;
}

// The program as the first argument of an Exec key: quoted, with the
// quoting rule's escapes, "%" doubled, then the string rule's backslashes.
std::string exec_argument(std::string_view program) {
    // First layer: quoting. A backslash becomes two here and four after the loop below; "$"
    // becomes "\$" and then "\\$". "%" is doubled so that it isn't read as a field code such as
    // %f.
    std::string quoted = "\"";
    for (const char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    // Second layer: the finished argument is also the value of a string key, whose reader removes
    // one level of backslashes before the quoting is looked at. The two passes can't be swapped.
    for (const char c : quoted) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Writes text to path through a temporary file in the same folder, unless
// the file already holds exactly that text.
bool write_if_different(const fs::path& path, const std::string& text, bool& written, std::string& error) {
    // Cleared first, so that each early return leaves it false. True with written still false
    // means the file was already right, and register_file_types then skips the database update.
    written = false;
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in >= 0) {
        std::string existing;
        char buffer[4096];
        ssize_t n = 0;
        // Reading stops once more bytes came than text holds; the two already differ then, and a
        // huge file isn't loaded for nothing.
        while ((n = ::read(in, buffer, sizeof buffer)) > 0 && existing.size() <= text.size())
            existing.append(buffer, static_cast<std::size_t>(n));
        ::close(in);
        if (existing == text) return true;
    }
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
        error = path.parent_path().string() + ": " + ec.message();
        return false;
    }
    // The same folder means the same file system, so the rename below replaces the target in one
    // step and a reader sees either the old or the new content, not half of it.
    const std::string name = std::string(".").append(path.filename().string()).append(".XXXXXX");
    std::string temp = (path.parent_path() / name).string();
    // mkstemp writes the chosen name over the X's in place, so temp names the real file from here
    // on and serves for the rename and the unlink.
    const int out = ::mkstemp(temp.data());
    if (out < 0) {
        error = errno_text(path.string().c_str(), errno);
        return false;
    }
    bool ok = true;
    std::string_view rest = text;
    while (ok && !rest.empty()) {
        const ssize_t n = ::write(out, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing counts as failure; otherwise the loop might not end.
        ok = n > 0;
        if (ok) rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // mkstemp creates the file for its owner alone, so the mode is widened to let others read it.
    // The sync comes before the rename, so the name doesn't point to content that is not yet on
    // disk.
    ok = ok && ::fchmod(out, 0644) == 0 && ::fsync(out) == 0;
    // Saved because close may change errno before the message is built.
    const int saved = errno;
    // close stands first in the expression so that it runs even after an earlier failure.
    ok = ::close(out) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        error = errno_text(path.string().c_str(), ok ? errno : saved);
        ::unlink(temp.c_str());
        return false;
    }
    written = true;
    return true;
}

}  // namespace

fs::path instance_folder() {
    // An empty or relative XDG_RUNTIME_DIR is ignored, as it would make the folder depend on the
    // current directory and instances could miss each other.
    if (const char* v = std::getenv("XDG_RUNTIME_DIR"); v && *v == '/') return maker_folder(v);
    return runtime_home();
}

std::string user_name() {
    passwd pw{};
    passwd* found = nullptr;
    std::string buffer(16384, '\0');
    // found stays null when there is no such user although the call returns 0, so both are tested.
    // pw_name points into buffer; the returned string is a copy that outlives it.
    if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    for (const char* variable : {"USER", "LOGNAME"})
        if (const char* v = std::getenv(variable); v && *v) return v;
    return std::string();
}

// Counts the processors this process may run on, not those of the machine: bound to 2 of 16, it
// gives 2. The fallback may report 0 for "unknown", so the result is kept at 1 or more.
int usable_processor_count() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Looks line by line for the key at a line's start and returns bytes: "MemAvailable:   2048 kB"
// gives 2048 * 1024 = 2097152. No such line, or no digits after the key, gives no value instead of
// 0, which would read as memory used up.
std::optional<std::uint64_t> meminfo_available(std::string_view meminfo) {
    constexpr std::string_view key = "MemAvailable:";
    for (std::size_t at = 0; at < meminfo.size();) {
        std::size_t end = meminfo.find('\n', at);
        if (end == std::string_view::npos) end = meminfo.size();
        const std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        if (line.substr(0, key.size()) != key) continue;
        std::size_t i = key.size();
        while (i < line.size() && line[i] == ' ') ++i;
        std::uint64_t kib = 0;
        std::size_t digits = 0;
        // Sixteen digits are the most that can be taken: a number below 10^16 times 1024 still
        // fits in 64 bits.
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 16; ++i, ++digits)
            kib = kib * 10 + std::uint64_t(line[i] - '0');
        if (digits == 0) return std::nullopt;
        return kib * 1024;
    }
    return std::nullopt;
}

namespace {

// An unreadable file gives an empty string, which the parsers here take as "no value". The text is
// streamed to its end because files under /proc report a size of 0.
std::string file_text(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    return text.str();
}

// The first number of a file (the control group's "max" reads as none).
std::optional<std::uint64_t> file_number(const fs::path& path) {
    const std::string text = file_text(path);
    // The digit test comes first because strtoull turns "max" into 0, which would look like a
    // limit of no memory at all.
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    return std::strtoull(text.c_str(), nullptr, 10);
}

// The bytes of the process's address space and data segment, from
// /proc/self/status (VmSize, VmData).
std::uint64_t status_bytes(const std::string& status, std::string_view key) {
    // The colon is part of the search, so a longer key that begins alike doesn't match. strtoull
    // skips the blanks after it: "VmSize:  5000 kB" gives 5000 * 1024 = 5120000. A missing key
    // counts as 0 bytes used.
    const std::size_t at = status.find(std::string(key) + ":");
    if (at == std::string::npos) return 0;
    return std::strtoull(status.c_str() + at + key.size() + 1, nullptr, 10) * 1024;
}

}  // namespace

namespace {

std::mutex& memory_probe_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Empty means that the system is asked. Read or change it only with memory_probe_mutex held.
MemoryProbe& memory_probe() {
    static MemoryProbe probe;
    return probe;
}

std::optional<std::uint64_t> system_available_memory();

}  // namespace

// Returns the previous probe, so a caller can put it back later; an empty one brings back the
// system's own figures.
MemoryProbe set_memory_probe(MemoryProbe probe) {
    const std::lock_guard<std::mutex> lock(memory_probe_mutex());
    return std::exchange(memory_probe(), std::move(probe));
}

std::optional<std::uint64_t> available_memory() {
    MemoryProbe probe;
    {
        // Only the copy is made under the lock. The probe runs without it, so it may call
        // set_memory_probe itself without a deadlock, and a slow one doesn't block others. A probe
        // just replaced may therefore still finish a call.
        const std::lock_guard<std::mutex> lock(memory_probe_mutex());
        probe = memory_probe();
    }
    return probe ? probe() : system_available_memory();
}

namespace {

// Takes the smallest of what the machine has free, what the resource limits leave and what the
// control group leaves. A source that can't be read or sets no limit is left out; with none at all
// there is no value.
std::optional<std::uint64_t> system_available_memory() {
    std::optional<std::uint64_t> least = meminfo_available(file_text("/proc/meminfo"));
    const auto take = [&](std::uint64_t bytes) { least = least ? std::min(*least, bytes) : bytes; };
    const std::string status = file_text("/proc/self/status");
    const std::pair<int, std::string_view> limits[] = {{RLIMIT_AS, "VmSize"}, {RLIMIT_DATA, "VmData"}};
    for (const auto& [resource, key] : limits) {
        rlimit limit{};
        if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) continue;
        const std::uint64_t used = status_bytes(status, key);
        // The comparison guards the unsigned subtraction: with a limit of 1000 and 1200 used, the
        // result is 0 and not a number near 2^64.
        take(limit.rlim_cur > used ? limit.rlim_cur - used : 0);
    }
    // The control group of the process (cgroup v2: "0::/path").
    const std::string group = file_text("/proc/self/cgroup");
    if (group.rfind("0::", 0) == 0) {
        std::string path = group.substr(3);
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
        // relative_path drops the leading slash. Joining an absolute path would replace
        // "/sys/fs/cgroup" instead of extending it; so "/user.slice" becomes
        // "/sys/fs/cgroup/user.slice".
        const fs::path folder = fs::path("/sys/fs/cgroup") / fs::path(path).relative_path();
        const std::optional<std::uint64_t> max = file_number(folder / "memory.max");
        const std::optional<std::uint64_t> current = file_number(folder / "memory.current");
        // When a maximum is set but the current use can't be read, nothing is taken to be left.
        if (max) take(current && *current < *max ? *max - *current : 0);
    }
    return least;
}

}  // namespace

std::string host_name() {
    // Zeroed and passed one byte short, so the name ends in a zero even if gethostname cuts it
    // without adding one.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return std::string();
    return name;
}

std::string user_domain() {
    if (const char* v = std::getenv("USERDOMAIN"); v && *v) return v;
    return host_name();
}

InstanceLock::~InstanceLock() { release(); }

// The source is left with -1, so the descriptor, and with it the lock, has one owner and is closed
// once.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), already_held_(std::exchange(other.already_held_, false)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    // Without this test, moving a lock onto itself would release it.
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        already_held_ = std::exchange(other.already_held_, false);
    }
    return *this;
}

// acquire builds its path with this, so another caller can find the same lock file by name.
std::string InstanceLock::file_name(const std::string& name) { return safe_name(name) + ".lock"; }

// True means that the lock is held, not that this is the first instance; already_held_ tells
// whether others were there before.
bool InstanceLock::acquire(const std::string& name, const fs::path& folder, std::string* error) {
    // Comes first because flock locks belong to the open file: a lock still held from an earlier
    // acquire of the same name would look like another instance.
    release();
    std::string why;
    if (!ensure_private_folder(folder, &why)) {
        set_error(error, why);
        return false;
    }
    const fs::path path = folder / file_name(name);
    // Close-on-exec matters for the lock's life: a child that inherited the descriptor would keep
    // it held after this process is gone. O_NOFOLLOW refuses a symbolic link at the name.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        set_error(error, errno_text(path.c_str(), errno));
        return false;
    }
    // Nobody else holds it when an exclusive lock can be had at once; every
    // holder then keeps a shared lock, so later instances see them all.
    bool others = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            set_error(error, errno_text(path.c_str(), errno));
            ::close(fd);
            return false;
        }
        others = true;
    }
    // Another instance may hold the exclusive lock for the moment of its own
    // check; wait a little for its shared one.
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    // Turns an exclusive lock just won into a shared one, or joins the shared locks of others.
    // Retried every 5 ms for up to 2 seconds; past that, acquire fails and holds nothing.
    while (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= deadline) {
            set_error(error, errno_text(path.c_str(), errno));
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    fd_ = fd;
    already_held_ = others;
    return true;
}

// Closing the descriptor drops the lock. The file stays: if it were removed, a newcomer would lock
// a new file of the same name and not see those who hold the old one.
void InstanceLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    already_held_ = false;
}

// Quotes and backslashes get a backslash before them, which parse_open_command takes off again:
// the path a"b becomes [open("a\"b")].
std::string format_open_command(std::string_view path) {
    std::string command = "[open(\"";
    for (const char c : path) {
        if (c == '"' || c == '\\') command += '\\';
        command += c;
    }
    command += "\")]";
    return command;
}

std::optional<std::string> parse_open_command(std::string_view command) {
    constexpr std::string_view head = "[open(\"";
    constexpr std::string_view tail = "\")]";
    if (command.substr(0, head.size()) != head) return std::nullopt;
    std::string path;
    std::size_t i = head.size();
    for (; i < command.size(); ++i) {
        const char c = command[i];
        if (c == '\\') {
            // A backslash as the last character has nothing to escape, so the command is
            // malformed.
            if (++i == command.size()) return std::nullopt;
            path += command[i];
        } else if (c == '"') {
            break;
        } else {
            path += c;
        }
    }
    // Nothing may follow but the close and, from line-based senders, a line end.
    std::string_view rest = command.substr(std::min(i, command.size()));
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
    // If the closing quote is missing, the loop ran to the end, rest is empty and the comparison
    // fails here too. An empty path is refused.
    if (rest != tail || path.empty()) return std::nullopt;
    return path;
}

ExecuteServer::~ExecuteServer() { close(); }

// On success the server holds the lock, the socket and the handler until close. On failure it is
// left closed, even if it was listening before, since close runs first.
bool ExecuteServer::listen(const std::string& tag, Handler handler, const fs::path& folder, std::string* error) {
    close();
    if (tag.empty()) {
        set_error(error, "execute channel: no tag");
        return false;
    }
    std::string why;
    if (!ensure_private_folder(folder, &why)) {
        set_error(error, why);
        return false;
    }
    const std::string name = safe_name(tag);
    const fs::path lock_path = folder / (name + ".server.lock");
    const fs::path path = folder / (name + ".sock");
    sockaddr_un address{};
    if (!socket_address(path, address)) {
        set_error(error, path.string() + ": the path is too long for a socket");
        return false;
    }
    const int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) {
        set_error(error, errno_text(lock_path.c_str(), errno));
        return false;
    }
    // The lock, not the socket file, decides who serves the tag. The kernel drops it when its
    // holder dies, while a socket file would stay behind.
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        set_error(error,
                  errno == EWOULDBLOCK ? "another instance serves " + tag : errno_text(lock_path.c_str(), errno));
        ::close(lock);
        return false;
    }
    // With the lock held, a socket left behind belongs to an instance that has
    // gone; anything else at the name is not ours to remove.
    struct stat st {};
    // lstat doesn't follow links, so a symbolic link at the name counts as "not a socket" and is
    // left alone.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            set_error(error, path.string() + ": not a socket");
            ::close(lock);
            return false;
        }
        ::unlink(path.c_str());
    }
    // Non-blocking, so that the accept loop in serve ends when no connection is waiting, instead
    // of hanging there.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0) {
        // Built before the cleanup calls below, which could overwrite errno.
        set_error(error, errno_text(path.c_str(), errno));
        if (fd >= 0) ::close(fd);
        ::unlink(path.c_str());
        ::close(lock);
        return false;
    }
    ::chmod(path.c_str(), 0600);
    // The members are set once all steps have succeeded, so close and serve don't meet a
    // half-opened server.
    listen_fd_ = fd;
    lock_fd_ = lock;
    socket_path_ = path;
    handler_ = std::move(handler);
    refused_ = 0;
    return true;
}

// May be called at any time and more than once; it does nothing on a closed server. listen and the
// destructor rely on that.
void ExecuteServer::close() {
    if (listen_fd_ >= 0) {
        ::close(listen_fd_);
        ::unlink(socket_path_.c_str());
    }
    // The socket goes before the lock, so the next server finds the name free.
    if (lock_fd_ >= 0) ::close(lock_fd_);
    listen_fd_ = lock_fd_ = -1;
    socket_path_.clear();
    handler_ = nullptr;
}

// Waits up to timeout_ms for a first connection (a negative value waits without end), then takes
// all that are pending. Returns how many brought a command; refused peers and mere probes don't
// count. The handler runs inside this call, on the caller's thread.
int ExecuteServer::serve(int timeout_ms) {
    if (listen_fd_ < 0) return 0;
    pollfd p{listen_fd_, POLLIN, 0};
    int ready = 0;
    do ready = ::poll(&p, 1, timeout_ms);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0) return 0;
    int served = 0;
    for (;;) {
        // The accepted socket doesn't inherit the non-blocking mode. send_all needs it blocking,
        // as it would take EAGAIN for a failure.
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (serve_one(fd)) ++served;
    }
    return served;
}

// Takes over the descriptor and closes it on each path. True means that a command came, even if
// the handler turned it down.
bool ExecuteServer::serve_one(int fd) {
    uid_t uid = 0;
    if (!peer_uid(fd, uid) || uid != ::geteuid()) {
        ++refused_;
        ::close(fd);
        return false;
    }
    // A peer gets a second to say what it wants; the rest beyond the cut is dropped.
    const std::string command =
        read_until_eof(fd, max_execute_length, 64 * 1024, Clock::now() + std::chrono::seconds(1));
    if (command.empty()) {
        // A peer asking whether the channel is there.
        ::close(fd);
        return false;
    }
    // No handler counts as a refusal, so the sender gets a "0" instead of waiting for its timeout.
    const bool taken = handler_ && handler_(command);
    // The result isn't used: the command has been dealt with, even if the sender has gone in the
    // meantime.
    send_all(fd, taken ? "1" : "0");
    ::close(fd);
    return true;
}

// True means that the server's handler took the command. False covers no server, a refusal and an
// answer later than timeout_ms, so after a timeout the command may still have been carried out.
// The timeout applies to the reply alone.
bool send_execute(const std::string& tag, const std::string& command, const fs::path& folder, int timeout_ms) {
    const int fd = connect_to(tag, folder);
    if (fd < 0) return false;
    const std::string text = cut_utf8(command, max_execute_length);
    bool taken = false;
    // Shutting the writing side marks the end of the command. Without it the server would read on
    // until its one-second deadline before calling the handler.
    if (!text.empty() && send_all(fd, text) && ::shutdown(fd, SHUT_WR) == 0) {
        const std::string reply =
            read_until_eof(fd, 1, 16, Clock::now() + std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 0));
        taken = reply == "1";
    }
    ::close(fd);
    return taken;
}

// A completed connection is proof enough, even if the server isn't inside serve at the moment,
// because the kernel queues it. serve_one later reads an empty command from it and ignores it.
bool is_running(const std::string& tag, const fs::path& folder) {
    const int fd = connect_to(tag, folder);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

namespace {

// Starts the child without a shell; error_fd, when not -1, becomes its
// standard error. The answer is 0 or the errno of the failure.
int spawn_child(const std::string& program, const std::vector<std::string>& args, int error_fd, pid_t& pid) {
    if (program.empty()) return ENOENT;
    std::vector<std::string> words;
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken after words has its final size; adding a string later could move the
    // others and leave argv dangling.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The actions run in the order they are added. The copy to descriptor 2 must precede the
    // closing of everything from 3 up, or error_fd would be gone already.
    if (error_fd >= 0) posix_spawn_file_actions_adddup2(&actions, error_fd, 2);
    // Only the standard descriptors go to the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Blocked and ignored signals would pass to the new program. It starts with none blocked and
    // all at their default, whatever this process has set.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // A bare name is looked up in PATH, one with a slash is used as it stands. Both calls return
    // the error number itself instead of setting errno.
    const int result = program.find('/') == std::string::npos
                           ? ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
                           : ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

// Reads what is waiting on the descriptor without blocking; keeps the last
// limit bytes. False once the writers are gone.
bool drain(int fd, std::string& text, std::size_t limit) {
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            // Drops from the front, so the latest output survives: with a limit of 4, "abc"
            // followed by "def" leaves "cdef".
            if (text.size() > limit) text.erase(0, text.size() - limit);
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        // "Nothing there right now" means that writers remain, so the answer is true; any other
        // error is treated like a closed pipe.
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

}  // namespace

// True means that the child was started and says nothing about how it ends. On failure errno holds
// the reason.
bool spawn_process(const std::string& program, const std::vector<std::string>& args) {
    pid_t pid = 0;
    if (const int result = spawn_child(program, args, -1, pid); result != 0) {
        errno = result;
        return false;
    }
    // A thread per child reaps it when it ends: nobody waits for it, no
    // signal handler is needed, and other children are left to their owners.
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Out of threads: the child runs all the same and is reaped when the program ends.
    }
    return true;
}

// on_end runs on a watching thread, after this function may have returned, so it must not refer to
// things that could be gone. If no thread can be had, it runs here before the return.
bool start_process_watched(const std::string& program, const std::vector<std::string>& args, ProcessEnd on_end) {
    int pipe_fds[2] = {-1, -1};
    // Close-on-exec on both ends keeps them out of other children; one of those holding the write
    // end would delay the end of input.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    pid_t pid = 0;
    if (const int result = spawn_child(program, args, pipe_fds[1], pid); result != 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        errno = result;
        return false;
    }
    ::close(pipe_fds[1]);
    // Our own write end is closed by now; kept open, it would prevent the pipe from ever reporting
    // its end.
    const int read_fd = pipe_fds[0];
    ::fcntl(read_fd, F_SETFL, ::fcntl(read_fd, F_GETFL) | O_NONBLOCK);
    const auto watch = [pid, read_fd, on_end = std::move(on_end)] {
        ProcessOutcome outcome;
        bool open = true;
        int status = 0;
        // The child's own end decides, not the pipe's: a program it started
        // in the background may keep the pipe open long after.
        for (;;) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid || (done < 0 && errno != EINTR)) break;
            pollfd p{read_fd, POLLIN, 0};
            // Reading while the child runs keeps it from blocking on a full pipe. After the pipe
            // has ended, a plain 50 ms pause takes over, since polling it would return at once and
            // spin.
            if (open) {
                ::poll(&p, 1, 50);
                open = drain(read_fd, outcome.error_output, kProcessErrorLimit);
            } else {
                ::poll(nullptr, 0, 50);
            }
        }
        // Picks up what the child wrote between the last read and its end.
        if (open) drain(read_fd, outcome.error_output, kProcessErrorLimit);
        ::close(read_fd);
        // Exit code 3 gives exited true, exit_status 3 and signal 0; death by signal 9 gives
        // exited false, exit_status 0 and signal 9.
        outcome.exited = WIFEXITED(status);
        outcome.exit_status = outcome.exited ? WEXITSTATUS(status) : 0;
        outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        if (on_end) on_end(outcome);
    };
    try {
        // The thread gets a copy, so watch is still whole for the fallback when the thread can't
        // be created.
        std::thread(watch).detach();
    } catch (const std::system_error&) {
        // No thread to watch it: it is waited for here.
        watch();
    }
    return true;
}

// Returns the first match in PATH order, or an empty string. A name with a slash is a path, not
// something to look up, and finds nothing.
std::string find_on_path(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return {};
    const char* path = std::getenv("PATH");
    if (!path) return {};
    const std::string folders = path;
    std::size_t start = 0;
    while (start <= folders.size()) {
        // Without a further colon, end is the string's size, so the last folder is handled like
        // the others. For "/usr/bin:/bin" the pieces end at 8 and 13; start then becomes 14 and
        // the loop stops.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + name;
            struct stat info {};
            // Folders can carry the execute permission too, so the regular-file test is needed as
            // well.
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Returns the starter it replaces, so a caller can restore it; an empty one brings back
// spawn_process.
ProcessStarter set_process_starter(ProcessStarter starter) {
    const std::lock_guard<std::mutex> guard(starter_mutex());
    return std::exchange(installed_starter(), std::move(starter));
}

bool start_process(const std::string& program, const std::vector<std::string>& args) {
    ProcessStarter starter;
    {
        // Copied under the lock and called outside it, so a starter may start further processes or
        // replace itself without a deadlock.
        const std::lock_guard<std::mutex> guard(starter_mutex());
        starter = installed_starter();
    }
    return starter ? starter(program, args) : spawn_process(program, args);
}

// True means that the opener was started, not that the target could be opened.
bool shell_open(const std::string& target) {
    if (target.empty()) return false;
    // A name beginning with "-" would be read as an option.
    const std::string argument = target[0] == '-' ? "./" + target : target;
    return start_process("xdg-open", {argument});
}

// Builds both files in memory and checks each type and extension on the way, so bad input leaves
// the disk untouched. The data folder gets mime/packages/<id>.xml and applications/<id>.desktop.
FileTypeRegistration register_file_types(const DesktopEntry& entry, const std::vector<FileType>& types,
                                         const fs::path& data_folder, bool refresh) {
    FileTypeRegistration result;
    if (!valid_file_id(entry.id)) {
        result.error = "file types: \"" + entry.id + "\" is not a usable file name";
        return result;
    }
    if (types.empty()) {
        result.error = "file types: no types given";
        return result;
    }
    // A line break in the program path would end the Exec line and begin a new key; exec_argument
    // doesn't escape it, so it is refused here.
    if (entry.program.empty() || has_control(entry.program.string()) || has_control(entry.icon)) {
        result.error = "file types: the program path or icon holds control characters";
        return result;
    }
    std::string mime =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    std::string mime_list;
    for (const FileType& type : types) {
        if (!valid_mime_type(type.mime_type)) {
            result.error = "file types: \"" + type.mime_type + "\" is not a MIME type";
            return result;
        }
        mime += "  <mime-type type=\"" + type.mime_type + "\">\n";
        mime += "    <comment>" + xml_escaped(type.comment) + "</comment>\n";
        for (const std::string& ext : type.extensions) {
            if (!valid_extension(ext)) {
                result.error = "file types: \"" + ext + "\" is not a file extension";
                return result;
            }
            mime += "    <glob pattern=\"*." + ext + "\"/>\n";
        }
        mime += "  </mime-type>\n";
        // Each entry ends with a semicolon, the last one too: "text/x-a;text/x-b;".
        mime_list += type.mime_type + ";";
    }
    mime += "</mime-info>\n";

    std::string desktop = "[Desktop Entry]\nType=Application\n";
    desktop += "Name=" + desktop_escaped(entry.name) + "\n";
    if (!entry.comment.empty()) desktop += "Comment=" + desktop_escaped(entry.comment) + "\n";
    // The %f is added after the escaping, so its percent sign stays single and the desktop puts
    // the chosen file in its place.
    desktop += "Exec=" + exec_argument(entry.program.string()) + " %f\n";
    if (!entry.icon.empty()) desktop += "Icon=" + desktop_escaped(entry.icon) + "\n";
    desktop += "MimeType=" + mime_list + "\n";
    desktop += "Terminal=false\nCategories=Science;Engineering;\n";

    const fs::path mime_folder = data_folder / "mime";
    const fs::path applications = data_folder / "applications";
    // The second file is tried only after the first succeeded. If it fails, ok stays false while
    // mime_written still tells that the first one changed.
    if (!write_if_different(mime_folder / "packages" / (entry.id + ".xml"), mime, result.mime_written, result.error) ||
        !write_if_different(applications / (entry.id + ".desktop"), desktop, result.desktop_written, result.error))
        return result;
    result.ok = true;
    // The databases are the desktop's; a missing tool only delays the change.
    if (refresh && result.mime_written) start_process("update-mime-database", {mime_folder.string()});
    // Runs only if the file changed, so registering the same types again at each start costs no
    // database rebuild.
    if (refresh && result.desktop_written) start_process("update-desktop-database", {applications.string()});
    return result;
}

}  // namespace plat
