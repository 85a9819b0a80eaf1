// Image export and picture loading of a 4000 x 3000 picture against their
// peers in the same run: the DIB conversion against copying the pixel
// bytes, the BMP writer against writing the same bytes, the JPEG writer at
// quality 100 against libjpeg-turbo's cjpeg on the same pixels, and the
// picture loader against djpeg (libjpeg-turbo-progs, scripts/install-deps).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "plat/image_export.h"
#include "plat/image_picture.h"
#include "platform/testing/run_program.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 4000, kHeight = 3000;

// A photograph-like picture: smooth shading with some texture, so that the
// JPEG coders have real work.
const plat::Image& picture() {
    static const plat::Image image = [] {
        plat::Image p(kWidth, kHeight);
        std::uint32_t seed = 7;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 1103515245u + 12345u;
                const unsigned grain = (seed >> 24) & 15;
                p.set_pixel(x, y, plat::rgb((x / 16 + grain) & 255, (y / 12 + grain) & 255, ((x + y) / 28) & 255));
            }
        return p;
    }();
    return image;
}

const plat::PackedDib& dib() {
    static const plat::PackedDib d = *plat::DdbToDib(picture(), plat::BI_RGB);
    return d;
}

const fs::path& folder() {
    static TempFolder f("quarvel-image-export");
    return f.path;
}

// The picture as a binary PPM, cjpeg's input.
const fs::path& ppm_file() {
    static const fs::path path = [] {
        const fs::path p = folder() / "picture.ppm";
        std::ofstream out(p, std::ios::binary);
        out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
        std::vector<char> row(std::size_t(kWidth) * 3);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const plat::Colour c = picture().pixel(x, y);
                row[std::size_t(x) * 3] = char(plat::red_of(c));
                row[std::size_t(x) * 3 + 1] = char(plat::green_of(c));
                row[std::size_t(x) * 3 + 2] = char(plat::blue_of(c));
            }
            out.write(row.data(), std::streamsize(row.size()));
        }
        return p;
    }();
    return path;
}

// Our JPEG of the picture, the loaders' input.
const fs::path& jpeg_file() {
    static const fs::path path = [] {
        const fs::path p = folder() / "picture.jpg";
        std::string error;
        if (!plat::WriteDibToJpeg(dib(), 100, p, &error)) std::fprintf(stderr, "%s\n", error.c_str());
        return p;
    }();
    return path;
}

void BM_DdbToDib(benchmark::State& state) {
    const plat::Image& image = picture();
    for (auto _ : state) benchmark::DoNotOptimize(plat::DdbToDib(image, plat::BI_RGB));
    state.counters["bytes"] = double(dib().size());
}
BENCHMARK(BM_DdbToDib)->Unit(benchmark::kMillisecond);

// Peer: the bitmap's pixel bytes (four a pixel) copied once into a new block.
void BM_Peer_CopyPixelBytes(benchmark::State& state) {
    const std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4, 0x5A);
    for (auto _ : state) {
        std::vector<std::uint8_t> copy(pixels.size());
        std::memcpy(copy.data(), pixels.data(), pixels.size());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_Peer_CopyPixelBytes)->Unit(benchmark::kMillisecond);

void BM_WriteBmp(benchmark::State& state) {
    plat::PackedDib d = dib();
    const fs::path path = folder() / "picture.bmp";
    for (auto _ : state) {
        std::string error;
        if (!plat::WriteDibToBmpFile(path, d, &error)) state.SkipWithError(error.c_str());
    }
    state.counters["bytes"] = double(fs::file_size(path));
}
BENCHMARK(BM_WriteBmp)->Unit(benchmark::kMillisecond);

// Peer: the same bytes written to a file, replaced the same way.
void BM_Peer_WriteSameBytes(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes(dib().size() + plat::kBitmapFileHeaderSize, 0x5A);
    const fs::path path = folder() / "bytes.bin";
    for (auto _ : state) {
        std::string error;
        if (!plat::write_file_replacing(path, bytes, &error)) state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_Peer_WriteSameBytes)->Unit(benchmark::kMillisecond);

void BM_WriteJpeg(benchmark::State& state) {
    const fs::path path = folder() / "ours.jpg";
    for (auto _ : state) {
        std::string error;
        if (!plat::WriteDibToJpeg(dib(), 100, path, &error)) state.SkipWithError(error.c_str());
    }
    state.counters["bytes"] = double(fs::file_size(path));
}
BENCHMARK(BM_WriteJpeg)->Unit(benchmark::kMillisecond);

// Flushed to the disk, as the export's own writers do before they rename.
bool make_durable(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Peer: cjpeg at quality 100, baseline, on the same pixels, its file then
// flushed to the disk as ours is; its wall time, the process's start and
// the PPM's reading included.
void BM_Peer_Cjpeg(benchmark::State& state) {
    const fs::path out = folder() / "cjpeg.jpg";
    const std::string in = ppm_file().string();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (RunProgram({"cjpeg", "-quality", "100", "-baseline", "-outfile", out.string(), in}) != 0 || !make_durable(out))
            state.SkipWithError("cjpeg did not run (libjpeg-turbo-progs)");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (fs::exists(out)) state.counters["bytes"] = double(fs::file_size(out));
}
BENCHMARK(BM_Peer_Cjpeg)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadJpegPicture(benchmark::State& state) {
    const fs::path& path = jpeg_file();
    for (auto _ : state) {
        plat::CImagePicture picture;
        if (!picture.LoadFromFile(path)) state.SkipWithError("the picture did not load");
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_LoadJpegPicture)->Unit(benchmark::kMillisecond);

// Peer: djpeg decoding the same file to a PPM; its wall time.
void BM_Peer_Djpeg(benchmark::State& state) {
    const std::string in = jpeg_file().string();
    const fs::path out = folder() / "djpeg.ppm";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (RunProgram({"djpeg", "-ppm", "-outfile", out.string(), in}) != 0)
            state.SkipWithError("djpeg did not run (libjpeg-turbo-progs)");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_Peer_Djpeg)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
