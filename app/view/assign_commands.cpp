// Materials, bolts, liners and joints given their properties and stages:
// the items of an object's menu, which act at once on what the right click
// picked, and the modes of the menus and of the Assign Properties roll-up,
// which act on each pick or at Enter.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "app/dialog_providers.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/mode_pick_filter.h"
#include "app/view/mode_table.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/entities/entity.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/liner_element.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/joint_stages.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

using M = InteractiveMode;

// The material menu has eleven choices in all: excavation as entry 0 under an id of its own, then
// these ten.
constexpr int kMenuMaterials = 10;
constexpr int kMenuRecords = 5;
constexpr plat::Size kSwatch{10, 10};
constexpr plat::Colour kSwatchBorder = 0x000000;
// The mode_state of a running pick. apply_context_mode compares its sub-state with this to decide
// on BeginPickPhase, and ModeSelectionDefault shows the pick cursor in this state alone.
constexpr int kPickPhase = 2;
constexpr int kPickCursor = 50003;
constexpr int kRegionCursor = 16005;

// The Assign Properties roll-up's pages.
enum : int { kRollupMaterials = 0, kRollupBolts = 1, kRollupLiners = 2, kRollupComposites = 3, kRollupJoints = 4 };

// Null without a document or without settings, so callers test the pointer before they read a
// table.
const CPropertyTables* TablesOf(const CQuarvelDoc* doc) {
    return doc && doc->GetSettings() ? &doc->GetSettings()->model_data() : nullptr;
}

// Bounds-checked lookup, so callers may pass the result of index arithmetic as it is: in a table
// of three, both -1 and 3 give null. The pointer leads into the vector and is good only until the
// vector changes.
template <class Record>
const Record* RecordAt(const std::vector<Record>& table, int index) {
    return index >= 0 && std::size_t(index) < table.size() ? &table[std::size_t(index)] : nullptr;
}

// An index without a record gives an empty name, and the menu item or prompt then shows its fixed
// text alone.
template <class Record>
std::string NameAt(const std::vector<Record>& table, int index) {
    const Record* record = RecordAt(table, index);
    return record ? record->name : std::string();
}

// Item first + i stands for table row i, the same numbering the command loops use. count is the
// menu's fixed size and may exceed the table: with five items and two records, rows 2 to 4 find no
// record and are left without a swatch.
template <class Record>
void SwatchItems(QXMenu& popup, unsigned first, const std::vector<Record>& table, int count) {
    for (int i = 0; i < count; ++i)
        if (const Record* record = RecordAt(table, i))
            popup.SetItemSwatch(std::nullopt, first + unsigned(i), PlainColour(record->colour), kSwatchBorder, -1,
                                kSwatch);
}

// An item of a property choice: "&n. name", assigned one marked and greyed.
void ShowRecordItem(plat::CmdUI& ui, int index, const std::string& name, bool assigned) {
    // Rows count from 0 and labels from 1, so row 0 reads "&1. name" and answers to the key 1. The
    // assigned item is greyed because choosing it again would change nothing.
    std::string text = "&" + std::to_string(index + 1) + ". " + name;
    if (assigned) text += " (assigned)";
    ui.SetText(text);
    ui.SetRadio(assigned);
    ui.Enable(!assigned);
}

// The format must hold exactly one %s. snprintf keeps at most 255 characters and the terminator,
// so a very long property name shortens the text instead of overrunning the buffer.
std::string Formatted(const char* format, const std::string& value) {
    char text[256];
    std::snprintf(text, sizeof text, format, value.c_str());
    return text;
}

bool HasSelection(CQuarvelDoc& doc) { return doc.get_entity_manager().count_marked(kStateSelected) > 0; }

// Summed over every entity, because a segment pick marks parts of a boundary. Modes that act on
// whole objects ask HasSelection instead.
int MarkedSegments(CQuarvelDoc& doc) {
    int count = 0;
    for (const CEntity* e : doc.get_entity_manager().entities()) count += e->count_marked_segments();
    return count;
}

// A model without settings counts as having one stage, which ModeAssignMaterial treats as a reason
// to propagate.
int StageCount(const CQuarvelDoc& doc) {
    const CProjectSettings* settings = doc.GetSettings();
    return settings ? settings->analysis().GetStageCount() : 1;
}

// The liner on the right-clicked boundary's marked segment; none without one.
std::optional<CMeshLinerElement> ContextLiner(const CQuarvelView& view) {
    // The cast gives null both for no right-clicked object and for one that cannot be meshed, so
    // the single test below covers the two cases.
    const auto* boundary = dynamic_cast<const CQuarvelMeshablePoly*>(view.GetContextObject());
    CQuarvelDoc* doc = view.document();
    CMeshLinerElement liner;
    if (!doc || !boundary || !boundary->FindLinerElementOnSegment(liner, doc->GetStageMesh())) return std::nullopt;
    return liner;
}

// The material of the region under the right click at the current stage;
// none without a material mesh.
std::optional<int> MaterialHere(const CQuarvelView& view) {
    CQuarvelDoc* doc = view.document();
    const CMaterialMesh* mesh = doc ? doc->GetMaterialMesh() : nullptr;
    if (!mesh) return std::nullopt;
    // Callers read the value as a one-based material: 0 is excavated, 3 is table row 2, and a
    // negative value keeps the menu's items greyed.
    return mesh->GetMaterialAtCursor(view.GetCurrentStage());
}

