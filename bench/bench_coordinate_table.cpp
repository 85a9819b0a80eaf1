// The coordinate table with a boundary of many vertices: a file imported
// and the table read back by OK, and the table exported, each against
// reading or writing the same lines bare (the floor). The ratio shows what
// the table adds; the time per point at 10,000 and 100,000 points shows
// whether it stays linear.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/temp_folder.h"
#include "framework/core/file_section.h"
#include "framework/core/formatting.h"
#include "framework/core/point_list.h"
#include "plat/text.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/analysis/enter_coordinates_dialog.h"

namespace {

using Dlg = CEnterCoordinatesDialog;

// A boundary around a tunnel at real-world coordinates.
CPointList boundary(int count) {
    CPointList points;
    points.set_expected_count(count);
    // Each step moves x on by 0.05 and y cycles through seven offsets from 0 to 0.30, so
    // neighbouring points never coincide. Point 8, for instance, is (512346.078, 4500000.175).
    for (int i = 0; i < count; ++i) points.append({512345.678 + i * 0.05, 4500000.125 + (i % 7) * 0.05});
    return points;
}

// The count is part of the file name, so inputs of different sizes can lie in one folder. Callers
// run this before their timed loop, which keeps the writing of the input out of the measurement.
std::filesystem::path written(const TempFolder& folder, int count) {
    const std::filesystem::path path = folder.path / ("points_" + std::to_string(count) + ".txt");
    if (std::filesystem::exists(path)) return path;
    GKT_TextFile file;
    std::string error;
    file.open_write(path, error);
    // One "x,y" pair goes on each line, the layout that the bare reader below splits again at the
    // comma.
    for (const DPoint& p : boundary(count)) file.write_line(FormatRoundTrip(p.x) + "," + FormatRoundTrip(p.y));
    file.commit(error, GKT_WriteKind::snapshot);
    return path;
}

// The count is multiplied by the iterations, divided by the time and then inverted, which leaves
// seconds per point. At 10,000 points and 5 ms an iteration it shows 500 ns. Call it after the
// loop.
void per_point(benchmark::State& state) {
    state.counters["per point"] = benchmark::Counter(double(state.range(0)),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_ImportAndOk(benchmark::State& state) {
    TempFolder folder("coordinate_table");
    const std::filesystem::path path = written(folder, int(state.range(0)));
    for (auto _ : state) {
        plat::fake::CommonDialogRecorder files;
        files.answer_files({path});
        plat::fake::ScriptedDialogRunner runner;
        // The file answer and the clicks are set up before DoModal, because the dialog runs to its
        // end inside that call. Import comes first, so that OK has the file's points to accept.
        runner.expect(Dlg::IDD, [](plat::fake::DialogDriver& d) {
            d.click(Dlg::IDC_IMPORT);
            d.click(plat::IDOK);
        });
        Dlg dialog;
        if (dialog.DoModal() != plat::IDOK) state.SkipWithError("the table refused the file");
        CPointList points;
        // Reading the points back is part of the timed work, as the bare reader also ends with a
        // filled list.
        dialog.GetPoints(points);
        benchmark::DoNotOptimize(points.data());
    }
    per_point(state);
}

// The floor: the same lines read and their two numbers parsed.
void BM_ReadLinesBare(benchmark::State& state) {
    TempFolder folder("coordinate_table");
    const std::filesystem::path path = written(folder, int(state.range(0)));
    for (auto _ : state) {
        GKT_TextFile file;
        file.open_read(path);
        std::string line;
        CPointList points;
        while (file.read_line(line)) {
            const char* end = nullptr;
            // The first parse leaves end on the comma after x, so end + 1 is where y starts. For
            // "512345.678,4500000.125" the second call sees "4500000.125".
            const double x = plat::parse_double(line.c_str(), &end);
            points.append({x, plat::parse_double(end + 1)});
        }
        benchmark::DoNotOptimize(points.data());
    }
    per_point(state);
}

void BM_ShowAndExport(benchmark::State& state) {
    TempFolder folder("coordinate_table");
    // The points are built once, ahead of the loop, so the time covers showing and exporting them
    // but not computing them.
    const CPointList points = boundary(int(state.range(0)));
    const std::filesystem::path path = folder.path / "export.txt";
    for (auto _ : state) {
        plat::fake::CommonDialogRecorder files;
        files.answer_files({path});
        plat::fake::ScriptedDialogRunner runner;
        // Cancel closes the dialog once the export is done, so the work of OK stays out of this
        // figure.
        runner.expect(Dlg::IDD, [](plat::fake::DialogDriver& d) {
            d.click(Dlg::IDC_EXPORT);
            d.click(plat::IDCANCEL);
        });
        Dlg dialog;
        dialog.SetPoints(points);
        dialog.DoModal();
    }
    per_point(state);
}

// The floor: the same lines written.
void BM_WriteLinesBare(benchmark::State& state) {
    TempFolder folder("coordinate_table");
    const CPointList points = boundary(int(state.range(0)));
    const std::filesystem::path path = folder.path / "export.txt";
    for (auto _ : state) {
        GKT_TextFile file;
        std::string error;
        file.open_write(path, error);
        for (const DPoint& p : points) file.write_line(FormatRoundTrip(p.x) + "," + FormatRoundTrip(p.y));
        // The commit belongs to the timed part, so the floor includes finishing the file and not
        // just formatting its lines.
        file.commit(error, GKT_WriteKind::user_save);
    }
    per_point(state);
}

}  // namespace

// The two sizes lie a factor of ten apart. Linear work keeps "per point" about equal between them,
// while quadratic work would raise it about tenfold.
BENCHMARK(BM_ImportAndOk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLinesBare)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowAndExport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLinesBare)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
