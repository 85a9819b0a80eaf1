#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "framework/core/file_names.h"

namespace {

// The compressed save checksums the whole model file; a large model's file runs to tens of MB.
void BM_FileCrc32(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "bench_crc_XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path path = std::filesystem::path(folder) / "model.fea";
    {
        std::mt19937 random(1);
        std::string bytes(static_cast<std::size_t>(state.range(0)), '\0');
        for (char& b : bytes) b = static_cast<char>(random() & 0xff);
        std::ofstream(path, std::ios::binary) << bytes;
    }
    for (auto _ : state) benchmark::DoNotOptimize(FileCrc32(path));
    state.SetBytesProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FileCrc32)->Arg(1 << 20)->Arg(32 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
