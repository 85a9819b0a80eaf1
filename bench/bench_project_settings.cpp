#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "model/objects/settings/project_settings.h"

// Property dialogs and the document's commit copy the whole project settings:
// every property table with its 305 per-stage records. The copy is compared
// with a plain copy of as many bytes.

namespace {

// The bytes the settings hold: the entity and every table's records (their
// per-stage records are inside them).
std::size_t SettingsBytes(const CProjectSettings& s) {
    const CModelData& t = s.model_data();
    return sizeof(CProjectSettings) + t.materials.size() * sizeof(CMaterialProperties) +
           t.liners.size() * sizeof(CLinerProperties) + t.joints.size() * sizeof(CJointProperties) +
           t.bolts.size() * sizeof(CBoltProperties) +
           (t.composite_properties.size() + t.structural_properties.size()) * sizeof(CCompositeProperty);
}

std::unique_ptr<CProjectSettings> Model() {
    auto s = std::make_unique<CProjectSettings>();
    s->analysis().SetNumStages(300);
    for (CMaterialProperties& m : s->model_data().materials) {
        m.stage_factors_on = 1;
        m.stage_factors[10].marked = 1;
    }
    return s;
}

void BM_CopySettings(benchmark::State& state) {
    const auto source = Model();
    auto target = std::make_unique<CProjectSettings>();
    for (auto _ : state) {
        target->copy_from(source.get());
        benchmark::DoNotOptimize(target.get());
        benchmark::ClobberMemory();
    }
    const std::size_t bytes = SettingsBytes(*source);
    state.counters["bytes"] = double(bytes);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(BM_CopySettings)->Unit(benchmark::kMillisecond);

// A copy into new settings, as a dialog makes its own: the new settings'
// defaults, then the copy.
void BM_NewCopyOfSettings(benchmark::State& state) {
    const auto source = Model();
    for (auto _ : state) {
        auto target = std::make_unique<CProjectSettings>();
        target->copy_from(source.get());
        benchmark::DoNotOptimize(target.get());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = double(SettingsBytes(*source));
}
BENCHMARK(BM_NewCopyOfSettings)->Unit(benchmark::kMillisecond);

// The baseline: the same number of bytes with memcpy.
void BM_CopySameBytes(benchmark::State& state) {
    const std::size_t bytes = SettingsBytes(*Model());
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = double(bytes);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