// The properties of the region's material, in the groundwater view its
// hydraulic ones.
unsigned RegionPropertiesCommand(const CQuarvelView& view) {
    return view.ShowsGroundwaterConditions() ? unsigned(QV_CMD_DEFINE_HYDRAULIC) : unsigned(QV_CMD_DEFINE_MATERIALS);
}

// Null stands for no right-clicked object as well as for one of another kind; the update handlers
// grey the bolt items on it.
CSupport_Bolts* ContextBolt(const CQuarvelView& view) {
    CEntity* object = view.GetContextObject();
    return object && object->get_type_code() == kTypeBolt ? dynamic_cast<CSupport_Bolts*>(object) : nullptr;
}

CBound_Joint* ContextJoint(const CQuarvelView& view) {
    CEntity* object = view.GetContextObject();
    return object && object->get_type_code() == kTypeJoint ? dynamic_cast<CBound_Joint*>(object) : nullptr;
}

}  // namespace

// The handlers capture the view and fixed values only, and look up the document, the mesh and the
// picked object anew on each call. Nothing found at registration is kept, so a mesh made or
// dropped later is seen at once.
void CQuarvelView::add_assign_commands() {
    add_material_commands();
    add_bolt_commands();
    add_liner_commands();
    add_joint_commands();
    add_triangular_load_commands();
    // The Assign Properties roll-up opened on the page of the kind of
    // property; greyed while the program has no roll-up.
    struct More {
        unsigned id;
        int page;
    };
    for (const More more : {More{QV_CMD_MORE_MATERIAL_PROPERTIES, kRollupMaterials},
                            More{QV_CMD_MORE_BOLT_PROPERTIES, kRollupBolts},
                            More{QV_CMD_MORE_LINER_PROPERTIES, kRollupLiners},
                            More{QV_CMD_MORE_COMPOSITE_PROPERTIES, kRollupComposites},
                            More{QV_CMD_MORE_JOINT_PROPERTIES, kRollupJoints}}) {
        // The page is copied into each lambda because the loop variable is gone by the time the
        // command runs.
        on_command(more.id, [this, page = more.page] { OnMoreProperties(page); });
        on_update(more.id, [this, page = more.page](plat::CmdUI& ui) {
            CQuarvelDoc* doc = document();
            const bool rollup = app_ && app_->dialogs().properties.assign;
            ui.Enable(doc && rollup && (page != kRollupMaterials || doc->GetMaterialMesh()));
        });
    }
}

void CQuarvelView::OnMoreProperties(int page) {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    // The page travels through the tool settings and not as an argument, so it has to be stored
    // before the command is executed.
    doc->GetToolSettings().assignment_kind = page;
    plat::execute_command(*this, QV_CMD_ASSIGN_PROPERTIES);
}

// Lets a menu item reuse a mode's own code on what the right click has already picked: the mode is
// set, finished at once and then cancelled. Anything the mode reads at Enter, such as a property
// index in the tool settings, must be stored before this call.
void CQuarvelView::apply_context_mode(InteractiveMode mode, int sub_state) {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    if (!doc || !frame) return;
    doc->mode = static_cast<int>(mode);
    // Only the pick phase goes through BeginPickPhase. Any other sub-state, such as the 0 that
    // comes with SetJointProperty, is stored as it is.
    if (sub_state == kPickPhase)
        BeginPickPhase();
    else
        doc->mode_state = sub_state;
    // Finishing comes first because the Enter branches do the work on the selection. They leave
    // the mode running for the roll-up's next pick, so the cancel after it is what ends the mode
    // for a menu item.
    frame->OnFinishOperation();
    frame->OnCancelOperation();
}

// The answers the bolt, liner and joint modes share. Enter is not among them and gives false, so
// each mode has to handle Enter before it falls back to this. A document must be open, as it is
// used unchecked.
bool CQuarvelView::ModeSelectionDefault(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    switch (event.get_code()) {
    case kModeButtonDown:
    case kModeButtonUp:
    case kModeMove: PickByWindow(event); return true;
    case kModeCursor:
        // Outside the pick phase the event still counts as answered, with the cursor left as it
        // was.
        if (doc->mode_state == kPickPhase) event.set_cursor(kPickCursor);
        return true;
    case kModePrompt:
    case kModeOptions:
    case kModePopup: return AnswerFromModeTable(GetMode(), doc->mode_state, event);
    default: return false;
    }
}

// Materials.

