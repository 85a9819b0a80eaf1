#include "framework/core/temp_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "framework/core/product.h"
#include "plat/folders.h"
#include "plat/text.h"

namespace fs = std::filesystem;

namespace {

// 0 when created, else the errno of the failure (EEXIST when the name is taken).
int create_exclusively(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

}  // namespace

fs::path DefaultTempFolder() { return plat::maker_folder(plat::state_home(), ProductTitle) / "temp"; }

fs::path GetUndoTempFolder(const fs::path& folder, std::string* error) {
    if (folder.empty()) {
        if (error) *error = "no temporary folder";
        return {};
    }
    if (!plat::ensure_private_folder(folder, error)) return {};
    return folder;
}

TempNameTime CurrentTempNameTime() {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm utc {};
    ::gmtime_r(&now.tv_sec, &utc);
    TempNameTime time;
    time.hour = static_cast<unsigned>(utc.tm_hour);
    time.minute = static_cast<unsigned>(utc.tm_min);
    time.second = static_cast<unsigned>(utc.tm_sec);
    time.millisecond = static_cast<unsigned>(now.tv_nsec / 1000000);
    return time;
}

TempNameTime NextMillisecond(TempNameTime time) {
    if (++time.millisecond < 1000) return time;
    time.millisecond = 0;
    if (++time.second < 60) return time;
    time.second = 0;
    if (++time.minute < 60) return time;
    time.minute = 0;
    ++time.hour;
    return time;
}

std::string FormatTempName(const TempNameTime& time) {
    return plat::format_c("%02u%02u%02u%03u", time.hour, time.minute, time.second, time.millisecond);
}

bool TryCreateNewFile(const fs::path& path) { return create_exclusively(path) == 0; }

fs::path MakeUniqueTempFileName(const fs::path& folder, const std::vector<std::string>& extensions) {
    return MakeUniqueTempFileName(folder, extensions, CurrentTempNameTime());
}

fs::path MakeUniqueTempFileName(const fs::path& folder, const std::vector<std::string>& extensions,
                                TempNameTime start) {
    for (const std::string& extension : extensions)
        if (extension.find_first_of("/\\") != std::string::npos) return {};
    const fs::path dir = GetUndoTempFolder(folder);
    if (dir.empty()) return {};
    for (TempNameTime time = start;; time = NextMillisecond(time)) {
        const fs::path name = dir / FormatTempName(time);
        bool all_created = true;
        for (const std::string& extension : extensions) {
            fs::path file = name;
            file += "." + extension;
            const int failure = create_exclusively(file);
            if (failure == 0) continue;
            // Only a taken name moves on to the next millisecond; any other failure
            // would fail for every name.
            if (failure != EEXIST) return {};
            all_created = false;
            break;
        }
        if (all_created) return name;
    }
}
