// The commands the model document handles itself, and which property
// records the model uses.
#include "app/quarvel_doc.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "framework/cad/controls/mail_sender.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_names.h"
#include "framework/core/temp_names.h"
#include "mesh/generator/liner_element.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/composite_property.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/command.h"
#include "plat/docview.h"
#include "plat/message_box.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAllElasticQuestion =
    "Set \"Strength Parameters->Material Type\" to Elastic\nfor all of the material properties ?";

bool Mark(std::vector<std::uint8_t>& list, int index) {
    if (index < 0 || index >= int(list.size())) return false;
    list[std::size_t(index)] = 1;
    return true;
}

bool IsMarked(const std::vector<std::uint8_t>& list, std::size_t index) {
    return index < list.size() && list[index] != 0;
}

bool PresentInAnyStage(const CMeshLinerElement& liner, int stages) {
    const auto end = liner.presence.begin() + std::clamp(stages, 0, int(liner.presence.size()));
    return std::find_if(liner.presence.begin(), end, [](std::uint8_t p) { return p != 0; }) != end;
}

}  // namespace

void CQuarvelDoc::RegisterDocumentCommands() {
    plat::CmdTarget::on_command(plat::ID_FILE_SAVE, [this] {
        if (CMainFrame* frame = main_frame()) plat::route_command(*frame, plat::IDCANCEL);
        OnFileSave();
    });
    plat::CmdTarget::on_command(plat::ID_FILE_SAVE_AS, [this] {
        if (CMainFrame* frame = main_frame()) plat::route_command(*frame, plat::IDCANCEL);
        OnFileSaveAs();
    });
    plat::CmdTarget::on_command(QV_CMD_IMPORT_PROPERTIES, [this] { OnImportProperties(); });
    plat::CmdTarget::on_update(QV_CMD_IMPORT_PROPERTIES, [this](plat::CmdUI& ui) {
        ui.Enable(app_ != nullptr && bool(app_->dialogs().properties.properties_import));
    });
    plat::CmdTarget::on_command(QV_CMD_SEND_MAIL, [this] { OnSendMail(); });
    plat::CmdTarget::on_update(QV_CMD_SEND_MAIL, [](plat::CmdUI& ui) { ui.Enable(CMailSender().IsMapiAvailable()); });
    plat::CmdTarget::on_command(QV_CMD_ALL_MATERIALS_ELASTIC, [this] { OnAllMaterialsElastic(); });
    plat::CmdTarget::on_update(QV_CMD_ALL_MATERIALS_ELASTIC, [this](plat::CmdUI& ui) { ui.Enable(mode == 0 && mode_state == 0); });
    plat::CmdTarget::on_command(QV_CMD_GRAYSCALE, [this] { OnGrayscale(); });
    plat::CmdTarget::on_update(QV_CMD_GRAYSCALE, [this](plat::CmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(IsGreyscale() ? 1 : 0);
    });
    plat::CmdTarget::on_command(QV_CMD_AUTOMATIC_LINER_REMOVAL, [this] { OnAutomaticLinerRemoval(); });
    plat::CmdTarget::on_update(QV_CMD_AUTOMATIC_LINER_REMOVAL, [this](plat::CmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(GetAutoLinerRemoval() ? 1 : 0);
    });
    plat::CmdTarget::on_command(QV_CMD_UNIT_SYSTEM_SUMMARY, [this] { OnUnitSystemSummary(); });
    plat::CmdTarget::on_update(QV_CMD_UNIT_SYSTEM_SUMMARY, [this](plat::CmdUI& ui) {
        ui.Enable(app_ != nullptr && app_->info_viewer_template() != nullptr);
    });
    RegisterAssignmentCommands();
}

void CQuarvelDoc::OnSendMail() {
    CancelOperation();
    CMailSender mail;
    if (!mail.IsMapiAvailable()) return;
    fs::path file = GetPathName();
    fs::path packed_in;
    if (file.empty() || IsModified()) {
        // What the user sees, packed under the model's name (its entries are
        // named after the archive) in a folder only this user can read; the
        // document keeps its path and its modified state.
        std::string error;
        const fs::path temp = GetUndoTempFolder(DefaultTempFolder(), &error);
        std::string pattern = (temp / "send-XXXXXX").string();
        if (temp.empty() || !::mkdtemp(pattern.data())) {
            if (error.empty()) error = pattern + ": " + std::strerror(errno);
            plat::message_box("The model could not be packed for mailing: " + error, std::string(),
                              plat::MB_OK | plat::MB_ICONWARNING);
            return;
        }
        packed_in = pattern;
        std::string name = MailTitle();
        std::replace(name.begin(), name.end(), '/', '_');
        file = packed_in / ((name.empty() ? std::string("model") : name) + ".fez");
        const bool modified = IsModified();
        const bool packed = SaveCompressed(file);
        SetModifiedFlag(modified);
        if (!packed) {
            std::error_code ec;
            fs::remove_all(packed_in, ec);
            return;
        }
    }
    std::vector<fs::path> paths;
    std::vector<std::string> names;
    MailAttachments(file, paths, names);
    // The service attaches copies of its own: the packed file may go now.
    mail.SendDocumentByMail(paths, names);
    if (!packed_in.empty()) {
        std::error_code ec;
        fs::remove_all(packed_in, ec);
    }
}

