#include "platform/testing/file_call_faults.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <string_view>

namespace fs = std::filesystem;

namespace {

std::atomic<long> syncs{0};
plat::fake::FileCallFaults* active = nullptr;

template <class Function>
Function next_symbol(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool below(std::string_view path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The errno value a call on the open file must fail with, 0 to pass.
int check_fd(plat::fake::FileCall call, int fd) {
    if (active == nullptr) return 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    char link[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(self.c_str(), link, sizeof link - 1);
    if (n <= 0 || !below(std::string_view(link, std::size_t(n)), active->folder())) return 0;
    return active->on_call(call, fs::path(std::string(link, std::size_t(n))), std::uint64_t(st.st_ino));
}

int check_path(plat::fake::FileCall call, const char* path) {
    if (active == nullptr || path == nullptr) return 0;
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec || !below(absolute.string(), active->folder())) return 0;
    return active->on_call(call, absolute, 0);
}

int fail_with(int error) {
    errno = error;
    return -1;
}

}  // namespace

namespace plat::fake {

FileCallFaults::FileCallFaults(const fs::path& folder) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(folder, ec);
    folder_ = (ec ? folder : canonical).string();
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    active = this;
}

FileCallFaults::~FileCallFaults() {
    if (active == this) active = nullptr;
}

void FileCallFaults::fail(FileCall call, int n, int error) {
    armed_ = true;
    fail_call_ = call;
    fail_at_ = n;
    fail_error_ = error;
}

int FileCallFaults::count(FileCall call) const {
    int n = 0;
    for (const FileCallRecord& record : calls_) n += record.call == call;
    return n;
}

int FileCallFaults::on_call(FileCall call, fs::path path, std::uint64_t inode) {
    const int index = count(call);
    calls_.push_back({call, std::move(path), inode});
    return armed_ && call == fail_call_ && index == fail_at_ ? fail_error_ : 0;
}

long fsync_calls() { return syncs.load(); }

}  // namespace plat::fake

using plat::fake::FileCall;

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static const auto system_write = next_symbol<ssize_t (*)(int, const void*, size_t)>("write");
    if (const int error = check_fd(FileCall::write, fd)) return fail_with(error);
    if (!system_write) return fail_with(ENOSYS);
    return system_write(fd, data, size);
}

extern "C" int fsync(int fd) {
    ++syncs;
    static const auto system_fsync = next_symbol<int (*)(int)>("fsync");
    if (const int error = check_fd(FileCall::sync, fd)) return fail_with(error);
    if (!system_fsync) return fail_with(ENOSYS);
    return system_fsync(fd);
}

extern "C" int link(const char* from, const char* to) {
    static const auto system_link = next_symbol<int (*)(const char*, const char*)>("link");
    if (const int error = check_path(FileCall::link, to)) return fail_with(error);
    if (!system_link) return fail_with(ENOSYS);
    return system_link(from, to);
}

extern "C" int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    static const auto system_linkat = next_symbol<int (*)(int, const char*, int, const char*, int)>("linkat");
    // Names relative to another folder than the current one are not looked at.
    if (to_dir == AT_FDCWD) {
        if (const int error = check_path(FileCall::link, to)) return fail_with(error);
    }
    if (!system_linkat) return fail_with(ENOSYS);
    return system_linkat(from_dir, from, to_dir, to, flags);
}

extern "C" int rename(const char* from, const char* to) {
    static const auto system_rename = next_symbol<int (*)(const char*, const char*)>("rename");
    if (const int error = check_path(FileCall::rename, to)) return fail_with(error);
    if (!system_rename) return fail_with(ENOSYS);
    return system_rename(from, to);
}