void CQuarvelView::add_material_commands() {
    // The bound is inclusive because entry 0 comes on top of the ten materials. Entry 3 has the id
    // QV_CMD_ASSIGN_MATERIAL_FIRST + 2 and shows table row 2.
    for (int i = 0; i <= kMenuMaterials; ++i) {
        const unsigned id = i == 0 ? unsigned(QV_CMD_ASSIGN_EXCAVATE) : QV_CMD_ASSIGN_MATERIAL_FIRST + unsigned(i - 1);
        on_command(id, [this, i] { OnAssignMaterialFromMenu(i); });
        on_update(id, [this, i](plat::CmdUI& ui) {
            const std::optional<int> here = MaterialHere(*this);
            const CPropertyTables* tables = TablesOf(document());
            std::string text = "&0. Excavate";
            // Only single digits get a mnemonic: a mark before "10" would make its key 1, which
            // entry 1 already has.
            if (i > 0)
                text = (i < 10 ? "&" : "") + std::to_string(i) + ". " + (tables ? NameAt(tables->materials, i - 1) : "");
            // Excavated is any id of 0 or less; outside every region nothing is.
            const bool assigned = here && *here >= 0 && (i == 0 ? *here <= 0 : *here == i);
            if (assigned) text += " (assigned)";
            ui.SetText(text);
            ui.SetRadio(assigned);
            // Greyed without a material mesh, outside the regions, and on the entry the region
            // already has.
            ui.Enable(here && *here >= 0 && !assigned);
        });
    }
    on_command(QV_CMD_REGION_PROPERTIES, [this] { OnRegionProperties(); });
    on_update(QV_CMD_REGION_PROPERTIES, [this](plat::CmdUI& ui) {
        const unsigned command = RegionPropertiesCommand(*this);
        ui.SetText(command == QV_CMD_DEFINE_HYDRAULIC ? "&Hydraulic Properties" : "&Material Properties");
        // The dialog's own command is asked for its state through a second CmdUI, so this item is
        // never enabled while that command is greyed. The region must also have a material, since
        // id 0 or less has no row to open on.
        plat::CmdUI dialog(command);
        plat::route_update(*this, dialog, true);
        const std::optional<int> here = MaterialHere(*this);
        ui.Enable(here && *here > 0 && dialog.enabled());
    });
    // The two commands are a radio pair over one field, so choosing one unmarks the other without
    // further code. They only set how the next window pick works and change no region.
    for (const auto& [id, crossing] :
         {std::pair{QV_CMD_ASSIGN_CROSSING, 1}, std::pair{QV_CMD_ASSIGN_INSIDE_ONLY, 0}}) {
        on_command(id, [this, crossing = crossing] {
            if (crossing)
                OnAssignCrossing();
            else
                OnAssignInsideOnly();
        });
        on_update(id, [this, crossing = crossing](plat::CmdUI& ui) {
            CQuarvelDoc* doc = document();
            ui.Enable(doc != nullptr);
            ui.SetRadio(doc && doc->GetToolSettings().material.crossing == crossing);
        });
    }
}

void CQuarvelView::OnAssignMaterialFromMenu(int index) {
    CQuarvelDoc* doc = document();
    const CMaterialMesh* mesh = doc ? doc->GetMaterialMesh() : nullptr;
    if (!mesh) return;
    // The entry number is passed unchanged, as 0 means excavate and n means row n - 1 here too.
    // The change runs from the current stage onwards. The corners and the crossing flag are
    // fillers, which a click does not use.
    ApplyRegionMaterial(index, GetCurrentStage(), true, true, mesh->GetCursorPoint(), {}, {}, false);
    doc->CancelOperation();
}

void CQuarvelView::OnRegionProperties() {
    CQuarvelDoc* doc = document();
    const std::optional<int> here = MaterialHere(*this);
    if (!doc || !here || *here <= 0) return;
    // The id counts from 1 and the dialog's rows from 0, so a region with id 3 opens the dialog on
    // row 2. The row has to be set before the command runs.
    doc->GetToolSettings().last_rows.material = *here - 1;
    plat::execute_command(*this, RegionPropertiesCommand(*this));
    doc->CancelOperation();
}

void CQuarvelView::OnAssignCrossing() {
    if (CQuarvelDoc* doc = document()) doc->GetToolSettings().material.crossing = 1;
}

void CQuarvelView::OnAssignInsideOnly() {
    if (CQuarvelDoc* doc = document()) doc->GetToolSettings().material.crossing = 0;
}

void CQuarvelView::FillMaterialMenu(QXMenu& popup) {
    CQuarvelDoc* doc = document();
    const CPropertyTables* tables = TablesOf(doc);
    const CMaterialMesh* mesh = doc ? doc->GetMaterialMesh() : nullptr;
    if (!tables || !mesh) return;
    SwatchItems(popup, QV_CMD_ASSIGN_MATERIAL_FIRST, tables->materials, kMenuMaterials);
    // An excavated region gives 0, which becomes row -1 below and finds no record, so the
    // properties item then gets no swatch.
    const int here = mesh->GetMaterialAtCursor(GetCurrentStage());
    if (const CMaterialProperties* material = RecordAt(tables->materials, here - 1))
        popup.SetItemSwatch(std::nullopt, QV_CMD_REGION_PROPERTIES, PlainColour(material->colour), kSwatchBorder, -1,
                            kSwatch);
}

