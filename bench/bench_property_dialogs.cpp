// The joint dialogs on the dialog fakes. Opening Define Joint Properties on
// 20 joints staged in all 300 stages until its first paint, against the
// smallest dialog of the kind (Copy As) and the table copy the opener makes.
// One cell edit in the staged factors' grid with its summary refreshed, at
// 10 and 300 rows, against reading the grid alone. Opening Define Hydraulic
// Properties on 40 materials whose line changes in each of 300 stages until
// its first paint, and reading a 300-row grid of staged lines, against the
// same joint dialog and Copy As peers. The same for the material dialogs:
// Define Material Properties on 40 materials staged in all 300 stages (the
// table copied in, the tabs, the first load, the first paint), and a cell
// edit of the staged material grid at 300 rows.
// Define Liner Properties on 20 liners staged in 300 stages to its first
// paint (peer: the joint dialog), a cell edit of the staged liner grid at 300
// rows with its summary (peer: the staged joint grid), and Define Composite
// Properties' summary after a list change (peer: the grid read).
// Define Bolt Properties on 20 cables of 100 bulges each, and the Stage
// Factors grid of 300 stages, each to its first paint.
// The liner designer's section picker on 271 shapes (filled, sized, the
// first preview painted; peer: the bar picker's 27 rows), and the designer's
// preview rebuilt for 40 layers of 50 bars and 20 sections (peer: the two
// default layers).
// The Assign roll-up's opening and type change on a meshed model of 100,000
// elements (below).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/meshed_tunnel_document.h"
#include "framework/cad/drawing/context.h"
#include "framework/core/info_document.h"
#include "framework/core/units.h"
#include "model/objects/settings/groundwater_settings.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_describer.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/loads/bolt.h"
#include "plat/text.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/properties/copy_properties_dialog.h"
#include "ui/properties/assign_rollup.h"
#include "ui/properties/bolt_properties_dialog.h"
#include "ui/properties/hydraulic_properties_dialog.h"
#include "ui/properties/composite_properties_dialog.h"
#include "ui/properties/joint_properties_dialog.h"
#include "ui/properties/liner_designer_dialog.h"
#include "ui/properties/liner_properties_dialog.h"
#include "ui/properties/material_properties_dialog.h"
#include "ui/properties/pick_standard_dialogs.h"
#include "ui/properties/stage_factor_dialog.h"
#include "ui/properties/standard_sections.h"
#include "ui/properties/staged_joint_dialog.h"
#include "ui/properties/staged_liner_dialog.h"
#include "ui/properties/staged_material_dialog.h"

