#include "platform/testing/screen_capture.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

extern char** environ;

namespace plat::fake {
namespace {

constexpr int kXwdTimeoutMs = 10000;

void fail(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// The fields of the XWD header, in file order; each is 32 bits, big-endian.
enum Field : int {
    kHeaderSize = 0,
    kFileVersion = 1,
    kPixmapFormat = 2,
    kPixmapDepth = 3,
    kPixmapWidth = 4,
    kPixmapHeight = 5,
    kByteOrder = 7,
    kBitsPerPixel = 11,
    kBytesPerLine = 12,
    kRedMask = 14,
    kGreenMask = 15,
    kBlueMask = 16,
    kColourCount = 19,
    kFieldCount = 25,
};

std::uint32_t big_endian(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The 8-bit channel of a mask's bits.
unsigned channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const std::uint32_t bits = mask >> shift;
    const std::uint32_t value = (pixel & mask) >> shift;
    return bits == 0xffu ? value : unsigned(value * 255u / bits);
}

}  // namespace

std::optional<Image> read_xwd(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), {});
    if (data.size() < kFieldCount * 4u) {
        fail(error, file.string() + ": too short for an XWD header");
        return std::nullopt;
    }
    std::uint32_t f[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i) f[i] = big_endian(&data[std::size_t(i) * 4]);
    if (f[kFileVersion] != 7 || f[kPixmapFormat] != 2 || (f[kBitsPerPixel] != 32 && f[kBitsPerPixel] != 24)) {
        fail(error, file.string() + ": expected a ZPixmap of 24 or 32 bits a pixel, version 7");
        return std::nullopt;
    }
    const std::size_t width = f[kPixmapWidth], height = f[kPixmapHeight], line = f[kBytesPerLine];
    const std::size_t pixels = std::size_t(f[kHeaderSize]) + std::size_t(f[kColourCount]) * 12u;
    const std::size_t bytes = f[kBitsPerPixel] / 8;
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || line < width * bytes ||
        pixels + line * height > data.size()) {
        fail(error, file.string() + ": the pixels do not fit the file");
        return std::nullopt;
    }
    Image image(static_cast<int>(width), static_cast<int>(height));
    const bool lsb_first = f[kByteOrder] == 0;
    for (std::size_t y = 0; y < height; ++y) {
        const unsigned char* row = &data[pixels + y * line];
        for (std::size_t x = 0; x < width; ++x) {
            const unsigned char* p = row + x * bytes;
            std::uint32_t v = 0;
            for (std::size_t b = 0; b < bytes; ++b)
                v |= std::uint32_t(p[lsb_first ? b : bytes - 1 - b]) << (8 * b);
            image.set_pixel(int(x), int(y),
                            rgb(channel(v, f[kRedMask]), channel(v, f[kGreenMask]), channel(v, f[kBlueMask])));
        }
    }
    return image;
}

std::optional<Image> capture_screen(const std::filesystem::path& work_folder, std::string* error) {
    const std::string out = (work_folder / "screen.xwd").string();
    std::vector<std::string> args = {"xwd", "-root", "-silent", "-out", out};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xwd", nullptr, nullptr, argv.data(), environ) != 0) {
        fail(error, "xwd could not be started (x11-apps)");
        return std::nullopt;
    }
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kXwdTimeoutMs);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            fail(error, "xwd did not finish");
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fail(error, "xwd failed");
        return std::nullopt;
    }
    return read_xwd(out, error);
}

}  // namespace plat::fake