// Does the work for both the menu and the mode and commits one edit. With by_click only the point
// counts; without it only the corners and crossing do. The result is false, with nothing
// committed, when there is no material mesh, when the stage is not within 0 to kStageCount - 1, or
// when no region changed.
bool CQuarvelView::ApplyRegionMaterial(int index, int stage, bool propagate, bool by_click, const DPoint& point,
                                       const DPoint& corner1, const DPoint& corner2, bool crossing) {
    CQuarvelDoc* doc = document();
    CMaterialMesh* mesh = doc ? doc->GetMaterialMesh() : nullptr;
    if (!mesh || stage < 0 || stage >= kStageCount) return false;
    // A line that parts no regions is why two regions take one material.
    doc->WarnDanglingEnds();
    bool changed = false;
    if (by_click) {
        changed = mesh->AssignRegionMaterialAt(point.x, point.y, index, stage, propagate) > 0;
    } else {
        // A window may be dragged in any direction, so its corners are sorted first. A drag from
        // (8, 2) to (3, 6) gives left 3, right 8, bottom 2 and top 6.
        const double left = std::min(corner1.x, corner2.x), right = std::max(corner1.x, corner2.x);
        const double bottom = std::min(corner1.y, corner2.y), top = std::max(corner1.y, corner2.y);
        changed = mesh->AssignMaterialToRegions(left, top, right, bottom, crossing, index, stage, propagate);
    }
    // Leaving here keeps a pick that changes nothing from touching the joints or the stage mesh
    // and from adding an edit.
    if (!changed) return false;
    GKT_EntityManager& manager = doc->get_entity_manager();
    // The material mesh already holds the change, so the joints are brought in line with it first.
    // A stage mesh, if there is one, then takes the joint stages and, last, the materials.
    UpdateJointStagePresence(manager, mesh, true);
    if (CStageMesh* stage_mesh = doc->GetStageMesh()) {
        ApplyJointInstallStagesToMesh(manager, doc->GetSettings(), stage_mesh);
        RegisterJointStagesInMesh(manager, stage_mesh);
        stage_mesh->CopyMaterialsFrom(mesh);
    }
    CDocChangeFlags& flags = doc->GetChangeFlags();
    // Cleared first so that marks left by something earlier do not go along with this edit. The
    // flags must be complete before CommitEdit is called.
    flags.Clear();
    flags.dropPreviousRegions = flags.loads = flags.pondedWater = flags.bolts = flags.structuralInterfaces = 1;
    const CPropertyTables* tables = TablesOf(doc);
    // The edit's text names the material, whose index counts from 1: index 2 takes the name in row
    // 1.
    doc->CommitEdit(index == 0 ? std::string("Excavate material region")
                               : Formatted("Assign '%s' to a region", tables ? NameAt(tables->materials, index - 1) : ""));
    return true;
}

// Unlike the bolt, liner and joint modes, which collect a selection and act at Enter, this one
// assigns as soon as a pick is complete. Enter is therefore answered without doing anything.
bool CQuarvelView::ModeAssignMaterial(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    // A reference, not a copy, so each event sees the material and options as they stand in the
    // tool settings at that moment.
    const CToolSettings::MaterialAssignment& tool = doc->GetToolSettings().material;
    switch (event.get_code()) {
    case kModeEntering:
        doc->mode_state = 0;
        ShowModePrompt();
        RefreshCursor();
        return true;
    case kModeButtonDown:
    case kModeButtonUp:
    case kModeMove: {
        PickWindow window;
        // Until a pick is complete the event is used up here and no region changes.
        if (!TrackPickWindow(event, window)) return true;
        // One stage has no later stages to keep apart.
        const bool propagate = tool.later_stages || StageCount(*doc) == 1;
        // Regions are looked up in model coordinates, so the device point is converted. It matters
        // for a click only; a window pick goes by its corners.
        const DPoint point = get_mapper()->device_to_world(event.get_device_point());
        ApplyRegionMaterial(tool.material, GetCurrentStage(), propagate, window.click, point, window.corner1,
                            window.corner2, tool.crossing != 0);
        // Runs whether or not a region changed, as the result of ApplyRegionMaterial is not looked
        // at.
        doc->UpdateAllViews(nullptr, 0, nullptr);
        return true;
    }
    case kModeEnter: return true;
    case kModeCursor: event.set_cursor(kRegionCursor); return true;
    case kModePrompt: {
        const CPropertyTables* tables = TablesOf(doc);
        event.set_prompt_text(tool.material == 0
                                  ? std::string("Select region(s) to excavate")
                                  : Formatted("Select region(s) to set '%s' property",
                                              tables ? NameAt(tables->materials, tool.material - 1) : ""));
        return true;
    }
    default: return AnswerFromModeTable(GetMode(), doc->mode_state, event);
    }
}

// Bolts.

void CQuarvelView::add_bolt_commands() {
    for (int i = 0; i < kMenuRecords; ++i) {
        // Bolt entries have no excavate item before them, so entry i is table row i and only its
        // label counts from 1.
        const unsigned id = QV_CMD_ASSIGN_BOLT_PROPERTY_FIRST + unsigned(i);
        on_command(id, [this, i] { OnAssignBoltPropertyFromMenu(i); });
        on_update(id, [this, i](plat::CmdUI& ui) {
            const CSupport_Bolts* bolt = ContextBolt(*this);
            const CPropertyTables* tables = TablesOf(document());
            // The item keeps the text it had; only its state changes when there is no bolt or no
            // table to name it from.
            if (!bolt || !tables) return ui.Enable(false);
            ShowRecordItem(ui, i, NameAt(tables->bolts, i), bolt->GetPropertyIndex() == i);
        });
    }
    struct Stage {
        unsigned id;
        M mode;
        const char* text;
    };
    for (const Stage s : {Stage{QV_CMD_INSTALL_BOLT_HERE, M::InstallBoltsAtStage, "Install bolt at stage %d"},
                          Stage{QV_CMD_REMOVE_BOLT_HERE, M::RemoveBoltsAtStage, "Remove bolt at stage %d"}}) {
        on_command(s.id, [this, mode = s.mode] {
            if (mode == M::InstallBoltsAtStage)
                OnInstallBoltHere();
            else
                OnRemoveBoltHere();
        });
        on_update(s.id, [this, text = s.text](plat::CmdUI& ui) {
            char shown[64];
            // Stages count from 0 in the code and from 1 on screen: at stage 0 the item reads
            // "Install bolt at stage 1".
            std::snprintf(shown, sizeof shown, text, GetCurrentStage() + 1);
            ui.SetText(shown);
            ui.Enable(ContextBolt(*this) != nullptr);
        });
    }
    on_command(QV_CMD_BOLT_PROPERTIES_HERE, [this] { OnBoltPropertiesOfBolt(); });
    on_update(QV_CMD_BOLT_PROPERTIES_HERE, [this](plat::CmdUI& ui) {
        // Besides a bolt under the right click this needs the dialog itself, which the program may
        // not have been given.
        ui.Enable(ContextBolt(*this) && app_ && app_->dialogs().properties.define_bolts);
    });
}

