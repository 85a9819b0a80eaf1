#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/folders.h"

// Services of the system around the program: who the user is, a named lock
// that tells whether another instance runs, the execute channel by which
// programs of the same user hand each other files to open, starting other
// programs without a shell, and the desktop's file types.
namespace plat {

// Where locks and execute sockets live: <$XDG_RUNTIME_DIR>/Orvexa, or the
// private runtime folder under the state home when that variable is unset.
std::filesystem::path instance_folder();

// The user's login name (the password database, else $USER), empty when unknown.
std::string user_name();
std::string host_name();
// $USERDOMAIN when set, else the host name.
std::string user_domain();

// The processors this thread may run on (its affinity mask), at least 1:
// fewer than the machine has when the program is pinned to some of them.
int usable_processor_count();

// The bytes this process may still take: the least of the memory the
// system has available (MemAvailable), what its address-space and data
// limits leave and what its control group's limit leaves. Nothing when
// none of them can be read.
std::optional<std::uint64_t> available_memory();
// What available_memory answers, replaceable so that tests can set the
// limit. An empty probe restores the real one; returns the previous.
using MemoryProbe = std::function<std::optional<std::uint64_t>()>;
MemoryProbe set_memory_probe(MemoryProbe probe);
// The MemAvailable figure of a /proc/meminfo text, in bytes; nothing
// without one.
std::optional<std::uint64_t> meminfo_available(std::string_view meminfo);

// A named lock shared by every running instance that took it: while any
// process holds it, a new instance sees already_held(). The kernel lets go
// when a process ends, however it ends.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes a share of the lock name in folder (made private when missing).
    // False, with the reason in error, when the lock file cannot be used.
    bool acquire(const std::string& name, const std::filesystem::path& folder = instance_folder(),
                 std::string* error = nullptr);
    void release();
    bool held() const { return fd_ >= 0; }
    // Another process held the lock when this one took it.
    bool already_held() const { return already_held_; }

    // The lock's file name: the name with every byte outside A-Z a-z 0-9 . _ -
    // written as %XX, then ".lock".
    static std::string file_name(const std::string& name);

private:
    int fd_ = -1;
    bool already_held_ = false;
};

// The longest execute command the channel carries; longer ones are cut.
inline constexpr std::size_t max_execute_length = 519;

// "[open(\"path\")]" with every quote and backslash of the path escaped by a backslash.
std::string format_open_command(std::string_view path);
// The path of an open command, unescaped; nothing when the text is not one.
std::optional<std::string> parse_open_command(std::string_view command);

// Serves a program's execute channel: an AF_UNIX socket "<tag>.sock" in the
// instance folder. Only a peer of the same user is listened to (checked
// before anything it sends is read); a command is one connection's text,
// cut at max_execute_length, answered "1" when the handler took it.
class ExecuteServer {
public:
    // True when the command was acted on.
    using Handler = std::function<bool(const std::string& command)>;

    ExecuteServer() = default;
    ~ExecuteServer();
    ExecuteServer(const ExecuteServer&) = delete;
    ExecuteServer& operator=(const ExecuteServer&) = delete;

    // Takes the tag's server lock (one server per tag and user), replaces a
    // socket left by an instance that has gone and listens. False with the
    // reason when another instance serves the tag or the socket cannot be made.
    bool listen(const std::string& tag, Handler handler, const std::filesystem::path& folder = instance_folder(),
                std::string* error = nullptr);
    void close();
    bool listening() const { return listen_fd_ >= 0; }
    const std::filesystem::path& socket_path() const { return socket_path_; }
    // For the event loop: readable when a peer is waiting; -1 when not listening.
    int fd() const { return listen_fd_; }

    // Serves the peers waiting now, and those that come within timeout_ms.
    // Returns the number of commands handed to the handler.
    int serve(int timeout_ms = 0);
    // Peers of other users turned away since listen.
    int refused() const { return refused_; }

private:
    // True when a command was handed on.
    bool serve_one(int fd);

    int listen_fd_ = -1;
    int lock_fd_ = -1;
    std::filesystem::path socket_path_;
    Handler handler_;
    int refused_ = 0;
};

// Sends a command to the instance serving the tag; true when it took it.
// The peer must be of this user.
bool send_execute(const std::string& tag, const std::string& command,
                  const std::filesystem::path& folder = instance_folder(), int timeout_ms = 5000);
// True when an instance of this user serves the tag (its socket accepts).
bool is_running(const std::string& tag, const std::filesystem::path& folder = instance_folder());

// Starts program with the arguments after its name; a program without "/"
// is looked for on PATH. No shell, no inherited descriptors beyond the
// standard three; the child is reaped when it ends, never waited for. False
// when the program could not be started, with errno saying why (ENOENT for
// an empty program).
bool start_process(const std::string& program, const std::vector<std::string>& args);
// What start_process does: replaceable, so that tests can record the
// starts. An empty starter restores the real one; returns the previous.
using ProcessStarter = std::function<bool(const std::string& program, const std::vector<std::string>& args)>;
ProcessStarter set_process_starter(ProcessStarter starter);
// The real start, whatever starter is installed.
bool spawn_process(const std::string& program, const std::vector<std::string>& args);

// How a program that start_process_watched started ended.
struct ProcessOutcome {
    bool exited = false;  // by exit, with exit_status
    int exit_status = 0;
    int signal = 0;       // the signal that ended it, when it did not exit
    // What it wrote to its standard error: the last kProcessErrorLimit bytes.
    std::string error_output;
};
inline constexpr std::size_t kProcessErrorLimit = 4096;
// Called on a thread of the watcher's own once the program has ended.
using ProcessEnd = std::function<void(const ProcessOutcome& outcome)>;
// Starts program as spawn_process does, with its standard error read by a
// thread that waits for its end (not for programs it leaves behind, which
// may keep that error output open) and then calls on_end. False, with errno
// saying why, when it could not be started: on_end is not called then.
bool start_process_watched(const std::string& program, const std::vector<std::string>& args, ProcessEnd on_end);

// The full path of the executable file name in the first folder of PATH that
// holds one; empty when none does or name is empty or holds a "/".
std::string find_on_path(const std::string& name);

// Opens a file, folder or web address with the desktop's default program
// (xdg-open, given the target as its one argument).
bool shell_open(const std::string& target);

// A document type for the desktop.
struct FileType {
    std::string mime_type;                // "application/x-quarvel-model"
    std::string comment;                  // "Quarvel model"
    std::vector<std::string> extensions;  // without the dot: "fea"
};

// The program as the desktop's menus and file managers start it.
struct DesktopEntry {
    std::string id;  // file names: "<id>.desktop", "<id>.xml"
    std::string name;
    std::string comment;
    std::filesystem::path program;
    std::string icon;
};

struct FileTypeRegistration {
    bool ok = false;
    bool mime_written = false;
    bool desktop_written = false;
    std::string error;
};

// Writes the MIME package <data>/mime/packages/<id>.xml and the desktop file
// <data>/applications/<id>.desktop when they are missing or differ; a file
// that already holds the same text is left untouched. With refresh, the
// desktop's databases are brought up to date after a write
// (update-mime-database, update-desktop-database).
FileTypeRegistration register_file_types(const DesktopEntry& entry, const std::vector<FileType>& types,
                                         const std::filesystem::path& data_folder = data_home(), bool refresh = true);

}  // namespace plat