namespace {

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

// A line per stage with defined factors, as the report's describer writes
// the changes.
class StageListing : public CPropertyDescriber {
public:
    void WriteJointStageChanges(GKT_InfoSection& out, const CProjectSettings& settings, const CJointProperties& joint,
                                const GKT_Units&) const override {
        out.add_line(GKT_InfoLineKind::small_text, "Normal stiffness: " + plat::format_double("%g", joint.normal_stiffness));
        for (int k = 0; k < settings.analysis().GetStageCount(); ++k) {
            const CJointStageFactors& entry = joint.stage_factors[std::size_t(k)];
            if (!entry.defined) continue;
            out.add_line(GKT_InfoLineKind::small_heading, "Properties changed in " + settings.analysis().GetStageName(k));
            out.add_line(GKT_InfoLineKind::small_text,
                         "Normal stiffness: " + plat::format_double("%g", joint.normal_stiffness * entry.factors[0]));
        }
    }
    void WriteMaterialStageChanges(GKT_InfoSection& out, const CProjectSettings& settings,
                                   const CMaterialProperties& material, const GKT_Units&) const override {
        for (int k = 0; k < settings.analysis().GetStageCount(); ++k) {
            const CMaterialStageFactors& entry = material.stage_factors[std::size_t(k)];
            if (!entry.marked) continue;
            out.add_line(GKT_InfoLineKind::small_heading, "Properties changed in " + settings.analysis().GetStageName(k));
            out.add_line(GKT_InfoLineKind::small_text,
                         "Cohesion: " + plat::format_double("%g", material.peak_cohesion * entry.Factor(13)));
        }
    }
};

// 300 stages; every joint staged in every stage, slip from stage 2.
CProjectSettings& staged_model() {
    static CProjectSettings settings = [] {
        CProjectSettings s;
        s.analysis().SetNumStages(300);
        for (CJointProperties& joint : s.model_data().joints) {
            joint.staged_slip = 1;
            joint.slip_criterion = CJointProperties::kMohrCoulomb;
            for (int k = 0; k < 300; ++k) {
                CJointStageFactors& entry = joint.stage_factors[std::size_t(k)];
                entry.defined = 1;
                entry.slip_allowed = k >= 1;
                entry.factors[CJointStageFactors::kCohesion] = 1.0 + 0.001 * k;
            }
        }
        return s;
    }();
    return settings;
}

void BM_OpenJointDialogToFirstPaint(benchmark::State& state) {
    CProjectSettings& settings = staged_model();
    const GKT_Units units(kUnitsMetricMPa);
    for (auto _ : state) {
        ScriptedDialogRunner runner;
        runner.expect(CJointPropertiesDialog::IDD, [](DialogDriver& d) {
            benchmark::DoNotOptimize(d.paint(CJointPropertiesDialog::IDC_TABS));
            benchmark::DoNotOptimize(d.paint(CJointPropertiesDialog::IDC_COLOUR));
            d.click(plat::IDCANCEL);
        });
        CJointPropertiesDialog dialog(settings, units, 0);
        dialog.m_joints = settings.model_data().joints;
        dialog.m_default_colours = settings.model_data().joint_colours;
        dialog.m_used.assign(20, 1);
        dialog.m_stage_count = 300;
        dialog.DoModal();
    }
}
BENCHMARK(BM_OpenJointDialogToFirstPaint)->Unit(benchmark::kMillisecond);

// The smallest dialog of the kind, to its first paint.
void BM_OpenCopyAsDialogToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        ScriptedDialogRunner runner;
        runner.expect(CCopyAsDialog::IDD, [](DialogDriver& d) {
            benchmark::DoNotOptimize(d.paint(CCopyAsDialog::IDC_NAME));
            d.click(plat::IDCANCEL);
        });
        CCopyAsDialog dialog;
        dialog.DoModal();
    }
}
BENCHMARK(BM_OpenCopyAsDialogToFirstPaint)->Unit(benchmark::kMillisecond);