void CQuarvelView::OnAssignBoltPropertyFromMenu(int index) {
    CQuarvelDoc* doc = document();
    if (!doc || !GetContextObject()) return;
    // The mode reads the index from the tool settings at Enter, so it is stored before the mode is
    // applied. The menu's choice thereby also becomes the one the roll-up's mode uses next.
    doc->GetToolSettings().assigned_bolt = index;
    apply_context_mode(M::SetBoltProperty, kPickPhase);
}

void CQuarvelView::OnInstallBoltHere() {
    // No stage is passed on: the mode takes the current stage itself when it handles Enter.
    if (GetContextObject()) apply_context_mode(M::InstallBoltsAtStage, kPickPhase);
}

void CQuarvelView::OnRemoveBoltHere() {
    if (GetContextObject()) apply_context_mode(M::RemoveBoltsAtStage, kPickPhase);
}

void CQuarvelView::OnBoltPropertiesOfBolt() {
    CQuarvelDoc* doc = document();
    const CSupport_Bolts* bolt = ContextBolt(*this);
    if (!doc || !bolt) return;
    // A bolt's property index is already a table row, so nothing is subtracted here, unlike a
    // region's material id.
    doc->GetToolSettings().last_rows.bolt = bolt->GetPropertyIndex();
    plat::execute_command(*this, QV_CMD_DEFINE_BOLTS);
    doc->CancelOperation();
}

void CQuarvelView::FillBoltMenu(QXMenu& popup, int property_index) {
    const CPropertyTables* tables = TablesOf(document());
    if (!tables) return;
    SwatchItems(popup, QV_CMD_ASSIGN_BOLT_PROPERTY_FIRST, tables->bolts, kMenuRecords);
    if (const CBoltProperties* bolt = RecordAt(tables->bolts, property_index))
        popup.SetItemSwatch(std::nullopt, QV_CMD_BOLT_PROPERTIES_HERE, PlainColour(bolt->colour), kSwatchBorder, -1,
                            kSwatch);
}

// One handler serves the three bolt modes and tells them apart by GetMode. Only Enter and the
// property mode's prompt are special; the rest goes to ModeSelectionDefault.
bool CQuarvelView::bolt_mode_event(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    const M mode = GetMode();
    switch (event.get_code()) {
    case kModeEnter:
        // The roll-up keeps the mode for the next pick; the menus end it.
        if (!HasSelection(*doc)) return true;
        // Installing and removing share one call, whose first argument is true to install. The
        // property mode takes its index from the tool settings, where the menu handler stores it.
        if (mode == M::SetBoltProperty)
            doc->AssignBoltProperty(doc->GetToolSettings().assigned_bolt);
        else
            doc->InstallRemoveBolts(mode == M::InstallBoltsAtStage, GetCurrentStage());
        return true;
    case kModePrompt:
        if (mode == M::SetBoltProperty) {
            const CPropertyTables* tables = TablesOf(doc);
            event.set_prompt_text(Formatted("Select bolt(s) to set '%s' property",
                                            tables ? NameAt(tables->bolts, doc->GetToolSettings().assigned_bolt) : ""));
            return true;
        }
        return ModeSelectionDefault(event);
    default: return ModeSelectionDefault(event);
    }
}

bool CQuarvelView::ModeBoltSetProperty(GKT_Event& event) { return bolt_mode_event(event); }

bool CQuarvelView::ModeBoltRemoveAtStage(GKT_Event& event) { return bolt_mode_event(event); }

bool CQuarvelView::ModeBoltInstallAtStage(GKT_Event& event) { return bolt_mode_event(event); }

// Liners.

