// The stage grids of the loading dialogs at their largest: the displacement's
// X and Y stage factors and the reset list on 300 stages; the Load Split
// dialog on 300 stages and 40 materials, each with a split of its own
// (opened with both grids filled, a material's tab changed with its store
// and load, OK's reading and writing of every factor), and the Field
// Stress dialog's tab change with its checks; the Stage Factors grid of a
// load on 300 stages in each of its modes (opened, filled and shaded, then
// read and run on by OK) and one Apply box toggled with its reshading; the
// Linearly Varied Total Head dialog's staged grid of 300 stages filled,
// switched to the single layout and back, and read. Each runs beside its
// floor: the same cells filled and read back in a bare grid model, or the
// dialog's data exchange alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/core/units.h"
#include "model/objects/settings/loading_settings.h"
#include "model/objects/settings/material_properties.h"
#include "plat/grid.h"
#include "plat/text.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/analysis/field_stress_dialog.h"
#include "ui/analysis/linear_total_head_dialog.h"
#include "ui/analysis/load_dialogs.h"
#include "ui/analysis/load_split_dialog.h"
#include "ui/analysis/nodal_displacement_dialog.h"
#include "ui/analysis/reset_displacements_dialog.h"

namespace {

constexpr int kStages = 300;
constexpr int kMaterials = 40;

std::vector<CMaterialProperties> materials_with_splits() {
    std::vector<CMaterialProperties> materials(kMaterials);
    for (int i = 0; i < kMaterials; ++i) {
        CMaterialProperties& m = materials[std::size_t(i)];
        m.name = "Material " + std::to_string(i + 1);
        m.colour = plat::rgb(i * 6, 255 - i * 6, 128);
        m.load_split_on = 1;
        for (int s = 0; s < kStages; ++s)
            m.load_split[std::size_t(s)] = {1.0 / (s + 2), s % 3 == 0 ? CMaterialLoadSplit::kInitialize
                                                                      : CMaterialLoadSplit::kAdd};
        m.SetCustomFieldStress(true);
        m.own_constant.sigma1 = 10.0 + i;
        m.own_constant.sigma3 = 5.0;
    }
    return materials;
}

CLoadingSettings split_loading() {
    CLoadingSettings loading;
    for (int s = 0; s < kStages; ++s) loading.SetLoadSplitFactor(s, 1.0 / kStages);
    return loading;
}

// A dialog on the fakes' host, shown until it goes.
template <class Dialog>
class Shown {
public:
    explicit Shown(Dialog& dialog) : dialog_(dialog), host_(dialog) {
        dialog_.create_window(host_, true);
        dialog_.init_dialog();
    }
    ~Shown() {
        if (dialog_.has_window()) dialog_.destroy_window();
    }
    plat::fake::DialogDriver driver() { return plat::fake::DialogDriver(dialog_, host_); }

private:
    Dialog& dialog_;
    plat::fake::FakeDialogHost host_;
};

void BM_LoadSplitOpen(benchmark::State& state) {
    const std::vector<CMaterialProperties> materials = materials_with_splits();
    CLoadingSettings loading = split_loading();
    for (auto _ : state) {
        CLoadSplitDialog dialog;
        dialog.SetLoadingSettings(&loading, kStages);
        dialog.m_enabled = true;
        dialog.m_materials = materials;
        Shown<CLoadSplitDialog> shown(dialog);
        benchmark::DoNotOptimize(dialog.custom_grid().GetColumnWidth(kStages));
    }
}

void BM_LoadSplitTabChange(benchmark::State& state) {
    CLoadingSettings loading = split_loading();
    CLoadSplitDialog dialog;
    dialog.SetLoadingSettings(&loading, kStages);
    dialog.m_enabled = true;
    dialog.m_materials = materials_with_splits();
    Shown<CLoadSplitDialog> shown(dialog);
    plat::fake::DialogDriver d = shown.driver();
    int tab = 0;
    for (auto _ : state) {
        tab = 1 - tab;
        if (!d.click_tab(CLoadSplitDialog::IDC_TABS, tab)) state.SkipWithError("the tab did not change");
    }
}

void BM_LoadSplitOk(benchmark::State& state) {
    const std::vector<CMaterialProperties> materials = materials_with_splits();
    CLoadingSettings loading;
    std::unique_ptr<CLoadSplitDialog> dialog;
    std::unique_ptr<Shown<CLoadSplitDialog>> shown;
    for (auto _ : state) {
        state.PauseTiming();
        shown.reset();
        loading = split_loading();
        dialog = std::make_unique<CLoadSplitDialog>();
        dialog->SetLoadingSettings(&loading, kStages);
        dialog->m_enabled = true;
        dialog->m_materials = materials;
        shown = std::make_unique<Shown<CLoadSplitDialog>>(*dialog);
        state.ResumeTiming();
        dialog->OnOK();
        if (dialog->result() != plat::IDOK) state.SkipWithError("OK refused the factors");
    }
    shown.reset();
}

// The floor of the three: a bare grid model of the same cells filled with
// the factors' texts, then every factor read back from them.
void BM_BareGridFillAndRead(benchmark::State& state) {
    const std::vector<CMaterialProperties> materials = materials_with_splits();
    for (auto _ : state) {
        plat::GridModel grid;
        grid.SetRowCount(3);
        grid.SetColumnCount(kStages + 1);
        for (int s = 1; s <= kStages; ++s) {
            grid.SetItemText(0, s, plat::format_c("%d", s));
            grid.SetItemText(1, s, s == 1 ? "Initialize" : "Add");
            grid.SetItemText(2, s, plat::format_double("%.15g", materials[0].load_split[std::size_t(s - 1)].factor));
        }
        double sum = 0.0;
        for (int s = 1; s <= kStages; ++s) {
            double value = 0.0;
            ParseDouble(grid.GetItemText(2, s), value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_FieldStressTabChange(benchmark::State& state) {
    const GKT_Units units(kUnitsMetricMPa);
    CFieldStressDialog dialog(units);
    dialog.m_materials = materials_with_splits();
    Shown<CFieldStressDialog> shown(dialog);
    plat::fake::DialogDriver d = shown.driver();
    int tab = 0;
    for (auto _ : state) {
        tab = 1 - tab;
        if (!d.click_tab(CFieldStressDialog::IDC_TABS, tab)) state.SkipWithError("the tab did not change");
    }
}

// Its floor: the dialog's data exchange alone, every edit read and checked.
void BM_FieldStressExchangeAlone(benchmark::State& state) {
    const GKT_Units units(kUnitsMetricMPa);
    CFieldStressDialog dialog(units);
    dialog.m_materials = materials_with_splits();
    Shown<CFieldStressDialog> shown(dialog);
    for (auto _ : state)
        if (!dialog.UpdateData(true)) state.SkipWithError("the values were refused");
}

// The Stage Factors grid's modes: one factor, factors at both ends, total heads.
enum StageGridMode : int { kOneFactor = 0, kTwoFactors = 1, kTotalHeads = 2 };

void set_up_stage_grid(CStageTotalHeadDialog& dialog, int mode) {
    const std::size_t n = CDistributedLoad::kStageCount;
    dialog.m_stage_count = kStages;
    dialog.m_values.resize(n);
    dialog.m_second_values.resize(n);
    for (std::size_t s = 0; s < n; ++s) {
        dialog.m_values[s] = 1.0 / double(s + 3);
        dialog.m_second_values[s] = 2.0 / double(s + 3);
    }
    dialog.m_apply.assign(n, 1);
    for (std::size_t s = 0; s < n; s += 3) dialog.m_apply[s] = 0;
    dialog.m_one_column = mode != kTwoFactors;
    dialog.m_different_ends = mode == kTwoFactors;
    dialog.m_total_head_mode = mode == kTotalHeads;
}

// Opened (set up, filled, shaded, the window fitted) and OK (every cell
// read, the last stage run on).
void BM_StageFactorsGrid(benchmark::State& state) {
    for (auto _ : state) {
        CStageTotalHeadDialog dialog;
        set_up_stage_grid(dialog, int(state.range(0)));
        Shown<CStageTotalHeadDialog> shown(dialog);
        dialog.OnOK();
        if (dialog.result() != plat::IDOK) state.SkipWithError("OK refused the values");
    }
}

void BM_StageFactorsApplyToggle(benchmark::State& state) {
    CStageTotalHeadDialog dialog;
    set_up_stage_grid(dialog, kTotalHeads);
    Shown<CStageTotalHeadDialog> shown(dialog);
    plat::fake::DialogDriver d = shown.driver();
    CGridCtrl& grid = dialog.grid();
    grid.SetFocusCell(1, 1);
    d.focus(CStageTotalHeadDialog::IDC_GRID);
    for (auto _ : state) {
        const bool before = grid.GetCellCheck(1, 1);
        d.chars(CStageTotalHeadDialog::IDC_GRID, " ");
        if (grid.GetCellCheck(1, 1) == before) state.SkipWithError("the box did not toggle");
    }
}

// A bare grid model of 300 stage rows filled with the two columns' texts,
// then every value read back from them: the floor of the stage grids.
double bare_two_column_round_trip(const std::vector<double>& first, const std::vector<double>& second) {
    plat::GridModel grid;
    grid.SetRowCount(kStages + 1);
    grid.SetColumnCount(3);
    for (int r = 1; r <= kStages; ++r) {
        grid.SetItemText(r, 0, plat::format_c("%d", r));
        grid.SetItemText(r, 1, plat::format_double("%.15g", first[std::size_t(r - 1)]));
        grid.SetItemText(r, 2, plat::format_double("%.15g", second[std::size_t(r - 1)]));
    }
    double sum = 0.0;
    for (int r = 1; r <= kStages; ++r)
        for (int c = 1; c <= 2; ++c) {
            double value = 0.0;
            ParseDouble(grid.GetItemText(r, c), value);
            sum += value;
        }
    return sum;
}

void BM_BareStageGridFillAndRead(benchmark::State& state) {
    CStageTotalHeadDialog values;
    set_up_stage_grid(values, kTwoFactors);
    for (auto _ : state) benchmark::DoNotOptimize(bare_two_column_round_trip(values.m_values, values.m_second_values));
}

CLinearHeadParams staged_heads() {
    CLinearHeadParams heads;
    heads.staged = 1;
    for (int s = 0; s < kStages; ++s) {
        heads.start_heads[std::size_t(s)] = 100.0 + s / 7.0;
        heads.end_heads[std::size_t(s)] = 120.0 - s / 3.0;
    }
    return heads;
}

void BM_LinearHeadFill(benchmark::State& state) {
    const GKT_Units units(kUnitsMetricKPa);
    CLinearTotalHeadDialog dialog;
    dialog.SetUnits(&units);
    dialog.SetStageCount(kStages);
    dialog.m_heads = staged_heads();
    Shown<CLinearTotalHeadDialog> shown(dialog);
    for (auto _ : state) {
        dialog.FillGrid();
        benchmark::DoNotOptimize(dialog.grid().GetRowCount());
    }
}

void BM_LinearHeadSwitchOffAndOn(benchmark::State& state) {
    const GKT_Units units(kUnitsMetricKPa);
    CLinearTotalHeadDialog dialog;
    dialog.SetUnits(&units);
    dialog.SetStageCount(kStages);
    dialog.m_heads = staged_heads();
    Shown<CLinearTotalHeadDialog> shown(dialog);
    plat::fake::DialogDriver d = shown.driver();
    for (auto _ : state) {
        d.click(CLinearTotalHeadDialog::IDC_STAGED);
        d.click(CLinearTotalHeadDialog::IDC_STAGED);
        if (dialog.grid().GetRowCount() != kStages + 1) state.SkipWithError("the staged rows did not come back");
    }
}

void BM_LinearHeadRead(benchmark::State& state) {
    const GKT_Units units(kUnitsMetricKPa);
    CLinearTotalHeadDialog dialog;
    dialog.SetUnits(&units);
    dialog.SetStageCount(kStages);
    dialog.m_heads = staged_heads();
    Shown<CLinearTotalHeadDialog> shown(dialog);
    // Every cell typed anew, so that each is parsed.
    for (int r = 1; r <= kStages; ++r) dialog.grid().SetItemText(r, 1, plat::format_c("%d.5", r));
    for (auto _ : state) {
        CLinearHeadParams heads = dialog.m_heads;
        if (!dialog.ReadGrid(heads)) state.SkipWithError("a head was refused");
        benchmark::DoNotOptimize(heads.start_heads[0]);
    }
}

// The floor of the three: the same 300 rows of two heads in a bare grid model.
void BM_BareHeadGridFillAndRead(benchmark::State& state) {
    const CLinearHeadParams heads = staged_heads();
    for (auto _ : state) benchmark::DoNotOptimize(bare_two_column_round_trip(heads.start_heads, heads.end_heads));
}

// The displacement's X and Y stage factors over 300 stages: every stage a
// factor of its own and every third one free (range 0), or one factor and
// no release at all (range 1).
void staged_factors(CStageFactorsXYDialog& dialog, bool all_equal) {
    dialog.m_stage_count = kStages;
    dialog.m_one_direction = false;
    dialog.m_different = true;
    for (int s = 1; s < kStages && !all_equal; ++s) {
        dialog.m_factor_x.Set(s, true, 1.0 + s / 300.0);
        dialog.m_factor_y.Set(s, true, 2.0 - s / 300.0);
        dialog.m_free_x.Set(s, true, std::uint8_t(s % 3 == 0));
    }
}

// Opened: the grid filled from the runs and shaded.
void BM_StageFactorsXYOpen(benchmark::State& state) {
    for (auto _ : state) {
        CStageFactorsXYDialog dialog;
        staged_factors(dialog, state.range(0) != 0);
        Shown<CStageFactorsXYDialog> shown(dialog);
        benchmark::DoNotOptimize(dialog.grid().GetItemText(kStages, CStageFactorsXYDialog::kFactorYCol));
    }
}

// OK's reading: every cell read back into runs, after the shading.
void BM_StageFactorsXYShadeAndRead(benchmark::State& state) {
    CStageFactorsXYDialog dialog;
    staged_factors(dialog, state.range(0) != 0);
    Shown<CStageFactorsXYDialog> shown(dialog);
    for (auto _ : state) {
        dialog.UpdateFreeShading();
        if (!dialog.ReadGrid()) state.SkipWithError("a factor was refused");
        benchmark::DoNotOptimize(dialog.m_factor_x.GetRunCount());
    }
}

// Their floor: the same 301 by 5 cells of a bare grid model filled from the
// runs, then read back and the runs rebuilt.
void BM_BareXYGridFillAndRead(benchmark::State& state) {
    CStageFactorsXYDialog source;
    staged_factors(source, state.range(0) != 0);
    for (auto _ : state) {
        plat::GridModel grid;
        grid.SetRowCount(kStages + 1);
        grid.SetColumnCount(5);
        for (int r = 1; r <= kStages; ++r) {
            grid.SetItemText(r, 0, plat::format_c("%d", r));
            grid.SetItemText(r, 1, *source.m_free_x.GetAt(r - 1) ? "1" : "0");
            grid.SetItemText(r, 2, plat::format_double("%.15g", *source.m_factor_x.GetAt(r - 1)));
            grid.SetItemText(r, 3, *source.m_free_y.GetAt(r - 1) ? "1" : "0");
            grid.SetItemText(r, 4, plat::format_double("%.15g", *source.m_factor_y.GetAt(r - 1)));
        }
        CStagedValues<double> x{1.0}, y{1.0};
        for (int r = 1; r <= kStages; ++r) {
            double vx = 0.0, vy = 0.0;
            ParseDouble(grid.GetItemText(r, 2), vx);
            ParseDouble(grid.GetItemText(r, 4), vy);
            if (r == 1) {
                x.SetAll(vx);
                y.SetAll(vy);
            } else {
                if (*x.GetAt(r - 2) != vx) x.Set(r - 1, true, vx);
                if (*y.GetAt(r - 2) != vy) y.Set(r - 1, true, vy);
            }
        }
        benchmark::DoNotOptimize(x.GetRunCount() + y.GetRunCount());
    }
}

// The reset list at its largest, 300 rows in 300 stages, read and checked
// by OK.
void BM_ResetListOk(benchmark::State& state) {
    std::vector<int> stages(kStages);
    for (int s = 0; s < kStages; ++s) stages[std::size_t(s)] = s + 1;
    std::unique_ptr<CResetDisplacementsDialog> dialog;
    std::unique_ptr<Shown<CResetDisplacementsDialog>> shown;
    for (auto _ : state) {
        state.PauseTiming();
        shown.reset();
        dialog = std::make_unique<CResetDisplacementsDialog>(kStages);
        dialog->m_stages = stages;
        shown = std::make_unique<Shown<CResetDisplacementsDialog>>(*dialog);
        state.ResumeTiming();
        dialog->OnOK();
        if (dialog->result() != plat::IDOK) state.SkipWithError("OK refused the stages");
    }
    shown.reset();
}

// Its floor: the same column of a bare grid model read as whole numbers
// and checked for order.
void BM_BareResetColumnRead(benchmark::State& state) {
    plat::GridModel grid;
    grid.SetRowCount(kStages + 1);
    grid.SetColumnCount(1);
    for (int r = 1; r <= kStages; ++r) grid.SetItemText(r, 0, plat::format_c("%d", r));
    for (auto _ : state) {
        std::vector<int> read;
        for (int r = 1; r <= kStages; ++r) {
            int stage = 0;
            if (!ParseWholeNumber(grid.GetItemText(r, 0), stage) || stage < 1 || stage > kStages ||
                (!read.empty() && stage <= read.back()))
                state.SkipWithError("a row was refused");
            read.push_back(stage);
        }
        benchmark::DoNotOptimize(read.data());
    }
}

}  // namespace

BENCHMARK(BM_StageFactorsGrid)->Arg(kOneFactor)->Arg(kTwoFactors)->Arg(kTotalHeads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageFactorsApplyToggle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareStageGridFillAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSplitOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSplitTabChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSplitOk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGridFillAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldStressTabChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldStressExchangeAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearHeadFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearHeadSwitchOffAndOn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearHeadRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareHeadGridFillAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageFactorsXYOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageFactorsXYShadeAndRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareXYGridFillAndRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResetListOk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareResetColumnRead)->Unit(benchmark::kMillisecond);
