// An Info Viewer report printed to a PDF file, with the header and footer
// bands (their variables expanded on every page) and with the body alone:
// the time per page should not grow with the length of the report, and the
// bands should cost little beside the body.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/quarvel_print_settings.h"
#include "framework/cad/print/print_variables.h"
#include "framework/cad/print/printable_rich_edit.h"
#include "framework/cad/print/tests/printed_view.h"
#include "plat/print.h"

namespace {

namespace fs = std::filesystem;

std::string report_text(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i)
        text += "Stage " + std::to_string(i % 7 + 1) + " material " + std::to_string(i) +
                ": Young's modulus 20000 MPa, Poisson's ratio 0.25, cohesion 1.5 MPa\n";
    return text;
}

void PrintReport(benchmark::State& state) {
    const int wanted_pages = int(state.range(0));
    const bool bands = state.range(1) != 0;
    GKT_PrintVariables variables;
    CQuarvelPrintSettings settings(nullptr, &variables);
    settings.set_locale_in_inches(false);
    plat::PageSetup printer;
    settings.set_printer(&printer);
    settings.CreateDefaultProfiles();
    settings.select_profile(1, true);
    CPageSetupData data;
    settings.GetPageSetupData(data);
    data.margins = {20, 20, 20, 20};
    data.print_header = data.print_footer = bands;
    settings.SetPageSetupData(data, true);

    GKT_PrintableRichEdit report;
    report.set_band_number(CQuarvelPrintSettings::kInfoViewerKind);
    report.set_multi_page(true);
    cad_test::PrintedView view(settings, &report);
    const fs::path pdf = fs::temp_directory_path() / ("bench_print_report_" + std::to_string(::getpid()) + ".pdf");
    // The text made to fill the pages asked for, with the bands taking their room.
    int lines = wanted_pages * 60, pages = 0;
    for (int round = 0; round < 3; ++round) {
        report.SetContent(report_text(lines));
        plat::CairoFileTarget target(pdf, plat::CairoFileTarget::Format::pdf, printer.page_info());
        pages = plat::run_print_job(view, target).pages;
        if (pages == wanted_pages || pages <= 0) break;
        lines = lines * wanted_pages / pages;
    }
    for (auto _ : state) {
        plat::CairoFileTarget target(pdf, plat::CairoFileTarget::Format::pdf, printer.page_info());
        const plat::PrintJobResult result = plat::run_print_job(view, target);
        benchmark::DoNotOptimize(result.pages);
    }
    fs::remove(pdf);
    state.counters["pages"] = pages;
    state.counters["us_per_page"] = benchmark::Counter(double(pages) * 1e-6,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

BENCHMARK(PrintReport)
    ->ArgNames({"pages", "bands"})
    ->Args({20, 1})
    ->Args({200, 1})
    ->Args({20, 0})
    ->Args({200, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