void CQuarvelView::add_liner_commands() {
    // The update handlers below keep their own copies of this lambda, since they outlive this
    // method. It holds nothing but the view, so the copies stay in step with the current mesh.
    const auto has_liners = [this] {
        CQuarvelDoc* doc = document();
        return doc && doc->GetStageMesh() && doc->GetStageMesh()->GetLinerElementCount() > 0;
    };
    on_command(QV_CMD_ADD_LINER, [this] { OnAddLiner(); });
    on_update(QV_CMD_ADD_LINER, [this](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        ui.Enable(doc && doc->GetStageMesh() && app_ && app_->dialogs().properties.add_liner);
        ui.SetCheck(GetMode() == M::AddLiner);
    });
    struct Toggle {
        unsigned id;
        M mode;
    };
    for (const Toggle t : {Toggle{QV_CMD_DELETE_LINER, M::DeleteLiner}, Toggle{QV_CMD_REVERSE_LINER, M::ReverseLiner}}) {
        on_command(t.id, [this, mode = t.mode] {
            if (mode == M::ReverseLiner)
                OnReverseLinerMode();
            else
                OnDeleteLinerMode();
        });
        on_update(t.id, [this, has_liners, mode = t.mode](plat::CmdUI& ui) {
            ui.Enable(has_liners());
            ui.SetCheck(GetMode() == mode);
        });
    }
    on_command(QV_CMD_SHOW_LINER_ORIENTATION, [this] { OnShowLinerOrientation(); });
    on_update(QV_CMD_SHOW_LINER_ORIENTATION, [this, has_liners](plat::CmdUI& ui) {
        ui.Enable(has_liners());
        // The option itself can stay on while the model has no liners; the check mark is just not
        // shown then.
        ui.SetCheck(has_liners() && options_.liner_orientation);
    });

    // The items of a liner's segment.
    struct Choice {
        unsigned first;
        bool composite;
    };
    for (const Choice c : {Choice{QV_CMD_ASSIGN_LINER_FIRST, false}, Choice{QV_CMD_ASSIGN_COMPOSITE_FIRST, true}})
        for (int i = 0; i < kMenuRecords; ++i) {
            // Plain and composite liners have separate runs of five ids, so the same i names row i
            // in one table or in the other.
            const unsigned id = c.first + unsigned(i);
            on_command(id, [this, i, composite = c.composite] { OnAssignLinerFromMenu(i, composite); });
            on_update(id, [this, i, composite = c.composite](plat::CmdUI& ui) {
                const std::optional<CMeshLinerElement> liner = ContextLiner(*this);
                const CPropertyTables* tables = TablesOf(document());
                if (!liner || !tables) return ui.Enable(false);
                // One number codes both kinds: plain liners count from 1 and composites from
                // kCompositeLinerOffset. Code 3 marks the third plain entry, i = 2, while
                // kCompositeLinerOffset + 2 marks the third composite. The test against
                // kLastPlainLinerProperty keeps a composite's code from being read as a plain row.
                const int property = liner->property;
                const bool assigned = composite ? property - kCompositeLinerOffset == i
                                                : property <= kLastPlainLinerProperty && property - 1 == i;
                ShowRecordItem(ui, i, composite ? NameAt(tables->composite_properties, i) : NameAt(tables->liners, i),
                               assigned);
            });
        }
    struct Here {
        unsigned id;
        int operation;
    };
    for (const Here h : {Here{QV_CMD_DELETE_LINER_HERE, CQuarvelDoc::kLinerDelete},
                         Here{QV_CMD_INSTALL_LINER_HERE, CQuarvelDoc::kLinerInstall},
                         Here{QV_CMD_REMOVE_LINER_HERE, CQuarvelDoc::kLinerRemove},
                         Here{QV_CMD_REVERSE_LINER_HERE, CQuarvelDoc::kLinerReverse}}) {
        on_command(h.id, [this, operation = h.operation] { OnLinerHere(operation); });
        on_update(h.id, [this](plat::CmdUI& ui) { ui.Enable(ContextLiner(*this).has_value()); });
    }
}

void CQuarvelView::OnDeleteLinerMode() {
    // The mode changes only after end_for_node_command has agreed; a false result leaves
    // everything below undone.
    if (!end_for_node_command(M::DeleteLiner)) return;
    begin_liner_pick(M::DeleteLiner);
}

void CQuarvelView::OnReverseLinerMode() {
    if (!end_for_node_command(M::ReverseLiner)) return;
    // Reversing acts on the orientation, so it is switched on to make the effect visible, and it
    // stays on afterwards. It is set before begin_liner_pick, whose redraw then shows it.
    options_.liner_orientation = true;
    begin_liner_pick(M::ReverseLiner);
}

// The mode is set before the pick phase begins. A document must be open, as it is used unchecked.
void CQuarvelView::begin_liner_pick(InteractiveMode mode) {
    document()->mode = static_cast<int>(mode);
    BeginPickPhase();
    Invalidate(true);
}

void CQuarvelView::OnShowLinerOrientation() {
    options_.liner_orientation = !options_.liner_orientation;
    Invalidate(true);
}

void CQuarvelView::OnAssignLinerFromMenu(int index, bool composite) {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    if (dynamic_cast<CQuarvelMeshablePoly*>(GetContextObject())) {
        // Made fresh for this one call, so the liner choice in the tool settings stays as it was,
        // unlike the bolt and joint menus. Both indices get the same row because the composite
        // flag decides which of them counts.
        CLinerOperation choice;
        choice.composite = composite ? 1 : 0;
        choice.liner_index = choice.composite_index = index;
        doc->ApplyLinerOperation(GetCurrentStage(), CQuarvelDoc::kLinerSetProperty, choice);
    }
    // Also reached when the picked object takes no liner, so that choosing the item ends the
    // operation in either case.
    doc->CancelOperation();
}

