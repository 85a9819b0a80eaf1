/*
 * Launches the solver and the results program on the document's file, and decides when their
 * commands are available. A compute goes through RunCompute, which saves the document, warns about
 * strength reduction with only elastic materials, and asks before earlier results are replaced.
 * HasResults looks for results beside a project file or inside an archive, and both RunCompute and
 * OnInterpret branch on it. The programs receive a path rather than the document, so what is on
 * disk must be current before a launch.
 */
#include "app/view/quarvel_view.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "framework/core/file_names.h"
#include "framework/core/product.h"
#include "framework/core/zip_archive.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/settings/analysis_settings.h"
#include "model/objects/settings/groundwater_settings.h"
#include "model/objects/settings/material_properties.h"
#include "model/objects/settings/project_settings.h"
#include "plat/busy_cursor.h"
#include "plat/command.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "plat/types.h"

namespace fs = std::filesystem;

namespace {

// HasResults uses this one list for loose files and for archive entries, so a new result type is
// added only here.
constexpr const char* const kResultExtensions[] = {"r01", "w01"};

bool IsResultExtension(const std::string& name) {
    for (const char* extension : kResultExtensions)
        if (HasFileExtension(name, extension)) return true;
    return false;
}

// True when groundwater is solved by finite elements and no stress analysis goes with it. Both
// conditions are needed: another groundwater method makes it false whatever the stress flag holds.
bool IsGroundwaterOnly(const CProjectSettings& settings) {
    return settings.groundwater().stress_with_groundwater == 0 &&
           settings.groundwater().method == CGroundwaterSettings::kFiniteElement;
}

}  // namespace

void CQuarvelView::add_compute_commands() {
    on_command(QV_CMD_COMPUTE, [this] { OnCompute(); });
    on_command(QV_CMD_COMPUTE_GROUNDWATER, [this] { OnComputeGroundwater(); });
    on_command(QV_CMD_INTERPRET, [this] { OnInterpret(); });
    // The bracketed condition is the exact opposite of IsGroundwaterOnly, so the two must be
    // changed together.
    on_update(QV_CMD_COMPUTE, [this](plat::CmdUI& ui) {
        const CQuarvelDoc* doc = document();
        const CProjectSettings* settings = doc ? doc->GetSettings() : nullptr;
        ui.Enable(app_ && settings && doc->GetStageMesh() &&
                  (settings->groundwater().stress_with_groundwater != 0 ||
                   settings->groundwater().method != CGroundwaterSettings::kFiniteElement));
    });
    on_update(QV_CMD_COMPUTE_GROUNDWATER, [this](plat::CmdUI& ui) {
        const CQuarvelDoc* doc = document();
        const CProjectSettings* settings = doc ? doc->GetSettings() : nullptr;
        ui.Enable(app_ && settings && doc->GetStageMesh() &&
                  settings->groundwater().method == CGroundwaterSettings::kFiniteElement &&
                  settings->analysis().GetAnalysisType() != CAnalysisSettings::kAxisymmetric);
    });
    // Results are not required here, only a mesh, because OnInterpret offers to compute when it
    // finds none.
    on_update(QV_CMD_INTERPRET, [this](plat::CmdUI& ui) {
        const CQuarvelDoc* doc = document();
        ui.Enable(app_ && doc && doc->GetStageMesh());
    });
}

// A project named slope.fea has results if a companion slope.r01 or slope.w01 is found; either is
// enough. For a fez or zip file the archive's entries are searched instead, and a path with
// another extension reports none.
bool CQuarvelView::HasResults() const {
    const CQuarvelDoc* doc = document();
    if (!doc) return false;
    const std::string path = doc->GetPathName().string();
    if (HasFileExtension(path, "fea")) {
        for (const char* extension : kResultExtensions)
            // Result files written on another system may not keep the project's case.
            if (!FindCompanionFile(ChangeFileExtension(path, extension)).empty()) return true;
        return false;
    }
    if (!HasFileExtension(path, "fez") && !HasFileExtension(path, "zip")) return false;
    GKT_ZipArchive archive;
    std::vector<std::string> entries;
    // An archive that cannot be opened or listed counts as having no results.
    if (!archive.open(path, GKT_ZipArchive::read_mode) || !archive.list_entries(entries, false)) return false;
    for (const std::string& entry : entries)
        if (IsResultExtension(entry)) return true;
    return false;
}