std::string CQuarvelDoc::MailTitle() const {
    std::string title = GetTitle();
    if (title.size() > 4 && (HasFileExtension(title, "fez") || HasFileExtension(title, "fea")))
        title.resize(title.size() - 4);
    return title;
}

void CQuarvelDoc::MailAttachments(const fs::path& file, std::vector<fs::path>& paths,
                                  std::vector<std::string>& names) const {
    const std::string title = MailTitle();
    const std::string extension = file.extension().string();
    paths.assign(1, file);
    names.assign(1, title + extension);
    const bool groundwater = settings_ && settings_->groundwater().method == CGroundwaterSettings::kFiniteElement;
    if (HasFileExtension(file.string(), "fea") && groundwater && stage_mesh_) {
        fs::path input = file;
        input.replace_extension(".kgw");
        const fs::path found = FindCompanionFile(input);
        paths.push_back(found.empty() ? input : found);
        names.push_back(title + ".kgw");
    }
}

void CQuarvelDoc::OnUnitSystemSummary() {
    SetUnitSummaryAsked(true);
    // A window that could not be made leaves the model's next report as it was.
    if (!app_ || !app_->OpenInfoViewer(*this)) SetUnitSummaryAsked(false);
}

void CQuarvelDoc::OnAllMaterialsElastic() {
    if (!settings_) return;
    if (plat::message_box(kAllElasticQuestion, std::string(), plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        return;
    for (CMaterialProperties& material : settings_->model_data().materials)
        material.material_type = CMaterialProperties::kElastic;
    change_flags_.Clear();
    CommitEdit("All Materials Elastic");
}

void CQuarvelDoc::OnGrayscale() {
    greyscale_ = greyscale_ ? 0 : 1;
    ApplyMaterialColours();
    UpdateAllViews(nullptr, 0, nullptr);
}

void CQuarvelDoc::OnAutomaticLinerRemoval() {
    auto_liner_removal_ = auto_liner_removal_ ? 0 : 1;
    if (stage_mesh_) stage_mesh_->SetAutoLinerRemoval(auto_liner_removal_ != 0);
}

void CQuarvelDoc::CollectUsedProperties(UsedProperties& used) {
    for (auto* list : {&used.materials, &used.joints, &used.bolts, &used.liners, &used.composites, &used.structurals})
        std::fill(list->begin(), list->end(), std::uint8_t(0));
    const int stages = settings_ ? settings_->analysis().GetStageCount() : 1;

    // The mesh keeps a table of the materials present per stage, built in one
    // pass over its elements' stage runs.
    if (material_mesh_) {
        for (std::size_t j = 0; j < used.materials.size(); ++j)
            for (int s = 0; s < stages && !used.materials[j]; ++s)
                if (material_mesh_->IsMaterialPresent(int(j) + 1, s)) used.materials[j] = 1;
    }

    for (CEntity* entity : get_entity_manager().entities()) {
        const int kind = entity->get_type_code();
        if (kind == kTypeBolt) {
            Mark(used.bolts, static_cast<const CSupport_Bolts*>(entity)->GetPropertyIndex());
        } else if (kind == kTypeJoint || kind == kTypeStructuralInterface) {
            const auto* joint = static_cast<const CBound_Joint*>(entity);
            auto& list = kind == kTypeJoint ? used.joints : used.structurals;
            for (int segment = 1; segment <= joint->get_last_index(); ++segment)
                Mark(list, joint->GetSegmentProperty(segment));
        }
    }

    // One pass over the liner elements: numbers 1 to 20 are the liners,
    // from 21 on the composite liners.
    if (stage_mesh_) {
        for (int i = 0; i < stage_mesh_->GetLinerElementCount(); ++i) {
            const CMeshLinerElement* liner = stage_mesh_->GetLinerElement(i);
            if (!liner || liner->added || !PresentInAnyStage(*liner, stages)) continue;
            if (liner->property >= kCompositeLinerOffset)
                Mark(used.composites, liner->property - kCompositeLinerOffset);
            else
                Mark(used.liners, liner->property - kFirstLinerProperty);
        }
    }

    if (!settings_) return;
    const CModelData& tables = settings_->model_data();
    for (std::size_t k = 0; k < tables.composite_properties.size(); ++k) {
        if (!IsMarked(used.composites, k)) continue;
        const CCompositeProperty& composite = tables.composite_properties[k];
        const int type = composite.GetCompositeType();
        if (type < 0 || type > 6) continue;
        for (int l = 0; l < CCompositeProperty::LinerCount(type); ++l) Mark(used.liners, composite.GetLinerPropertyIndex(l));
        if (CCompositeProperty::JointCount(type) > 0) Mark(used.joints, composite.GetJointPropertyIndex(0));
    }
    for (std::size_t k = 0; k < tables.structural_properties.size(); ++k) {
        if (!IsMarked(used.structurals, k)) continue;
        const CCompositeProperty& interface = tables.structural_properties[k];
        if (interface.GetCompositeType() != CCompositeProperty::kTypeStructuralInterface) continue;
        Mark(used.joints, interface.GetJointPropertyIndex(0));
        Mark(used.liners, interface.GetLinerPropertyIndex(0));
        Mark(used.joints, interface.GetJointPropertyIndex(1));
    }
}
