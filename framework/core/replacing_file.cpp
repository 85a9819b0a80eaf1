#include "framework/core/replacing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "plat/text.h"

namespace fs = std::filesystem;

namespace {

std::atomic<bool> unnamed_allowed{true};

// How many names a process tries for one target before it gives up.
constexpr unsigned kNameAttempts = 1000;

fs::path folder_of(const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path("."); }

// The process id of a named temporary "<anything>.~<pid>-<n>", or 0.
long temporary_owner(std::string_view name) {
    const std::size_t mark = name.rfind(".~");
    if (mark == std::string_view::npos || mark == 0) return 0;
    const std::string_view rest = name.substr(mark + 2);
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() || dash > 18) return 0;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (i != dash && (rest[i] < '0' || rest[i] > '9')) return 0;
    long pid = 0;
    for (std::size_t i = 0; i < dash; ++i) pid = pid * 10 + (rest[i] - '0');
    return pid;
}

void sync_folder(const fs::path& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

bool process_runs(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

// The first of this process's named temporaries for target that take(name)
// claims, going on to the next only while a name is taken (EEXIST); empty,
// with the errno value in error, when none is claimed.
template <class Take>
fs::path claim_temporary(const fs::path& target, int& error, Take&& take) {
    const long pid = static_cast<long>(::getpid());
    for (unsigned n = 0; n < kNameAttempts; ++n) {
        fs::path name = SaveTemporaryName(target, pid, n);
        if (take(name)) return name;
        if (errno != EEXIST) {
            error = errno;
            return {};
        }
    }
    error = EEXIST;
    return {};
}

}  // namespace

fs::path SaveTemporaryName(const fs::path& target, long pid, unsigned n) {
    fs::path name = target;
    name += plat::format_c(".~%ld-%u", pid, n);
    return name;
}

fs::path KeepBeside(const fs::path& path) {
    int error = 0;
    fs::path kept =
        claim_temporary(path, error, [&](const fs::path& name) { return ::link(path.c_str(), name.c_str()) == 0; });
    if (kept.empty()) errno = error;
    return kept;
}

int RemoveAbandonedSaveTemporaries(const fs::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    const int dir_fd = ::dirfd(dir);
    const long self = static_cast<long>(::getpid());
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const long pid = temporary_owner(entry->d_name);
        if (pid <= 0 || pid == self || process_runs(pid)) continue;
        struct stat st {};
        if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlinkat(dir_fd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

void GKT_ReplacingFile::set_unnamed_allowed(bool allowed) { unnamed_allowed = allowed; }

GKT_ReplacingFile::~GKT_ReplacingFile() { discard(); }

bool GKT_ReplacingFile::create(const fs::path& target, int& error) {
    discard();
    target_ = target;
    const fs::path folder = folder_of(target);
    RemoveAbandonedSaveTemporaries(folder);
    // The unnamed file is linked through its /proc entry, which must be there.
    if (unnamed_allowed && ::access("/proc/self/fd", X_OK) == 0)
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ < 0 && !create_named(error)) return false;
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd_, st.st_mode & 07777);
    return true;
}

bool GKT_ReplacingFile::create_in_place(const fs::path& target, int& error) {
    discard();
    target_ = target;
    // Made now, or there already: an empty placeholder that claims the name,
    // or the file of an older write at the same name.
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
    fd_ = ::open(target_.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
    target_existed_ = fd_ < 0 && errno == EEXIST;
    if (target_existed_) fd_ = ::open(target_.c_str(), kFlags);
    if (fd_ < 0) {
        error = errno;
        return false;
    }
    in_place_ = true;
    struct stat st {};
    if (target_existed_) {
        const bool stated = ::fstat(fd_, &st) == 0;
        if (!stated || !S_ISREG(st.st_mode)) {
            error = stated ? EINVAL : errno;
            ::close(fd_);
            fd_ = -1;
            in_place_ = false;
            return false;
        }
        // Only a file with bytes is cut: an empty one need not be touched.
        if (st.st_size > 0 && ::ftruncate(fd_, 0) != 0) {
            error = errno;
            discard();
            return false;
        }
    }
    return true;
}

bool GKT_ReplacingFile::create_named(int& error) {
    named_ = claim_temporary(target_, error, [this](const fs::path& name) {
        fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd_ >= 0;
    });
    return !named_.empty();
}

bool GKT_ReplacingFile::link_named(int& error) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    named_ = claim_temporary(target_, error, [&](const fs::path& name) {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
    return !named_.empty();
}

bool GKT_ReplacingFile::commit(bool durable, int& error) { return prepare(durable, error) && place(durable, error); }

bool GKT_ReplacingFile::prepare(bool durable, int& error) {
    if (fd_ < 0) {
        error = EBADF;
        return false;
    }
    int failure = 0;
    if (durable && ::fsync(fd_) != 0) failure = errno;
    // An unnamed file gets its name only now that it is whole.
    if (!failure && named_.empty() && !in_place_) link_named(failure);
    if (::close(fd_) != 0 && !failure) failure = errno;
    fd_ = -1;
    if (failure) {
        error = failure;
        discard();
        return false;
    }
    return true;
}

bool GKT_ReplacingFile::place(bool durable, int& error) {
    if (!is_prepared()) {
        error = EBADF;
        return false;
    }
    if (in_place_) {
        // Already at its name: only a durable write has the folder to sync.
        in_place_ = false;
        if (durable) sync_folder(folder_of(target_));
        return true;
    }
    if (::rename(named_.c_str(), target_.c_str()) != 0) {
        error = errno;
        discard();
        return false;
    }
    named_.clear();
    if (durable) sync_folder(folder_of(target_));
    return true;
}

void GKT_ReplacingFile::discard() {
    if (in_place_) {
        // The half-written bytes go; a name claimed before stays claimed.
        if (target_existed_) {
            if (fd_ >= 0) ::ftruncate(fd_, 0);
            else ::truncate(target_.c_str(), 0);
        } else {
            ::unlink(target_.c_str());
        }
        in_place_ = false;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!named_.empty()) {
        ::unlink(named_.c_str());
        named_.clear();
    }
}
