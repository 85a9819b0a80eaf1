/*
 * Times a token file holding mesh-like data: writing it, reading it back with or without loading
 * the sections, and finding sections by name. Each benchmark works on its own file in a temporary
 * folder named after the process, and removes that folder when done. The reader must take values
 * in the order and types the writer used.
 */
#include "framework/core/token_file.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A mesh of 100,000 elements: per node 3 ints and 2 doubles, per element 6 ints.
constexpr int element_count = 100000;
constexpr int node_count = 100000;

fs::path bench_file(const char* name) {
    const fs::path folder = fs::temp_directory_path() / ("quarvel-bench-token-" + std::to_string(::getpid()));
    // Needed on every call, since each benchmark deletes the folder at its end; an existing folder
    // is left as it is.
    fs::create_directories(folder);
    return folder / name;
}

void write_mesh(const fs::path& path) {
    CTokenFile f;
    if (!f.open(path, CTokenFile::mode_create)) throw std::runtime_error(f.error());
    f.begin_section("Nodes");
    f.write_int(node_count);
    for (int i = 0; i < node_count; ++i) {
        f.write_int(i);
        f.write_int(i % 7);
        f.write_int(0);
        f.write_double(i * 0.25);
        f.write_double(-i * 0.5);
    }
    f.begin_section("Elements");
    f.write_int(element_count);
    // Six consecutive node numbers per element, wrapped to stay below node_count: element 99,999
    // gets 99,999, then 0 to 4.
    for (int e = 0; e < element_count; ++e)
        for (int k = 0; k < 6; ++k) f.write_int((e + k) % node_count);
    f.begin_section("Restraints");
    f.write_int(0);
    // Nothing since the open has tested for failure, so the result of close decides whether the
    // file counts as written.
    if (!f.close()) throw std::runtime_error(f.error());
}

// Sums what it reads so that nothing is optimised away.
double read_mesh(const fs::path& path, bool load) {
    CTokenFile f;
    if (!f.open(path, CTokenFile::mode_read)) throw std::runtime_error(f.error());
    double sum = 0;
    std::int32_t count = 0, a = 0, b = 0, c = 0;
    double x = 0, y = 0;
    if (!f.seek_section("Nodes", load) || !f.read_int(count)) throw std::runtime_error("no nodes");
    for (int i = 0; i < count; ++i) {
        // The && chain fixes the reading order, three ints and then two doubles as written, and
        // stops at the first value that fails.
        if (!(f.read_int(a) && f.read_int(b) && f.read_int(c) && f.read_double(x) && f.read_double(y)))
            throw std::runtime_error("short node");
        sum += a + b + c + x + y;
    }
    // count is reused here, so the element loop too runs to the number stored in the file.
    if (!f.seek_section("Elements", load) || !f.read_int(count)) throw std::runtime_error("no elements");
    for (int e = 0; e < count; ++e)
        for (int k = 0; k < 6; ++k) {
            if (!f.read_int(a)) throw std::runtime_error("short element");
            sum += a;
        }
    f.close();
    return sum;
}

void BM_WriteMesh(benchmark::State& state) {
    const fs::path path = bench_file("write.bin");
    for (auto _ : state) write_mesh(path);
    // Every pass writes the same content, so the size measured once after the loop serves for all
    // iterations.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(path)));
    fs::remove_all(path.parent_path());
}
BENCHMARK(BM_WriteMesh)->Unit(benchmark::kMillisecond);

void BM_ReadMesh(benchmark::State& state) {
    const bool load = state.range(0) != 0;
    const fs::path path = bench_file("read.bin");
    // Written before the loop, so only opening, reading and closing are timed.
    write_mesh(path);
    for (auto _ : state) benchmark::DoNotOptimize(read_mesh(path, load));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(path)));
    state.SetLabel(load ? "sections loaded" : "from the file");
    fs::remove_all(path.parent_path());
}
BENCHMARK(BM_ReadMesh)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Lookups in a file of many sections, in random order.
void BM_SeekAmongManySections(benchmark::State& state) {
    const int sections = static_cast<int>(state.range(0));
    const fs::path path = bench_file("many.bin");
    {
        CTokenFile f;
        f.open(path, CTokenFile::mode_create);
        for (int i = 0; i < sections; ++i) {
            f.begin_section("Stage " + std::to_string(i));
            f.write_int(i);
        }
        f.close();
    }
    std::vector<std::string> names;
    // The fixed seed gives the same sequence of names on every run, and the modulo keeps each name
    // among the sections written.
    std::mt19937 random(7);
    for (int i = 0; i < 1000; ++i) names.push_back("Stage " + std::to_string(random() % sections));
    CTokenFile f;
    f.open(path, CTokenFile::mode_read);
    for (auto _ : state)
        for (const std::string& name : names) benchmark::DoNotOptimize(f.seek_section(name, false));
    // Each iteration looks up 1000 names, so the reported rate is lookups per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000);
    // Closed before its folder is removed.
    f.close();
    fs::remove_all(path.parent_path());
}
BENCHMARK(BM_SeekAmongManySections)->Arg(10)->Arg(100000);

}  // namespace