void CQuarvelView::OnLinerHere(int operation) {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    // These operations go out with a default CLinerOperation and the current stage, so nothing
    // chosen earlier in the tool settings has a part in them. ModeLiners passes the stored choice
    // instead.
    if (ContextLiner(*this)) doc->ApplyLinerOperation(GetCurrentStage(), operation, CLinerOperation{});
    doc->CancelOperation();
}

void CQuarvelView::OnAddLiner() {
    CQuarvelDoc* doc = document();
    if (!app_ || !end_for_node_command(M::AddLiner)) return;
    const auto& dialog = app_->dialogs().properties.add_liner;
    const CPropertyTables* tables = TablesOf(doc);
    if (!dialog || !tables || !doc->GetStageMesh()) return;
    CPropertyDialogs::AddLiner add;
    add.liners = tables->liners;
    add.composites = tables->composite_properties;
    add.stage_count = StageCount(*doc);
    // The dialog opens with the last choice, except that the install stage follows the stage on
    // view: a stored stage 2 becomes 0 while the first stage is shown.
    add.choice = doc->GetToolSettings().liner;
    add.choice.install_stage = GetCurrentStage();
    // The dialog works on the local copy, so a refusal leaves the stored choice as it was and
    // AddLiner is not entered.
    if (!dialog(add)) return;
    // Stored before the mode starts, because ModeLiners reads the choice from the tool settings at
    // Enter.
    doc->GetToolSettings().liner = add.choice;
    doc->mode = static_cast<int>(M::AddLiner);
    BeginPickPhase();
}

void CQuarvelView::FillLinerMenu(QXMenu& popup, int liner_code) {
    const CPropertyTables* tables = TablesOf(document());
    if (!tables) return;
    SwatchItems(popup, QV_CMD_ASSIGN_LINER_FIRST, tables->liners, kMenuRecords);
    SwatchItems(popup, QV_CMD_ASSIGN_COMPOSITE_FIRST, tables->composite_properties, kMenuRecords);
    // Codes above the last plain one are composites, and each kind has its own offset to a row:
    // the code less kCompositeLinerOffset, or less kFirstLinerProperty.
    const bool composite = liner_code > kLastPlainLinerProperty;
    // Stays null when the code has no row in its table, and the properties item then gets its text
    // without a swatch. Otherwise it points into the table itself.
    const plat::Colour* colour = nullptr;
    if (composite) {
        if (const CCompositeProperty* p = RecordAt(tables->composite_properties, liner_code - kCompositeLinerOffset))
            colour = &p->colour;
    } else if (const CLinerProperties* p = RecordAt(tables->liners, liner_code - kFirstLinerProperty)) {
        colour = &p->colour;
    }
    const std::string text = composite ? "&Composite Properties..." : "&Liner Properties...";
    if (colour)
        popup.SetItemSwatch(text, QV_CMD_LINER_PROPERTIES_HERE, PlainColour(*colour), kSwatchBorder, -1, kSwatch);
    else
        popup.SetMenuText(QV_CMD_LINER_PROPERTIES_HERE, text, plat::MF_BYCOMMAND);
    const int stage = GetCurrentStage() + 1;
    popup.SetMenuText(QV_CMD_INSTALL_LINER_HERE, "&Install Liner At Stage " + std::to_string(stage),
                      plat::MF_BYCOMMAND);
    popup.SetMenuText(QV_CMD_REMOVE_LINER_HERE, "&Remove Liner At Stage " + std::to_string(stage), plat::MF_BYCOMMAND);
}

bool CQuarvelView::ModeLiners(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    const M mode = GetMode();
    switch (event.get_code()) {
    case kModeEnter: {
        // Liners belong to segments, so marked segments count here and not selected objects. With
        // none marked Enter does nothing and the mode goes on.
        if (MarkedSegments(*doc) == 0) return true;
        // Adding is what AddLiner and any mode not named in the switch end up with.
        int operation = CQuarvelDoc::kLinerAdd;
        switch (mode) {
        case M::DeleteLiner: operation = CQuarvelDoc::kLinerDelete; break;
        case M::SetLinerProperty: operation = CQuarvelDoc::kLinerSetProperty; break;
        case M::ReverseLiner: operation = CQuarvelDoc::kLinerReverse; break;
        case M::RemoveLinerAtStage: operation = CQuarvelDoc::kLinerRemove; break;
        case M::InstallLinerAtStage: operation = CQuarvelDoc::kLinerInstall; break;
        default: break;
        }
        doc->ApplyLinerOperation(GetCurrentStage(), operation, doc->GetToolSettings().liner);
        // The roll-up's modes stay for the next pick.
        if (mode == M::AddLiner || mode == M::DeleteLiner || mode == M::ReverseLiner) doc->CancelOperation();
        return true;
    }
    case kModePrompt:
        if (mode == M::SetLinerProperty) {
            const CLinerOperation& choice = doc->GetToolSettings().liner;
            const CPropertyTables* tables = TablesOf(doc);
            std::string name;
            if (tables)
                name = choice.composite ? NameAt(tables->composite_properties, choice.composite_index)
                                        : NameAt(tables->liners, choice.liner_index);
            event.set_prompt_text("Select liners to '" + name + "' property");
            return true;
        }
        return ModeSelectionDefault(event);
    default: return ModeSelectionDefault(event);
    }
}

// Joints.