std::string CQuarvelView::SSRMaterialsMessage(const std::vector<std::string>& names) {
    std::string text =
        "Warning:\n\nYour model has Strength Reduction turned on but\nall the following materials being used are "
        "elastic:\n\n";
    for (const std::string& name : names) text += name + "\n";
    text +=
        "\nThe results may not be meaningful. For more information\nsee the Help Topic on Strength Reduction\n\n Are "
        "you sure you want to compute this file?";
    return text;
}

// Returns true when the compute may go on. The user is asked only if strength reduction is on and
// every material present in the mesh is elastic. With three materials of which the first and third
// are present and elastic, the message names those two; if the third can fail, no question
// appears.
bool CQuarvelView::ConfirmSSRMaterials() {
    CQuarvelDoc* doc = document();
    const CProjectSettings* settings = doc ? doc->GetSettings() : nullptr;
    if (!settings || !settings->analysis().IsStrengthReduction()) return true;
    CStageMesh* mesh = doc->GetStageMesh();
    if (IsGroundwaterOnly(*settings) || !mesh) return true;
    const std::vector<CMaterialProperties>& materials = settings->model_data().materials;
    std::vector<std::string> elastic;
    bool used = false;
    for (std::size_t i = 0; i < materials.size(); ++i) {
        // The mesh numbers materials from 1 while the vector starts at 0, so materials[0] is
        // looked up as 1. Materials that the mesh does not contain do not affect the outcome.
        if (!mesh->IsMaterialPresent(static_cast<int>(i) + 1, -1)) continue;
        used = true;
        // One material that can fail is enough for a meaningful factor.
        if (materials[i].IsPlasticForSSR()) return true;
        elastic.push_back(materials[i].name);
    }
    // Tells a mesh with none of the listed materials from one with only elastic ones; without it
    // the warning would appear with an empty list.
    if (!used) return true;
    return plat::message_box(SSRMaterialsMessage(elastic), ProductTitle, plat::MB_YESNO | plat::MB_ICONWARNING) ==
           plat::IDYES;
}

// Each step can stop the compute, and the order matters: saving comes first because the solver is
// handed only the path and a flag, and a save may also change the path that HasResults and the
// launch then read.
void CQuarvelView::RunCompute(int groundwaterOnly) {
    CQuarvelDoc* doc = document();
    if (!doc || !app_) return;
    if (!doc->SaveModified()) return;
    // SaveModified may let the command continue with changes still unsaved; the compute stops
    // then, since the file would not match the model on screen.
    if (doc->IsModified()) return;
    if (!ConfirmSSRMaterials()) return;
    if (HasResults() &&
        plat::message_box("This computation will replace previous results, continue?", ProductTitle,
                          plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        return;
    // A named object, so the busy cursor lasts until the function returns; an unnamed temporary
    // would end on this line.
    const plat::BusyCursor busy;
    const std::string path = doc->GetPathName().string();
    app_->LaunchProgram(CQuarvelApp::kSolverName, path.c_str(), CQuarvelApp::kSolverTag, groundwaterOnly != 0);
}

// With results present, the results program opens the file. Otherwise the user may start a full
// compute, which goes through all of RunCompute's checks; the results program is not launched
// afterwards, so the command has to be chosen again.
void CQuarvelView::OnInterpret() {
    CQuarvelDoc* doc = document();
    if (!doc || !app_) return;
    if (HasResults()) {
        const std::string path = doc->GetPathName().string();
        app_->LaunchProgram(CQuarvelApp::kResultsName, path.c_str(), CQuarvelApp::kResultsTag, false);
        return;
    }
    if (plat::message_box("Results were not found in the file.\nYou must compute this file.\n\nWould you like to "
                          "run Compute?",
                          ProductTitle, plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES)
        RunCompute(0);
}
