/*
 * Turns the phases of a mesh command into one progress bar and times them. A table gives each
 * phase its text and its percent of the bar; Begin ends the previous phase's timing, shows the new
 * text and throws if Cancel is up. Within a phase, SetProgress moves the bar inside that phase's
 * share, while PumpMessages limits how often the window is pumped. Phase boundaries and the
 * throttled calls both go through PumpNow, which handles input, records the paint gap and hands a
 * Cancel to the generator.
 */
#include "app/mesh_command_progress.h"

#include <algorithm>

#include "mesh/generator/mesh.h"
#include "plat/text.h"

namespace {

// Rows are found by the phase's number, so a new phase needs its row at the same position and the
// shares rebalanced to 100.
struct PhaseRow {
    const char* name;
    // "%lld" takes the count.
    const char* text;
    // Percent of the whole command's bar.
    double share;
};

// In the order of MeshCommandPhase; the shares add up to 100.
constexpr PhaseRow kPhases[kMeshCommandPhaseCount] = {
    {"discretize", "Discretizing %lld boundaries", 2},
    {"generate", "Generating a mesh of about %lld elements", 50},
    {"materials", "Assigning materials to %lld elements", 4},
    {"exterior", "Setting the exterior boundary condition on %lld elements", 1},
    {"restraints", "Carrying over %lld restraints", 2},
    {"groundwater", "Carrying over %lld groundwater conditions", 2},
    {"nodal_forces", "Carrying over %lld nodal forces", 1},
    {"springs", "Carrying over %lld springs", 1},
    {"liners", "Carrying over %lld liners", 3},
    {"liner_moments", "Carrying over %lld liner moments", 1},
    {"liner_hinges", "Carrying over %lld liner hinges", 1},
    {"loads", "Applying %lld distributed loads", 3},
    {"joints", "Staging %lld joints", 1},
    {"register_mesh", "Adding the mesh of %lld elements to the model", 1},
    {"colours", "Colouring %lld materials", 1},
    {"load_groups", "Updating %lld distributed loads", 3},
    {"bolts", "Checking %lld bolts against the regions", 2},
    {"interfaces", "Checking %lld structural interfaces", 1},
    {"ponded_water", "Rebuilding the ponded water of %lld stages", 2},
    {"snapshot", "Recording the undo step of %lld elements", 18},
};

}  // namespace

// The base receives only the address of cancelled_, whose initial 0 is stored after the base
// constructor has run.
CMeshCommandProgress::CMeshCommandProgress() : CProgressDialog(kTitle, &cancelled_, true, false, false) {
    SetShowDelay(kShowDelayMs);
    last_paint_ = Clock::now();
}

CMeshCommandProgress::~CMeshCommandProgress() = default;

const char* CMeshCommandProgress::PhaseName(MeshCommandPhase phase) { return kPhases[int(phase)].name; }

std::string CMeshCommandProgress::PhaseText(MeshCommandPhase phase, long long count) {
    return plat::format_c(kPhases[int(phase)].text, count);
}

double CMeshCommandProgress::PhaseShare(MeshCommandPhase phase) { return kPhases[int(phase)].share; }

// Sums the shares of the phases before this one: materials starts at 2 + 50 = 52.
double CMeshCommandProgress::PhaseStart(MeshCommandPhase phase) {
    double start = 0.0;
    for (int i = 0; i < int(phase); ++i) start += kPhases[i].share;
    return start;
}

void CMeshCommandProgress::Finish() {
    if (!running_) return;
    const Clock::time_point now = Clock::now();
    // Adds rather than assigns, so a phase begun twice keeps its total.
    seconds_[std::size_t(phase_)] += std::chrono::duration<double>(now - phase_start_).count();
    // The last stretch counts too: the window stays as it was painted last.
    longest_gap_ = std::max(longest_gap_, std::chrono::duration<double>(now - last_paint_).count());
    running_ = false;
}

bool CMeshCommandProgress::CloseUnlessCancelled() {
    // Calls PumpNow directly because PumpMessages skips the pump within 0.04 seconds of the last
    // paint and could miss a Cancel.
    if (IsOpen()) PumpNow();
    if (cancelled_) return false;
    Close();
    return true;
}

void CMeshCommandProgress::Begin(MeshCommandPhase phase, long long count) {
    Finish();
    phase_ = phase;
    running_ = true;
    phase_text_ = PhaseText(phase, count);
    CProgressDialog::SetProgress(int(PhaseStart(phase)), 100, phase_text_);
    PumpNow();
    if (cancelled_) throw CMeshCommandCancelled{};
    // The clock starts after the paint, so the time of this pump is charged to no phase.
    phase_start_ = Clock::now();
}

int CMeshCommandProgress::SetProgress(int done, int total, const std::string& text) {
    // The generator's steps: within its own phase's share of the bar.
    const double fraction = total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 0.0;
    // Step 1 of 4 in generate gives 2 + 0.25 * 50 = 14.5 percent, passed on as 1450 of 10000 to
    // keep the fraction.
    const double percent = PhaseStart(phase_) + fraction * PhaseShare(phase_);
    const std::string shown = text.empty() || !running_ ? phase_text_ : phase_text_ + ": " + text;
    return CProgressDialog::SetProgress(int(percent * 100.0), 10000, shown);
}

int CMeshCommandProgress::PumpMessages() {
    if (std::chrono::duration<double>(Clock::now() - last_paint_).count() < kPaintIntervalSeconds) return 1;
    return PumpNow();
}

int CMeshCommandProgress::PumpNow() {
    const int going_on = CProgressDialog::PumpMessages();
    Painted();
    // The generator stops at its next step once its own flag is up.
    if (cancelled_ && generating_ != nullptr) generating_->SetCancelRequested(true);
    return going_on;
}

void CMeshCommandProgress::Painted() {
    const Clock::time_point now = Clock::now();
    longest_gap_ = std::max(longest_gap_, std::chrono::duration<double>(now - last_paint_).count());
    last_paint_ = now;
}