void CQuarvelView::add_joint_commands() {
    for (int i = 0; i < kMenuRecords; ++i) {
        const unsigned id = QV_CMD_ASSIGN_JOINT_PROPERTY_FIRST + unsigned(i);
        on_command(id, [this, i] { OnAssignJointPropertyFromMenu(i); });
        on_update(id, [this, i](plat::CmdUI& ui) {
            const CPropertyTables* tables = TablesOf(document());
            // Joint entries show number and name only; the property the joint already has is
            // neither marked nor greyed, as it is for bolts and liners.
            ui.SetText("&" + std::to_string(i + 1) + ". " + (tables ? NameAt(tables->joints, i) : std::string()));
            ui.Enable(ContextJoint(*this) != nullptr);
        });
    }
    on_command(QV_CMD_INSTALL_JOINT_HERE, [this] { OnInstallJointHere(); });
    on_update(QV_CMD_INSTALL_JOINT_HERE, [this](plat::CmdUI& ui) { ui.Enable(ContextJoint(*this) != nullptr); });

    // The ends of joints and structural interfaces; a mesh has its joint
    // elements made with the ends as they were.
    for (const auto& [id, close] : {std::pair{QV_CMD_CLOSE_JOINT_END, true}, std::pair{QV_CMD_CLOSE_END, true},
                                    std::pair{QV_CMD_OPEN_JOINT_END, false}, std::pair{QV_CMD_OPEN_END, false}}) {
        // Each direction has two ids, and both lead to the same handler, so the items of joints
        // and of structural interfaces behave alike.
        on_command(id, [this, close = close] {
            if (close)
                OnCloseJointEnd();
            else
                OnOpenJointEnd();
        });
        on_update(id, [this, close = close](plat::CmdUI& ui) {
            CQuarvelDoc* doc = document();
            bool open = false;
            // open means something only if the result is true, that is, when the selected ends
            // agree. Agreeing open ends mark the open items, agreeing closed ends mark the close
            // items, and mixed ends mark neither.
            const bool agree = doc && doc->GetSelectedJointEndsOpen(open);
            // Closing is offered for open ends only.
            if (close)
                OnUpdateCloseJointEnd(ui);
            else
                ui.Enable(doc != nullptr);
            // Comes after the enabling above on purpose: with a stage mesh it overrides whatever
            // state was set there.
            if (doc && doc->GetStageMesh()) ui.Enable(false);
            ui.SetRadio(agree && open != close);
        });
    }
}

void CQuarvelView::OnAssignJointPropertyFromMenu(int index) {
    CQuarvelDoc* doc = document();
    if (!doc || !GetContextObject()) return;
    // Only the index is replaced; the install stage and the by_segments choice stay as they were
    // last set.
    doc->GetToolSettings().assigned_joint.property_index = index;
    apply_context_mode(M::SetJointProperty, 0);
}

void CQuarvelView::OnInstallJointHere() {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    if (ContextJoint(*this)) {
        doc->mode = static_cast<int>(M::InstallJointAtStage);
        doc->mode_state = kPickPhase;
        // The mode has to be in place by now, since finishing makes it handle Enter, where it
        // installs the selected joints at the current stage. The cancel below runs even without a
        // joint.
        if (CMainFrame* frame = main_frame()) frame->OnFinishOperation();
    }
    doc->CancelOperation();
}

void CQuarvelView::OnCloseJointEnd() { change_joint_ends(true); }

void CQuarvelView::OnOpenJointEnd() { change_joint_ends(false); }

void CQuarvelView::change_joint_ends(bool close) {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    // The same condition that greys the items is tested again here, so a command that arrives by
    // another way cannot change the ends under an existing mesh.
    if (!doc->GetStageMesh()) doc->ChangeJointEndCondition(close);
    doc->CancelOperation();
}

void CQuarvelView::FillJointMenu(QXMenu& popup) {
    if (const CPropertyTables* tables = TablesOf(document()))
        SwatchItems(popup, QV_CMD_ASSIGN_JOINT_PROPERTY_FIRST, tables->joints, kMenuRecords);
}

bool CQuarvelView::ModeJoints(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    const M mode = GetMode();
    switch (event.get_code()) {
    case kModeEnter:
        // The mode stays: the roll-up picks again, the menus end it.
        if (mode == M::InstallJointAtStage) {
            // Nested and not joined to the mode test: with an empty selection the condition would
            // otherwise fall through to the branch below, where marked segments could lead to a
            // property being assigned.
            if (HasSelection(*doc)) doc->InstallInterfacesAtStage(GetCurrentStage());
        } else if (mode == M::SetJointProperty ? HasSelection(*doc) : MarkedSegments(*doc) > 0) {
            // SetJointProperty needs whole joints selected, the remaining mode marked segments.
            // The call takes no arguments; the property chosen is the one in the tool settings,
            // where the menu handler puts it.
            doc->AssignInterfaceProperty();
        }
        return true;
    case kModePrompt:
        if (mode != M::InstallJointAtStage) {
            const CPropertyTables* tables = TablesOf(doc);
            const std::string name =
                tables ? NameAt(tables->joints, doc->GetToolSettings().assigned_joint.property_index) : "";
            event.set_prompt_text(Formatted(mode == M::SetJointProperty ? "Select joints to set '%s' property"
                                                                         : "Select joint segments to set '%s' property",
                                            name));
            return true;
        }
        return ModeSelectionDefault(event);
    default: return ModeSelectionDefault(event);
    }
}
