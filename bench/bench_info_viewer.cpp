// The Info Viewer's text: lines of mixed kinds written through the report
// writer, the RTF string streamed into the control and laid out for its
// first screen, and saved. The peers, in the same run: the same text loaded
// as plain text, and the same bytes written to a file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/cad/view/framework_ids.h"
#include "framework/cad/view/info_report_writer.h"
#include "framework/cad/view/info_viewer.h"
#include "plat/command.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/fake_window_host.h"

namespace fs = std::filesystem;

namespace {

using Kind = GKT_InfoLineKind;

fs::path bench_folder() {
    const fs::path folder = fs::temp_directory_path() / ("quarvel-bench-info-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

// A report's lines, made before the timing.
const std::vector<std::string>& line_texts(int lines) {
    static std::vector<std::string> texts;
    while (int(texts.size()) < lines)
        texts.push_back("Line " + std::to_string(texts.size()) + ": Young's modulus 20000 MPa, cohesion {c} = 0.5");
    return texts;
}

// A report's mix: headings, bold names, text in runs, table rows.
void write_lines(CInfoReportWriter& writer, int lines) {
    static const Kind kinds[] = {Kind::heading, Kind::bold_line, Kind::text, Kind::run, Kind::text,
                                 Kind::sub_heading, Kind::small_text, Kind::small_text};
    const std::vector<std::string>& texts = line_texts(lines);
    for (int i = 0; i < lines; ++i) {
        const Kind kind = kinds[i % 8];
        if (kind == Kind::small_text)
            writer.WriteIndentedLine(texts[std::size_t(i)], kind, 2);
        else
            writer.WriteLine(texts[std::size_t(i)], kind);
    }
}

// A viewer in a window of 800 x 600, its text as the writer leaves it.
struct ShownViewer {
    ShownViewer() : host({800, 600}, &viewer) {}
    void fill(int lines) {
        CInfoReportWriter writer;
        writer.SetViewer(&viewer);
        viewer.SelectAllText();
        viewer.BeginRtf(false);
        write_lines(writer, lines);
        viewer.EndRtf();
    }
    CInfoViewer viewer;
    FakeWindowHost host;
};

// Writing, streaming in and the first screen's layout, as a first update does.
void BM_WriteAndLoadReport(benchmark::State& state) {
    const int lines = int(state.range(0));
    for (auto _ : state) {
        ShownViewer shown;
        shown.fill(lines);
        benchmark::DoNotOptimize(shown.viewer.rich_edit().GetLineCount());
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_WriteAndLoadReport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The peer of loading: the report's text given to the control, shown in
// the same window, as plain text.
void BM_PlainTextContent(benchmark::State& state) {
    const int lines = int(state.range(0));
    ShownViewer made;
    made.fill(lines);
    const std::string text = made.viewer.rich_edit().GetText();
    for (auto _ : state) {
        ShownViewer shown;
        shown.viewer.rich_edit().attach_host(&shown.host);
        shown.viewer.rich_edit().SetContent(text);
        benchmark::DoNotOptimize(shown.viewer.rich_edit().GetLineCount());
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_PlainTextContent)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Save as .rtf, the file dialog answered at once.
void BM_SaveReport(benchmark::State& state) {
    const int lines = int(state.range(0));
    ShownViewer shown;
    shown.fill(lines);
    const fs::path file = bench_folder() / "report.rtf";
    plat::fake::CommonDialogRecorder dialogs;
    for (auto _ : state) {
        dialogs.answer_files({file});
        plat::execute_command(shown.viewer, GKT_CMD_SAVE_AS_RTF);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(shown.viewer.GetRtf().size()));
    fs::remove_all(file.parent_path());
}
BENCHMARK(BM_SaveReport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The peer of saving: the same bytes written to a file and synced.
void BM_WriteSameBytes(benchmark::State& state) {
    const int lines = int(state.range(0));
    ShownViewer shown;
    shown.fill(lines);
    const std::string& bytes = shown.viewer.GetRtf();
    const fs::path file = bench_folder() / "bytes.rtf";
    for (auto _ : state) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fsync(fd) != 0)
            state.SkipWithError("the file could not be written");
        if (fd >= 0) ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
    fs::remove_all(file.parent_path());
}
BENCHMARK(BM_WriteSameBytes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