// The opener's copy of the table in and out.
void BM_CopyJointTable(benchmark::State& state) {
    const std::vector<CJointProperties>& table = staged_model().model_data().joints;
    for (auto _ : state) {
        std::vector<CJointProperties> copy = table;
        benchmark::DoNotOptimize(copy.data());
        std::vector<CJointProperties> back = copy;
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(BM_CopyJointTable)->Unit(benchmark::kMillisecond);

// The staged dialog on the first joint with its first `rows` stages defined.
template <class Body>
void with_staged_dialog(int rows, Body body) {
    CProjectSettings& settings = staged_model();
    const GKT_Units units(kUnitsMetricMPa);
    CJointProperties record = settings.model_data().joints[0];
    for (int k = rows; k < kStageSlotCount; ++k) record.stage_factors[std::size_t(k)].defined = 0;
    StageListing describer;
    ScriptedDialogRunner runner;
    runner.expect(CStagedJointDialog::IDD, [&](DialogDriver& d) {
        body(d, dynamic_cast<CStagedJointDialog&>(d.dialog()));
        d.click(plat::IDCANCEL);
    });
    CStagedJointDialog dialog(units, settings, 2);
    dialog.SetStageCount(300);
    dialog.SetRecord(&record);
    dialog.SetCriterion(CJointProperties::kMohrCoulomb);
    dialog.SetDescriber(&describer);
    dialog.DoModal();
}

void BM_StagedCellEditWithSummary(benchmark::State& state) {
    with_staged_dialog(int(state.range(0)), [&](DialogDriver& d, CStagedJointDialog& dialog) {
        const plat::Rect cell = dialog.grid().CellRect(1, 4);
        d.click_at(CStagedJointDialog::IDC_GRID, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        int i = 0;
        for (auto _ : state) {
            // A cell typed and ended with Return, as the user edits it.
            d.chars(CStagedJointDialog::IDC_GRID, (++i % 2) ? "0.75" : "0.5");
            d.key(CStagedJointDialog::IDC_GRID, plat::VK_UP);
            benchmark::DoNotOptimize(dialog.summary().GetText());
        }
    });
}
BENCHMARK(BM_StagedCellEditWithSummary)->Arg(10)->Arg(300)->Unit(benchmark::kMillisecond);

// The floor: the grid read once into its entries.
void BM_StagedGridRead(benchmark::State& state) {
    with_staged_dialog(int(state.range(0)), [&](DialogDriver&, CStagedJointDialog& dialog) {
        std::vector<CJointStageFactors> entries;
        std::vector<int> stages;
        for (auto _ : state) {
            benchmark::DoNotOptimize(dialog.ReadGrid(entries, stages).ok);
        }
    });
}
BENCHMARK(BM_StagedGridRead)->Arg(10)->Arg(300)->Unit(benchmark::kMillisecond);

// 300 stages; every material staged in every stage.
CProjectSettings& staged_materials() {
    static CProjectSettings settings = [] {
        CProjectSettings s;
        s.analysis().SetNumStages(300);
        for (CMaterialProperties& material : s.model_data().materials) {
            material.stage_factors_on = 1;
            material.material_type = CMaterialProperties::kPlastic;
            for (int k = 0; k < 300; ++k) {
                CMaterialStageFactors& entry = material.stage_factors[std::size_t(k)];
                entry.marked = 1;
                entry.Factor(CMaterialStageFactors::kPeakCohesion) = 1.0 + 0.001 * k;
            }
        }
        return s;
    }();
    return settings;
}

void BM_OpenMaterialDialogToFirstPaint(benchmark::State& state) {
    CProjectSettings& settings = staged_materials();
    const GKT_Units units(kUnitsMetricMPa);
    for (auto _ : state) {
        ScriptedDialogRunner runner;
        runner.expect(CMaterialPropertiesDialog::IDD, [](DialogDriver& d) {
            benchmark::DoNotOptimize(d.paint(CMaterialPropertiesDialog::IDC_TABS));
            benchmark::DoNotOptimize(d.paint(CMaterialPropertiesDialog::IDC_COLOUR));
            d.click(plat::IDCANCEL);
        });
        CMaterialPropertiesDialog dialog(settings, units, 0);
        dialog.m_materials = settings.model_data().materials;
        dialog.m_default_colours = settings.model_data().material_colours;
        dialog.m_used.assign(40, 1);
        dialog.DoModal();
    }
}
BENCHMARK(BM_OpenMaterialDialogToFirstPaint)->Unit(benchmark::kMillisecond);

// The opener's copy of the material table in and out.
void BM_CopyMaterialTable(benchmark::State& state) {
    const std::vector<CMaterialProperties>& table = staged_materials().model_data().materials;
    for (auto _ : state) {
        std::vector<CMaterialProperties> copy = table;
        benchmark::DoNotOptimize(copy.data());
        std::vector<CMaterialProperties> back = copy;
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(BM_CopyMaterialTable)->Unit(benchmark::kMillisecond);

// The staged material dialog on the first material with `rows` stages.
template <class Body>
void with_staged_material(int rows, Body body) {
    CProjectSettings& settings = staged_materials();
    const GKT_Units units(kUnitsMetricMPa);
    CMaterialProperties record = settings.model_data().materials[0];
    for (int k = rows; k < kStageSlotCount; ++k) record.stage_factors[std::size_t(k)].marked = 0;
    StageListing describer;
    ScriptedDialogRunner runner;
    runner.expect(CStagedMaterialDialog::IDD, [&](DialogDriver& d) {
        body(d, dynamic_cast<CStagedMaterialDialog&>(d.dialog()));
        d.click(plat::IDCANCEL);
    });
    CStagedMaterialDialog dialog(units, settings);
    dialog.SetStageCount(300);
    dialog.SetMaterial(&record);
    dialog.SetDescriber(&describer);
    dialog.DoModal();
}

void BM_StagedMaterialCellEditWithSummary(benchmark::State& state) {
    with_staged_material(int(state.range(0)), [&](DialogDriver& d, CStagedMaterialDialog& dialog) {
        const plat::Rect cell = dialog.grid().CellRect(1, 5);
        d.click_at(CStagedMaterialDialog::IDC_GRID, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        int i = 0;
        for (auto _ : state) {
            d.chars(CStagedMaterialDialog::IDC_GRID, (++i % 2) ? "0.75" : "0.5");
            d.key(CStagedMaterialDialog::IDC_GRID, plat::VK_UP);
            benchmark::DoNotOptimize(dialog.summary().GetText());
        }
    });
}
BENCHMARK(BM_StagedMaterialCellEditWithSummary)->Arg(10)->Arg(300)->Unit(benchmark::kMillisecond);

// The floor: the material grid read once into its entries.
void BM_StagedMaterialGridRead(benchmark::State& state) {
    with_staged_material(int(state.range(0)), [&](DialogDriver&, CStagedMaterialDialog& dialog) {
        std::vector<CMaterialStageFactors> entries;
        std::vector<int> stages;
        for (auto _ : state) {
            benchmark::DoNotOptimize(dialog.CollectFactors(entries, stages).ok);
        }
    });
}
BENCHMARK(BM_StagedMaterialGridRead)->Arg(10)->Arg(300)->Unit(benchmark::kMillisecond);


// 20 plain strand cables, each with 100 bulges, the last one shown.
void BM_OpenBoltDialogToFirstPaint(benchmark::State& state) {
    const GKT_Units units(kUnitsMetricMPa);
    std::vector<double> bulges;
    for (int i = 0; i < 100; ++i) bulges.push_back(0.5 + i);
    CPropertyDialogs::DefineBolts request;
    request.units = &units;
    for (int i = 0; i < 20; ++i) {
        CBoltProperties bolt;
        bolt.SetName("Bolt " + std::to_string(i + 1));
        bolt.bolt_type = kBoltPlainStrandCable;
        bolt.bulges_on = 1;
        bolt.SetBulges(bulges);
        request.bolts.records.push_back(bolt);
        request.colours.push_back(plat::Colour(0x0A0A0A * i));
    }
    request.bolts.used.assign(20, 1);
    request.bolts_exist = true;
    request.last_index = 19;
    for (auto _ : state) {
        ScriptedDialogRunner runner;
        runner.expect(CBoltPropertiesDialog::IDD, [](DialogDriver& d) {
            benchmark::DoNotOptimize(d.paint(CBoltPropertiesDialog::IDC_TABS));
            benchmark::DoNotOptimize(d.paint(CBoltPropertiesDialog::IDC_COLOUR));
            d.click(plat::IDCANCEL);
        });
        CPropertyDialogs::DefineBolts copy = request;
        benchmark::DoNotOptimize(RunBoltPropertiesDialog(copy, nullptr));
    }
}
BENCHMARK(BM_OpenBoltDialogToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_OpenStageFactorsToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        ScriptedDialogRunner runner;
        runner.expect(CStageFactorDialog::IDD, [](DialogDriver& d) {
            benchmark::DoNotOptimize(d.paint(CStageFactorDialog::IDC_GRID));
            d.click(plat::IDCANCEL);
        });
        CStageFactorDialog dialog;
        dialog.SetStageCount(300);
        dialog.DoModal();
    }
}
BENCHMARK(BM_OpenStageFactorsToFirstPaint)->Unit(benchmark::kMillisecond);
// 40 materials, each staged with a change of line (1 and 2 in turn) in
// every one of 300 stages.
std::vector<CMaterialProperties> materials_with_staged_lines() {
    std::vector<CMaterialProperties> materials(40);
    for (std::size_t m = 0; m < materials.size(); ++m) {
        materials[m].SetName("Material " + std::to_string(m + 1));
        materials[m].staged_piezo = 1;
        for (int k = 0; k < kStageSlotCount; ++k) materials[m].SetStagePiezoNumber(k, 1 + (k + int(m)) % 2);
    }
    return materials;
}

CGroundwaterSettings two_lines() {
    CGroundwaterSettings groundwater;
    groundwater.Reserve(1);
    groundwater.Reserve(2);
    return groundwater;
}

void BM_OpenHydraulicDialogToFirstPaint(benchmark::State& state) {
    const std::vector<CMaterialProperties> materials = materials_with_staged_lines();
    const CGroundwaterSettings groundwater = two_lines();
    for (auto _ : state) {
        ScriptedDialogRunner runner;
        runner.expect(CHydraulicPropertiesDialog::IDD, [](DialogDriver& d) {
            benchmark::DoNotOptimize(d.paint(CHydraulicPropertiesDialog::IDC_TABS));
            benchmark::DoNotOptimize(d.paint(CHydraulicPropertiesDialog::IDC_GRID));
            d.click(plat::IDCANCEL);
        });
        CHydraulicPropertiesDialog dialog(groundwater, 300, 0);
        dialog.m_materials = materials;
        dialog.m_used.assign(materials.size(), 1);
        dialog.DoModal();
    }
}
BENCHMARK(BM_OpenHydraulicDialogToFirstPaint)->Unit(benchmark::kMillisecond);

// The stage lines of a 300-row grid into a record.
void BM_ReadPiezoGrid300(benchmark::State& state) {
    CComboCellGrid grid;
    grid.SetColumnCount(2);
    grid.SetFixedRowCount(1);
    grid.SetRowCount(301);
    for (int r = 1; r <= 300; ++r) {
        grid.SetItemText(r, CHydraulicPropertiesDialog::kStageCol, r == 1 ? "1" : std::to_string(r));
        grid.SetItemText(r, CHydraulicPropertiesDialog::kPiezoCol, r % 2 ? "1" : "2");
    }
    CMaterialProperties record;
    for (auto _ : state) {
        CHydraulicPropertiesDialog::ReadPiezoGrid(grid, record);
        benchmark::DoNotOptimize(record.GetStagePiezoNumber(304));
    }
}
BENCHMARK(BM_ReadPiezoGrid300)->Unit(benchmark::kMicrosecond);

// 300 stages; every liner staged in every stage.
CProjectSettings& staged_liner_model() {
    static CProjectSettings settings = [] {
        CProjectSettings s;
        s.analysis().SetNumStages(300);
        for (CLinerProperties& liner : s.model_data().liners) {
            liner.staged = 1;
            liner.material_type = CLinerProperties::kPlastic;
            for (int k = 0; k < 300; ++k) {
                CLinerStageFactors& entry = liner.stage_factors[std::size_t(k)];
                entry.marked = 1;
                entry.factors[CLinerStageFactors::kThickness] = 1.0 - 0.001 * k;
            }
        }
        return s;
    }();
    return settings;
}

class LinerStageListing : public CPropertyDescriber {
public:
    void WriteLinerStageChanges(GKT_InfoSection& out, const CProjectSettings& settings, const CLinerProperties& liner,
                                const GKT_Units&) const override {
        for (int k = 0; k < settings.analysis().GetStageCount(); ++k) {
            const CLinerStageFactors& entry = liner.stage_factors[std::size_t(k)];
            if (!entry.marked) continue;
            out.add_line(GKT_InfoLineKind::small_heading, "Properties changed in " + settings.analysis().GetStageName(k));
            out.add_line(GKT_InfoLineKind::small_text,
                         "Thickness: " + plat::format_double("%g", liner.thickness * entry.factors[CLinerStageFactors::kThickness]));
        }
    }
    void DescribeLinerProperties(std::string& text, const CLinerProperties& liner, const GKT_Units&, int, std::string*,
                                 bool) const override {
        text = "Thickness: " + plat::format_double("%g", liner.thickness);
    }
};

void BM_OpenLinerDialogToFirstPaint(benchmark::State& state) {
    CProjectSettings& settings = staged_liner_model();
    const GKT_Units units(kUnitsMetricMPa);
    for (auto _ : state) {
        ScriptedDialogRunner runner;
        runner.expect(CLinerPropertiesDialog::IDD, [](DialogDriver& d) {
            benchmark::DoNotOptimize(d.paint(CLinerPropertiesDialog::IDC_TABS));
            benchmark::DoNotOptimize(d.paint(CLinerPropertiesDialog::IDC_COLOUR));
            d.click(plat::IDCANCEL);
        });
        CLinerPropertiesDialog dialog(units, 0);
        dialog.SetSettings(&settings);
        dialog.m_liners = settings.model_data().liners;
        dialog.m_default_colours = settings.model_data().liner_colours;
        dialog.m_used.assign(20, 1);
        dialog.DoModal();
    }
}
BENCHMARK(BM_OpenLinerDialogToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_StagedLinerCellEditWithSummary(benchmark::State& state) {
    CProjectSettings& settings = staged_liner_model();
    const GKT_Units units(kUnitsMetricMPa);
    CLinerProperties record = settings.model_data().liners[0];
    LinerStageListing describer;
    ScriptedDialogRunner runner;
    runner.expect(CStagedLinerDialog::IDD, [&](DialogDriver& d) {
        auto& dialog = dynamic_cast<CStagedLinerDialog&>(d.dialog());
        const plat::Rect cell = dialog.grid().CellRect(1, 1);
        d.click_at(CStagedLinerDialog::IDC_GRID, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        int i = 0;
        for (auto _ : state) {
            d.chars(CStagedLinerDialog::IDC_GRID, (++i % 2) ? "0.75" : "0.5");
            d.key(CStagedLinerDialog::IDC_GRID, plat::VK_UP);
            benchmark::DoNotOptimize(dialog.summary().GetText());
        }
        d.click(plat::IDCANCEL);
    });
    CStagedLinerDialog dialog(units, settings);
    dialog.SetStageCount(300);
    dialog.SetLiner(&record);
    dialog.SetElastic(false);
    dialog.SetDescriber(&describer);
    dialog.DoModal();
}
BENCHMARK(BM_StagedLinerCellEditWithSummary)->Unit(benchmark::kMillisecond);

void BM_CompositeSummaryOnListChange(benchmark::State& state) {
    CProjectSettings& settings = staged_liner_model();
    const GKT_Units units(kUnitsMetricMPa);
    LinerStageListing describer;
    ScriptedDialogRunner runner;
    runner.expect(CCompositePropertiesDialog::IDD, [&](DialogDriver& d) {
        d.select(CCompositePropertiesDialog::IDC_TYPE, 6);
        int i = 0;
        for (auto _ : state) {
            d.select(CCompositePropertiesDialog::IDC_LINER2, (++i % 2) ? 3 : 4);
            benchmark::DoNotOptimize(dynamic_cast<CLayeredPropertiesDialog&>(d.dialog()).summary().GetText());
        }
        d.click(plat::IDCANCEL);
    });
    CCompositePropertiesDialog dialog(&units, &settings, &describer, 0);
    dialog.m_records = settings.model_data().composite_properties;
    dialog.m_liners = settings.model_data().liners;
    dialog.m_joints = settings.model_data().joints;
    dialog.DoModal();
}
BENCHMARK(BM_CompositeSummaryOnListChange)->Unit(benchmark::kMillisecond);

// The full table's 271 rows: the shapes held, then made-up ones of falling depth.
void FillSectionTableTo271() {
    for (int i = GetStandardSectionCount(); i < 271; ++i)
        AddStandardSection(plat::format_c("W%dx%d", 1000 - 3 * i, 400 - i), 1000 - 3 * i, 300, 20, 12,
                           plat::format_c("W%dx%d", 40 - i / 10, 270 - i));
}

void BM_OpenSectionPickerToFirstPreview(benchmark::State& state) {
    FillSectionTableTo271();
    for (auto _ : state) {
        ScriptedDialogRunner runner;
        runner.expect(CPickSteelSectionDialog::IDD, [](DialogDriver& d) {
            benchmark::DoNotOptimize(d.paint(CPickSteelSectionDialog::IDC_PREVIEW));
            d.click(plat::IDCANCEL);
        });
        CPickSteelSectionDialog dialog(nullptr);
        dialog.DoModal();
    }
    state.counters["rows"] = GetStandardSectionCount();
}
BENCHMARK(BM_OpenSectionPickerToFirstPreview)->Unit(benchmark::kMillisecond);

void BM_OpenRebarPicker(benchmark::State& state) {
    for (auto _ : state) {
        ScriptedDialogRunner runner;
        runner.expect(CPickRebarDialog::IDD, [](DialogDriver& d) {
            benchmark::DoNotOptimize(d.paint(CPickRebarDialog::IDC_GRID));
            d.click(plat::IDCANCEL);
        });
        CPickRebarDialog dialog;
        dialog.DoModal();
    }
}
BENCHMARK(BM_OpenRebarPicker)->Unit(benchmark::kMillisecond);

// Arg 1: 40 layers of 50 bars and 20 sections; 0: the opening's two layers.
void BM_DesignerUpdatePreview(benchmark::State& state) {
    const bool large = state.range(0) != 0;
    GKT_Units units(kUnitsMetricMPa);
    GKT_Context context;
    context.set_units(&units);
    ScriptedDialogRunner runner;
    runner.expect(CLinerDesignerDialog::IDD, [&](DialogDriver& d) {
        auto& dialog = dynamic_cast<CLinerDesignerDialog&>(d.dialog());
        if (large) {
            CGridCtrl& bars = dialog.bar_grid();
            bars.SetRowCount(41);
            for (int r = 1; r <= 40; ++r) {
                const std::string row[] = {plat::format_c("%d", r), "50", "25", plat::format_c("%d", 10 * r), "30"};
                for (int c = 0; c < 5; ++c) bars.SetItemText(r, c, row[c]);
            }
            CGridCtrl& sections = dialog.section_grid();
            sections.SetRowCount(21);
            for (int r = 1; r <= 20; ++r) {
                const std::string row[] = {plat::format_c("%d", r), plat::format_c("%d", 30 * r - 300), "356",
                                           "369", "369", "18", "18", "11.2"};
                for (int c = 0; c < 8; ++c) sections.SetItemText(r, c, row[c]);
            }
            const plat::Rect cell = bars.CellRect(1, 2);
            d.click_at(CLinerDesignerDialog::IDC_BARS, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
            if (dialog.layers().size() != 40 || dialog.sections().size() != 20) state.SkipWithError("grids not read");
        }
        for (auto _ : state) {
            dialog.UpdatePreview();
            benchmark::DoNotOptimize(dialog.preview().get_entity_manager().get_entity_count());
        }
        d.click(plat::IDCANCEL);
    });
    CLinerDesignerDialog dialog(&context);
    dialog.DoModal();
}
BENCHMARK(BM_DesignerUpdatePreview)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The Assign roll-up on a meshed model of about 100,000 elements with liners
// round the opening, 40 materials, two bolts, a joint and a structural
// interface: opening it until the first paint of its controls and of the
// shown panel (the type list, all six panels made), and a type change with
// the new panel's paint. Peers in the same run: the Copy As dialog's opening
// above, and the liner count the type list asks, kept with the stage mesh,
// beside a scan of the mesh's elements.
bench_document::MeshedTunnelDocument& assign_model() {
    static bench_document::MeshedTunnelDocument m(100.0, 2, "bench_assign_rollup");
    static const bool ready = [] {
        const double spacing = tunnel_model::SpacingForThousands(100.0);
        const tunnel_model::Tunnel tunnel =
            tunnel_model::Moved(tunnel_model::MakeTunnel(spacing), bench_document::kX0, bench_document::kY0);
        std::vector<std::uint8_t> presence(kStageCount, 1);
        CStageMesh* mesh = m.doc->GetStageMesh();
        for (std::size_t i = 0; mesh && i < tunnel.opening.size(); ++i)
            mesh->AddLinerAlongPath(tunnel.opening[i], tunnel.opening[(i + 1) % tunnel.opening.size()], 1,
                                    presence.data(), false);
        GKT_EntityManager& manager = m.doc->get_entity_manager();
        const auto at = [](double x, double y) { return DPoint{bench_document::kX0 + x, bench_document::kY0 + y}; };
        Add<CSupport_Bolts>(manager, CPointList{at(10, 10), at(15, 12)});
        Add<CSupport_Bolts>(manager, CPointList{at(80, 10), at(85, 12)});
        Add<CBound_Joint>(manager, CPointList{at(5, 40), at(95, 40)});
        Add<CEnt_StructuralInterface>(manager, CPointList{at(5, 45), at(95, 45)});
        return true;
    }();
    (void)ready;
    return m;
}

// Every shown control of the dialog painted once.
void paint_shown(DialogDriver d) {
    for (const auto& item : d.dialog().items())
        if (item->IsWindowVisible()) benchmark::DoNotOptimize(d.paint(item->GetDlgCtrlID()));
}

void BM_OpenAssignRollupToFirstPaint(benchmark::State& state) {
    bench_document::MeshedTunnelDocument& model = assign_model();
    if (!model.error.empty()) return state.SkipWithError(model.error.c_str());
    ScriptedDialogRunner runner;
    std::size_t types = 0;
    for (auto _ : state) {
        model.doc->GetToolSettings().assignment_kind = CAssignRollup::kMaterials;
        CAssignRollup rollup(nullptr);
        rollup.SetDocument(model.doc.get());
        if (!rollup.Create()) return state.SkipWithError("the roll-up was not made");
        paint_shown(runner.driver_of(rollup));
        paint_shown(runner.driver_of(*rollup.panel(CAssignRollup::kMaterials)));
        types = rollup.type_list().size();
        rollup.DestroyWindow();
    }
    if (types != CAssignRollup::kTypeCount) state.SkipWithError("not every type is listed");
    state.counters["types"] = double(types);
    state.counters["elements"] = double(model.doc->GetStageMesh()->GetElementCount());
    state.counters["liner_elements"] = double(model.doc->GetStageMesh()->GetLinerElementCount());
}
BENCHMARK(BM_OpenAssignRollupToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_AssignRollupTypeChange(benchmark::State& state) {
    bench_document::MeshedTunnelDocument& model = assign_model();
    if (!model.error.empty()) return state.SkipWithError(model.error.c_str());
    ScriptedDialogRunner runner;
    model.doc->GetToolSettings().assignment_kind = CAssignRollup::kMaterials;
    CAssignRollup rollup(nullptr);
    rollup.SetDocument(model.doc.get());
    if (!rollup.Create()) return state.SkipWithError("the roll-up was not made");
    DialogDriver d = runner.driver_of(rollup);
    int index = 0;
    for (auto _ : state) {
        index = index == 0 ? 1 : 0;
        d.select(CAssignRollup::IDC_TYPE, index);
        paint_shown(runner.driver_of(*rollup.panel(rollup.GetCurrentType())));
    }
    rollup.DestroyWindow();
}
BENCHMARK(BM_AssignRollupTypeChange)->Unit(benchmark::kMillisecond);

// The liner count the type list asks for, kept with the stage mesh...
void BM_LinerElementCount(benchmark::State& state) {
    const CStageMesh* mesh = assign_model().doc->GetStageMesh();
    for (auto _ : state) benchmark::DoNotOptimize(mesh->GetLinerElementCount());
}
BENCHMARK(BM_LinerElementCount)->Unit(benchmark::kNanosecond);

// ...against a pass over the mesh's elements, the floor of a count made by
// scanning at each opening.
void BM_ScanElementsPeer(benchmark::State& state) {
    const CStageMesh* mesh = assign_model().doc->GetStageMesh();
    for (auto _ : state) {
        int sum = 0;
        const CMeshElement* first = mesh->GetFirstElement();
        for (const CMeshElement* e = first; e; e = e->next == first ? nullptr : e->next) sum += e->outside ? 0 : 1;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ScanElementsPeer)->Unit(benchmark::kMicrosecond);
