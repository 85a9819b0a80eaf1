#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "framework/cad/controls/progress_dialog.h"

class QXMesh;

// The steps of the Discretize and Mesh and the Mesh commands, in the order
// they run: the discretization, the generator, what the document puts on the
// new mesh, the commit's rebuilds and the undo snapshot.
enum class MeshCommandPhase : int {
    discretize,
    generate,
    materials,
    exterior,
    restraints,
    groundwater,
    nodal_forces,
    springs,
    liners,
    liner_moments,
    liner_hinges,
    loads,
    joints,
    register_mesh,
    colours,
    load_groups,
    bolts,
    interfaces,
    ponded_water,
    snapshot,
};
constexpr int kMeshCommandPhaseCount = int(MeshCommandPhase::snapshot) + 1;

// Raised at a phase boundary once the user has pressed Cancel; the command
// running the phases catches it and puts the model back.
struct CMeshCommandCancelled {};

// The progress window of a mesh command: the phase with its count and the
// share of the whole command done, shown once the command has run for half a
// second, painted at every phase boundary and every step of the generator,
// and its Cancel honoured at the next phase boundary (inside the generator at
// its next step). It also keeps the seconds each phase took and the longest
// time the window went without being painted.
class CMeshCommandProgress : public CProgressDialog {
public:
    static constexpr std::uint32_t kShowDelayMs = 500;
    // The generator's steps paint the window at most this often: each paint
    // runs the application's idle work, whatever the size of the mesh.
    static constexpr double kPaintIntervalSeconds = 0.04;
    static constexpr const char* kTitle = "Creating Mesh ...";

    CMeshCommandProgress();
    ~CMeshCommandProgress() override;

    // Ends the phase running, if any, and starts this one: its text goes to
    // the window, which is painted. CMeshCommandCancelled once Cancel was
    // pressed. count: what the phase works through (elements, records).
    void Begin(MeshCommandPhase phase, long long count);
    // The count of a phase that works through the new mesh's elements.
    static constexpr long long kCommandElements = -1;
    void SetElementCount(long long count) { elements_ = count; }
    long long GetElementCount() const { return elements_; }
    // Ends the phase running; the window stays until destroyed.
    void Finish();
    // After the command's last phase, its commit included: the input
    // pending is handled, so that a Cancel pressed while that phase ran is
    // not lost with the window; then, unless Cancel was pressed, the window
    // goes at once, so that none can be pressed on a command that has
    // committed. False once Cancel was pressed.
    bool CloseUnlessCancelled();
    bool IsCancelled() const { return cancelled_ != 0; }

    // The mesh being generated: a Cancel during the generator stops it at
    // its next step. Null once it has been made.
    void SetGeneratingMesh(QXMesh* mesh) { generating_ = mesh; }

    // The generator's progress, mapped into its phase's share of the bar and
    // shown after the phase's own text.
    int SetProgress(int done, int total, const std::string& text) override;
    int PumpMessages() override;

    // Seconds spent in the phase (0 for one that did not run).
    double Seconds(MeshCommandPhase phase) const { return seconds_[std::size_t(phase)]; }
    // The longest stretch, in seconds, between two paints of the window.
    double LongestUnpaintedSeconds() const { return longest_gap_; }
    MeshCommandPhase CurrentPhase() const { return phase_; }
    bool IsRunning() const { return running_; }

    // The text shown for the phase, e.g. "Carrying over 12 liners".
    static std::string PhaseText(MeshCommandPhase phase, long long count);
    static const char* PhaseName(MeshCommandPhase phase);

protected:
    // Paints the window now and passes a Cancel on to the mesh being made;
    // what PumpMessages does when its time has come.
    virtual int PumpNow();

private:
    using Clock = std::chrono::steady_clock;
    void Painted();
    // The bar's percent at the start of the phase, and the phase's share.
    static double PhaseStart(MeshCommandPhase phase);
    static double PhaseShare(MeshCommandPhase phase);

    int cancelled_ = 0;
    long long elements_ = 0;
    QXMesh* generating_ = nullptr;
    MeshCommandPhase phase_ = MeshCommandPhase::discretize;
    bool running_ = false;
    std::string phase_text_;
    Clock::time_point phase_start_{};
    Clock::time_point last_paint_{};
    double longest_gap_ = 0.0;
    std::array<double, kMeshCommandPhaseCount> seconds_{};
};
