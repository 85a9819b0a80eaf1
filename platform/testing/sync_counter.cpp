#include "platform/testing/sync_counter.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {
std::atomic<long> syncs{0};
}

extern "C" int fsync(int fd) {
    ++syncs;
    using Fsync = int (*)(int);
    static const Fsync system_fsync = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    if (!system_fsync) {
        errno = ENOSYS;
        return -1;
    }
    return system_fsync(fd);
}

namespace plat::fake {

long sync_count() { return syncs.load(); }

}  // namespace plat::fake
