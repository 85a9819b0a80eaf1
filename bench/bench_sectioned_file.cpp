/*
 * Measures writing and reading a sectioned text file of one million typed values. BenchFile
 * registers the sections and fills them with numbered blocks, and the same exchange functions
 * serve both directions. The values follow from the section id, block number and position, and are
 * added to a running sum after their exchange. The read benchmark first writes a file untimed,
 * then compares the sum of each read with that of the write.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/file_section.h"
#include "framework/core/name_code_table.h"
#include "framework/core/sectioned_file.h"

namespace fs = std::filesystem;

namespace {

// 4 sections x 250 blocks x 1000 variables = one million typed variables.
constexpr int kSections = 4;
// A block holds 100 * 8 scalars, 50 * 2 nested values, and 99 array elements plus their count,
// 1000 in all. The variables counters use that 1000 as a literal, so it must follow a change to
// these sizes.
constexpr int kBlocks = 250;
constexpr int kScalarGroups = 100;  // 8 types each, in the block
constexpr int kDetailGroups = 50;   // 2 types each, in a nested block
constexpr int kArrayElements = 99;  // plus its count

// Holds the variable names ready made, so that building them is not repeated for the thousand
// blocks of a file.
struct Names {
    std::vector<std::string> scalar[8];
    std::vector<std::string> detail[2];
    Names() {
        const char* prefix[8] = {"ratio ", "count ", "big ", "flag ", "colour ", "at ", "label ", "kind "};
        for (int t = 0; t < 8; ++t)
            for (int i = 0; i < kScalarGroups; ++i) scalar[t].push_back(prefix[t] + std::to_string(i));
        for (int i = 0; i < kDetailGroups; ++i) {
            detail[0].push_back("depth " + std::to_string(i));
            detail[1].push_back("node " + std::to_string(i));
        }
    }
};

// Built on the first call and kept until the program ends, so the reference may be held.
const Names& names() {
    static const Names n;
    return n;
}

// The codes 0 to 2 cover what exchange_block produces with i % 3; a new kind there needs an entry
// here.
const GKT_NameCodeTable& kinds() {
    static const GKT_NameCodeTable table = [] {
        GKT_NameCodeTable t;
        t.add(0, "Elastic");
        t.add(1, "Plastic");
        t.add(2, "Mohr-Coulomb");
        return t;
    }();
    return table;
}

// Exchanges one block's values in both directions; sum keeps reads observable.
void exchange_block(GKT_FileSection& s, int seed, double& sum) {
    const Names& n = names();
    for (int i = 0; i < kScalarGroups; ++i) {
        // Most thirds have no finite binary or decimal form, so the text must carry enough digits
        // for the sums to agree exactly.
        double d = seed * 0.125 + i / 3.0;
        int k = seed * 7 + i;
        // Lies above 2147483647, the largest signed 32-bit value, so the long exchange handles
        // numbers an int could not hold.
        long l = 3000000000L + i;
        bool b = (i & 1) != 0;
        plat::Colour c = plat::rgb(i, 255 - i, 128);
        DPoint p{i * 1.5, -seed / 7.0};
        std::string text = "material " + std::to_string(i);
        int kind = i % 3;
        s.exchange_double(n.scalar[0][i], d, true);
        s.exchange_int(n.scalar[1][i], k, true);
        s.exchange_long(n.scalar[2][i], l, true);
        s.exchange_bool(n.scalar[3][i], b, true);
        s.exchange_color(n.scalar[4][i], c, true);
        s.exchange_point(n.scalar[5][i], p, true);
        s.exchange_quoted_string(n.scalar[6][i], text, true);
        s.exchange_keyword(n.scalar[7][i], kind, kinds(), true);
        // Added after the exchanges, in the same order for both directions, so that floating-point
        // rounding is identical and sums can be compared with equality. The text contributes only
        // its length.
        sum += d + k + static_cast<double>(l) + b + c + p.x + p.y + static_cast<double>(text.size()) + kind;
    }
    GKT_FileSubSection detail(s, "detail");
    // The nested block's values enter the sum only if it opens, and end() is called only after a
    // successful begin().
    if (detail.begin()) {
        for (int i = 0; i < kDetailGroups; ++i) {
            double d = i * 0.01;
            DPoint p{static_cast<double>(seed), static_cast<double>(i)};
            detail.exchange_double(n.detail[0][i], d, true);
            detail.exchange_point(n.detail[1][i], p, true);
            sum += d + p.x + p.y;
        }
        detail.end();
    }
    std::vector<double> levels(kArrayElements);
    for (int i = 0; i < kArrayElements; ++i) levels[static_cast<std::size_t>(i)] = seed + i * 0.5;
    s.exchange_double_array("levels", levels, true);
    // Runs over the vector as the exchange left it, not over kArrayElements.
    for (double v : levels) sum += v;
}

class BenchFile : public GKT_SectionedFile {
public:
    // Accumulates over the object's lifetime, so a comparable sum needs a new BenchFile for each
    // pass; both benchmark loops create one.
    double sum = 0;

protected:
    bool exchange_header(bool, GKT_FileSection& header) override {
        return header.exchange_double("version", version_number_, true);
    }
    void register_sections(bool reading) override {
        for (int i = 0; i < kSections; ++i)
            register_section(reading, "stage " + std::to_string(i) + " start", "stage " + std::to_string(i) + " end",
                             nullptr, i);
    }
    bool exchange_section(bool, GKT_FileSection& section, std::string*) override {
        for (int b = 0; b < kBlocks; ++b) {
            GKT_FileSubSection block(section, "block %d", b);
            // A block that does not open ends the section with failure, leaving the later blocks
            // unvisited.
            if (!block.begin()) return false;
            // Section id 2 with block 5 gives seed 2 * 250 + 5 = 505. Block numbers stay below
            // kBlocks, so different ids never share a seed.
            exchange_block(block, section.get_id() * kBlocks + b, sum);
            block.end();
        }
        return true;
    }
};

// Owns a temporary directory for one benchmark run and removes it with its contents on
// destruction.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "bench_sectioned_file_XXXXXX").string();
        // mkdtemp replaces the trailing X characters in place, hence the writable buffer; path_ is
        // set only if the directory was created.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Folder() {
        std::error_code ec;
        // The error code overload keeps a failed removal from throwing out of the destructor, and
        // the empty check skips a directory that was never made.
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void BM_WriteSectionedFile(benchmark::State& state) {
    Folder folder;
    const fs::path path = folder.path() / "model.txt";
    for (auto _ : state) {
        BenchFile file;
        if (!file.write(path)) state.SkipWithError(file.get_error_text().c_str());
    }
    // The size is read once after the loop and multiplied by the iterations, which works because
    // each pass writes the same values.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(path)));
    state.counters["variables"] = kSections * kBlocks * 1000;
}

void BM_ReadSectionedFile(benchmark::State& state) {
    Folder folder;
    const fs::path path = folder.path() / "model.txt";
    BenchFile out;
    // Written once before the loop, so it is not timed; out.sum then serves as the reference for
    // the reads.
    if (!out.write(path)) {
        state.SkipWithError(out.get_error_text().c_str());
        return;
    }
    for (auto _ : state) {
        BenchFile file;
        if (!file.read(path)) state.SkipWithError(file.get_error_text().c_str());
        // Every value reads back as it was written, so the sums agree exactly.
        if (file.sum != out.sum)
            state.SkipWithError("read values differ from the written ones");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(path)));
    state.counters["variables"] = kSections * kBlocks * 1000;
}

}  // namespace

BENCHMARK(BM_WriteSectionedFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSectionedFile)->Unit(benchmark::kMillisecond);
