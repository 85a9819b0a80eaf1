/*
 * Opens the dialogs that edit the property tables and puts their results back into the document.
 * Each Define function follows the same path: BeginDefine checks the dialog and the document and
 * cancels the running operation, the dialog gets copies of its tables with usage marks, and on
 * acceptance the records, the selected row and the undo step are stored. The context commands
 * first derive a start row from the picked object and then call the same functions. Selected rows
 * live in the document's tool settings, so without a start row the next dialog opens where the
 * last accepted one ended.
 */
#include "app/view/define_property_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/dialog_providers.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/entity.h"
#include "mesh/generator/liner_element.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_describer.h"
#include "plat/command.h"

namespace {

using Dialogs = CPropertyDialogs;
using LastRows = CToolSettings::LastPropertyRows;

// The record a dialog opens on when a context command chose none.
using StartRow = std::optional<int>;

// A null application gives null, so callers test the table before any slot in it; the slots are
// std::functions that may still be empty.
const Dialogs* DialogsOf(const CQuarvelApp* app) { return app ? &app->dialogs().properties : nullptr; }

// The document, with no interactive mode left running, when the command can
// act; null otherwise.
CQuarvelDoc* BeginDefine(CQuarvelView& view, bool installed) {
    // The installed test comes before CancelOperation, so a command without its dialog leaves a
    // running mode alone. Callers rely on a non-null result also meaning that GetSettings is
    // non-null.
    CQuarvelDoc* doc = view.document();
    if (!installed || !doc || !doc->GetSettings()) return nullptr;
    doc->CancelOperation();
    return doc;
}

// Which records the model uses, one byte per record of each table.
CQuarvelDoc::UsedProperties CollectUsed(CQuarvelDoc& doc) {
    // Each vector is sized to its table and zeroed before CollectUsedProperties gets it, so mark i
    // belongs to record i. Bolts are not covered here; UsedBolts marks them for the bolt dialog.
    const CModelData& tables = doc.GetSettings()->model_data();
    CQuarvelDoc::UsedProperties used;
    used.materials.assign(tables.materials.size(), 0);
    used.joints.assign(tables.joints.size(), 0);
    used.liners.assign(tables.liners.size(), 0);
    used.composites.assign(tables.composite_properties.size(), 0);
    used.structurals.assign(tables.structural_properties.size(), 0);
    doc.CollectUsedProperties(used);
    return used;
}

// One byte per bolt record: 1 when a bolt of the model has that property.
std::vector<std::uint8_t> UsedBolts(CQuarvelDoc& doc, std::size_t count, bool& any_bolt) {
    std::vector<std::uint8_t> used(count, 0);
    any_bolt = false;
    for (const CEntity* e : doc.get_entity_manager().entities()) {
        if (e->get_type_code() != kTypeBolt) continue;
        // Set before the index is checked, so a bolt whose property has no record still counts as
        // a bolt in the model.
        any_bolt = true;
        const int index = static_cast<const CSupport_Bolts*>(e)->GetPropertyIndex();
        // With 4 records, index 2 marks the third byte, while -1 and 4 are passed over, so the
        // write stays inside the vector.
        if (index >= 0 && std::size_t(index) < count) used[std::size_t(index)] = 1;
    }
    return used;
}

template <class Record>
Dialogs::TableCopy<Record> CopyOf(const std::vector<Record>& records, const std::vector<std::uint8_t>& used) {
    return {records, used};
}

// The edited records over the document's, one by one: the tables keep their
// size whatever the dialog handed back.
template <class Record>
void WriteBack(std::vector<Record>& table, const Dialogs::TableCopy<Record>& edited) {
    // With 5 records in the table and 3 handed back, the first 3 are replaced and the last 2 stay;
    // with 7 handed back the extra 2 are dropped. An index into the table that was valid before
    // therefore stays valid.
    const std::size_t count = std::min(table.size(), edited.records.size());
    for (std::size_t i = 0; i < count; ++i) table[i] = edited.records[i];
}

// The row a dialog handed back, kept inside its table.
int RowIn(int row, std::size_t count) { return count == 0 ? 0 : std::clamp(row, 0, int(count) - 1); }

bool IsFEGroundwaterModel(const CQuarvelDoc* doc) {
    return doc && doc->GetSettings() &&
           doc->GetSettings()->groundwater().method == CGroundwaterSettings::kFiniteElement;
}

// Returns the address of the slot within the application's dialog table, picked by groundwater
// method. The pointer is null only without an application; the function it points to may still be
// empty, so callers test both slot and *slot.
const std::function<bool(Dialogs::DefineHydraulic&)>* HydraulicSlot(const CQuarvelApp* app, const CQuarvelDoc* doc) {
    const Dialogs* dialogs = DialogsOf(app);
    if (!dialogs) return nullptr;
    return IsFEGroundwaterModel(doc) ? &dialogs->define_fe_hydraulic : &dialogs->define_hydraulic;
}

// The local dialog struct carries both input and result: it is filled from the document, passed to
// the callback and, when that returns true, read back. A false return leaves before the first
// write, so the tables and the remembered row stay as they were.
void DefineMaterials(CQuarvelView& view, CQuarvelApp* app) {
    const Dialogs* dialogs = DialogsOf(app);
    CQuarvelDoc* doc = BeginDefine(view, dialogs && dialogs->define_materials);
    if (!doc) return;
    CProjectSettings& settings = *doc->GetSettings();
    CModelData& tables = settings.model_data();
    LastRows& last = doc->GetToolSettings().last_rows;
    const CQuarvelDoc::UsedProperties used = CollectUsed(*doc);
    Dialogs::DefineMaterials dialog;
    dialog.document = doc;
    dialog.units = &doc->get_units();
    dialog.materials = CopyOf(tables.materials, used.materials);
    dialog.colours = tables.material_colours;
    dialog.last_index = last.material;
    dialog.strength_reduction = settings.analysis().IsStrengthReduction();
    dialog.fe_groundwater = IsFEGroundwaterModel(doc);
    dialog.describer = &CPropertyDescriber::Of(view.get_mapper());
    if (!dialogs->define_materials(dialog)) return;
    WriteBack(tables.materials, dialog.materials);
    // The index is limited to the table: with 6 materials, a returned 9 becomes 5 and -1 becomes
    // 0.
    last.material = RowIn(dialog.last_index, tables.materials.size());
    // The strength-reduction search cannot run with a Cam-Clay material.
    if (view.HasCamClayMaterial()) settings.analysis().SetStrengthReduction(false);
    doc->GetChangeFlags().materialColours = 1;
    doc->CommitEdit("Define material properties");
}

void DefineHydraulic(CQuarvelView& view, CQuarvelApp* app) {
    // The slot is chosen from the view's document before BeginDefine, because the installed test
    // needs it. It points into the application's table, so it stays usable after the operation is
    // cancelled.
    const auto* slot = HydraulicSlot(app, view.document());
    CQuarvelDoc* doc = BeginDefine(view, slot && *slot);
    if (!doc) return;
    CProjectSettings& settings = *doc->GetSettings();
    CModelData& tables = settings.model_data();
    LastRows& last = doc->GetToolSettings().last_rows;
    const bool fe = IsFEGroundwaterModel(doc);
    Dialogs::DefineHydraulic dialog;
    dialog.document = doc;
    // This dialog edits the same material table as DefineMaterials and shares its remembered row,
    // so each opens on the material last accepted in either.
    dialog.materials = CopyOf(tables.materials, CollectUsed(*doc).materials);
    dialog.last_index = last.material;
    dialog.units = &doc->get_units();
    if (fe) {
        dialog.functions = settings.groundwater().user_functions;
        // Curves span the model's height when it has one.
        if (const CEntity* boundary = doc->GetExternalBoundary()) {
            const double height = boundary->get_top() - boundary->get_bottom();
            // A boundary from -5 to 20 gives a range of 25. A height of 0.01 or less, NaN or
            // infinite leaves the dialog's own default: NaN fails the comparison, infinity needs
            // isfinite.
            if (height > 0.01 && std::isfinite(height)) dialog.plot_head_range = height;
        }
    }
    if (!(*slot)(dialog)) return;
    WriteBack(tables.materials, dialog.materials);
    last.material = RowIn(dialog.last_index, tables.materials.size());
    // Functions are added and removed in the dialog: the list goes whole.
    if (fe) settings.groundwater().user_functions = std::move(dialog.functions);
    doc->CommitEdit("Define hydraulic properties");
}

// Menu use passes no start and opens on the remembered row; LinerPropertiesHere passes the picked
// liner's row. Either way, accepting the dialog makes its final row the remembered one.
void DefineLiners(CQuarvelView& view, CQuarvelApp* app, StartRow start = {}) {
    const Dialogs* dialogs = DialogsOf(app);
    CQuarvelDoc* doc = BeginDefine(view, dialogs && dialogs->define_liners);
    if (!doc) return;
    CModelData& tables = doc->GetSettings()->model_data();
    LastRows& last = doc->GetToolSettings().last_rows;
    Dialogs::DefineLiners dialog;
    dialog.document = doc;
    dialog.units = &doc->get_units();
    dialog.describer = &CPropertyDescriber::Of(view.get_mapper());
    dialog.liners = CopyOf(tables.liners, CollectUsed(*doc).liners);
    dialog.colours = tables.liner_colours;
    dialog.last_index = start.value_or(last.liner);
    if (!dialogs->define_liners(dialog)) return;
    WriteBack(tables.liners, dialog.liners);
    last.liner = RowIn(dialog.last_index, tables.liners.size());
    doc->CommitEdit("Define liner properties");
}

void DefineComposites(CQuarvelView& view, CQuarvelApp* app, StartRow start = {}) {
    const Dialogs* dialogs = DialogsOf(app);
    CQuarvelDoc* doc = BeginDefine(view, dialogs && dialogs->define_composites);
    if (!doc) return;
    CProjectSettings& settings = *doc->GetSettings();
    CModelData& tables = settings.model_data();
    LastRows& last = doc->GetToolSettings().last_rows;
    const CQuarvelDoc::UsedProperties used = CollectUsed(*doc);
    Dialogs::DefineComposites dialog;
    dialog.document = doc;
    dialog.units = &doc->get_units();
    dialog.describer = &CPropertyDescriber::Of(view.get_mapper());
    dialog.composites = CopyOf(tables.composite_properties, used.composites);
    // Liners and joints go along because their tables are written back too; all three share one
    // CommitEdit, so a single undo covers them. The remembered rows of the liner and joint dialogs
    // are left alone.
    dialog.liners = CopyOf(tables.liners, used.liners);
    dialog.joints = CopyOf(tables.joints, used.joints);
    dialog.allow_slip_types = settings.analysis().GetAnalysisType() != CAnalysisSettings::kAxisymmetric;
    dialog.last_index = start.value_or(last.composite);
    if (!dialogs->define_composites(dialog)) return;
    WriteBack(tables.composite_properties, dialog.composites);
    WriteBack(tables.liners, dialog.liners);
    WriteBack(tables.joints, dialog.joints);
    last.composite = RowIn(dialog.last_index, tables.composite_properties.size());
    doc->CommitEdit("Define composite liner properties");
}

void DefineJoints(CQuarvelView& view, CQuarvelApp* app, StartRow start = {}) {
    const Dialogs* dialogs = DialogsOf(app);
    CQuarvelDoc* doc = BeginDefine(view, dialogs && dialogs->define_joints);
    if (!doc) return;
    CProjectSettings& settings = *doc->GetSettings();
    CModelData& tables = settings.model_data();
    LastRows& last = doc->GetToolSettings().last_rows;
    Dialogs::DefineJoints dialog;
    dialog.settings = &settings;
    dialog.units = &doc->get_units();
    dialog.describer = &CPropertyDescriber::Of(view.get_mapper());
    dialog.joints = CopyOf(tables.joints, CollectUsed(*doc).joints);
    dialog.colours = tables.joint_colours;
    dialog.stage_count = settings.analysis().GetStageCount();
    dialog.last_index = start.value_or(last.joint);
    if (!dialogs->define_joints(dialog)) return;
    WriteBack(tables.joints, dialog.joints);
    last.joint = RowIn(dialog.last_index, tables.joints.size());
    doc->CommitEdit("Define joint properties");
}

void DefineStructurals(CQuarvelView& view, CQuarvelApp* app, StartRow start = {}) {
    const Dialogs* dialogs = DialogsOf(app);
    CQuarvelDoc* doc = BeginDefine(view, dialogs && dialogs->define_structurals);
    if (!doc) return;
    CModelData& tables = doc->GetSettings()->model_data();
    LastRows& last = doc->GetToolSettings().last_rows;
    const CQuarvelDoc::UsedProperties used = CollectUsed(*doc);
    Dialogs::DefineStructurals dialog;
    dialog.caption = "Define Structural Interface Properties";
    dialog.document = doc;
    dialog.units = &doc->get_units();
    dialog.describer = &CPropertyDescriber::Of(view.get_mapper());
    dialog.structurals = CopyOf(tables.structural_properties, used.structurals);
    dialog.liners = CopyOf(tables.liners, used.liners);
    dialog.joints = CopyOf(tables.joints, used.joints);
    dialog.last_index = start.value_or(last.structural);
    if (!dialogs->define_structurals(dialog)) return;
    WriteBack(tables.liners, dialog.liners);
    WriteBack(tables.joints, dialog.joints);
    WriteBack(tables.structural_properties, dialog.structurals);
    last.structural = RowIn(dialog.last_index, tables.structural_properties.size());
    doc->CommitEdit("Define Structural Interface Properties");
}

void DefineBolts(CQuarvelView& view, CQuarvelApp* app) {
    const Dialogs* dialogs = DialogsOf(app);
    CQuarvelDoc* doc = BeginDefine(view, dialogs && dialogs->define_bolts);
    if (!doc) return;
    CModelData& tables = doc->GetSettings()->model_data();
    LastRows& last = doc->GetToolSettings().last_rows;
    Dialogs::DefineBolts dialog;
    dialog.units = &doc->get_units();
    dialog.bolts = CopyOf(tables.bolts, UsedBolts(*doc, tables.bolts.size(), dialog.bolts_exist));
    dialog.colours = tables.bolt_colours;
    dialog.last_index = last.bolt;
    if (!dialogs->define_bolts(dialog)) return;
    WriteBack(tables.bolts, dialog.bolts);
    last.bolt = RowIn(dialog.last_index, tables.bolts.size());
    doc->CommitEdit("Define bolt properties");
}

// The liner property number (1 to 40) on the first marked segment of the
// picked boundary; 0 when there is none.
int PickedLinerProperty(const CQuarvelView& view) {
    CQuarvelDoc* doc = view.document();
    const auto* boundary = dynamic_cast<const CQuarvelMeshablePoly*>(view.GetContextObject());
    CMeshLinerElement liner;
    if (!doc || !boundary || !boundary->FindLinerElementOnSegment(liner, doc->GetStageMesh())) return 0;
    // Numbers outside the range count as no liner; 0 lies below the first valid number, so callers
    // can use it to mean none.
    return liner.property >= kFirstLinerProperty && liner.property <= kLastLinerProperty ? liner.property : 0;
}

// The picked joint (kind 1007) or structural interface (1006).
const CBound_Joint* PickedJoint(const CQuarvelView& view, int kind) {
    const CEntity* object = view.GetContextObject();
    // The type code must match before the static_cast, which checks nothing itself; callers pass
    // only kTypeJoint or kTypeStructuralInterface, both read here as CBound_Joint.
    return object && object->get_type_code() == kind ? static_cast<const CBound_Joint*>(object) : nullptr;
}

// The property all segments of the joint share; none when they differ or
// it has no record.
StartRow SharedSegmentProperty(const CBound_Joint& joint, std::size_t records) {
    const int last = joint.get_last_index();
    if (last < 1) return {};
    int property = -1;
    joint.GetSegmentData(1, &property, nullptr);
    for (int segment = 2; segment <= last; ++segment) {
        int other = -1;
        joint.GetSegmentData(segment, &other, nullptr);
        // Segments with 4, 4 and 5 give no start row, so the dialog opens on the remembered one;
        // 4, 4 and 4 give row 4 if the table has more than 4 records.
        if (other != property) return {};
    }
    if (property < 0 || std::size_t(property) >= records) return {};
    return property;
}

void LinerPropertiesHere(CQuarvelView& view, CQuarvelApp* app) {
    // Read before the Define function runs, because BeginDefine cancels the operation and the pick
    // may go with it.
    const int property = PickedLinerProperty(view);
    if (property == 0) return;
    // Numbers are turned into zero-based rows: kFirstLinerProperty opens liner row 0, and a number
    // equal to kCompositeLinerOffset opens composite row 0.
    if (property < kCompositeLinerOffset)
        DefineLiners(view, app, property - kFirstLinerProperty);
    else
        DefineComposites(view, app, property - kCompositeLinerOffset);
}

void JointPropertiesHere(CQuarvelView& view, CQuarvelApp* app, int kind) {
    const CBound_Joint* joint = PickedJoint(view, kind);
    CQuarvelDoc* doc = view.document();
    if (!joint || !doc || !doc->GetSettings()) return;
    const CModelData& tables = doc->GetSettings()->model_data();
    // The shared row is worked out as an argument, so the joint is read before BeginDefine cancels
    // the operation; the pointer is not used afterwards.
    if (kind == kTypeJoint)
        DefineJoints(view, app, SharedSegmentProperty(*joint, tables.joints.size()));
    else
        DefineStructurals(view, app, SharedSegmentProperty(*joint, tables.structural_properties.size()));
    // Runs after OK and Cancel alike, and also when the dialog is not installed and BeginDefine
    // left the operation alone.
    doc->CancelOperation();
}

}  // namespace

// Registers a command handler and an update handler for each command on the view. The handlers
// hold the view by reference and the application by pointer, so both must outlive them.
void AddDefinePropertyCommands(CQuarvelView& view, CQuarvelApp* app) {
    struct Command {
        unsigned id;
        // A plain function pointer carries no default arguments, so functions with a StartRow are
        // wrapped in captureless lambdas that call them without one.
        void (*run)(CQuarvelView&, CQuarvelApp*);
        std::function<bool(const Dialogs&)> installed;
    };
    const Command commands[] = {
        {QV_CMD_DEFINE_MATERIALS, DefineMaterials, [](const Dialogs& d) { return bool(d.define_materials); }},
        {QV_CMD_DEFINE_LINERS, [](CQuarvelView& v, CQuarvelApp* a) { DefineLiners(v, a); },
         [](const Dialogs& d) { return bool(d.define_liners); }},
        {QV_CMD_DEFINE_COMPOSITE, [](CQuarvelView& v, CQuarvelApp* a) { DefineComposites(v, a); },
         [](const Dialogs& d) { return bool(d.define_composites); }},
        {QV_CMD_DEFINE_JOINTS, [](CQuarvelView& v, CQuarvelApp* a) { DefineJoints(v, a); },
         [](const Dialogs& d) { return bool(d.define_joints); }},
        {QV_CMD_DEFINE_STRUCTURAL_INTERFACE, [](CQuarvelView& v, CQuarvelApp* a) { DefineStructurals(v, a); },
         [](const Dialogs& d) { return bool(d.define_structurals); }},
        {QV_CMD_DEFINE_BOLTS, DefineBolts, [](const Dialogs& d) { return bool(d.define_bolts); }},
    };
    for (const Command& c : commands) {
        // run is captured by copy, as is installed below, because the table is local and gone when
        // the handlers run.
        view.on_command(c.id, [&view, app, run = c.run] { run(view, app); });
        view.on_update(c.id, [app, installed = c.installed](plat::CmdUI& ui) {
            const Dialogs* dialogs = DialogsOf(app);
            ui.Enable(dialogs && installed(*dialogs));
        });
    }

    // Axisymmetric models have no groundwater analysis.
    view.on_command(QV_CMD_DEFINE_HYDRAULIC, [&view, app] { DefineHydraulic(view, app); });
    view.on_update(QV_CMD_DEFINE_HYDRAULIC, [&view, app](plat::CmdUI& ui) {
        CQuarvelDoc* doc = view.document();
        const auto* slot = HydraulicSlot(app, doc);
        ui.Enable(slot && *slot && doc && doc->GetSettings() &&
                  doc->GetSettings()->analysis().GetAnalysisType() != CAnalysisSettings::kAxisymmetric);
    });

    view.on_command(QV_CMD_LINER_PROPERTIES_HERE, [&view, app] { LinerPropertiesHere(view, app); });
    view.on_update(QV_CMD_LINER_PROPERTIES_HERE, [&view, app](plat::CmdUI& ui) {
        const Dialogs* dialogs = DialogsOf(app);
        const int property = PickedLinerProperty(view);
        // Tests the slot of the dialog the picked number leads to, with the same split as
        // LinerPropertiesHere; the two must stay in step.
        ui.Enable(dialogs && property != 0 &&
                  (property < kCompositeLinerOffset ? bool(dialogs->define_liners) : bool(dialogs->define_composites)));
    });
    struct JointCommand {
        unsigned id;
        int kind;
    };
    // kind selects the pick test, the dialog slot and the table alike, so one pair of handlers
    // serves both commands.
    for (const JointCommand c : {JointCommand{QV_CMD_JOINT_PROPERTIES_HERE, kTypeJoint},
                                 JointCommand{QV_CMD_STRUCTURAL_PROPERTIES_HERE, kTypeStructuralInterface}}) {
        view.on_command(c.id, [&view, app, kind = c.kind] { JointPropertiesHere(view, app, kind); });
        view.on_update(c.id, [&view, app, kind = c.kind](plat::CmdUI& ui) {
            const Dialogs* dialogs = DialogsOf(app);
            ui.Enable(dialogs && PickedJoint(view, kind) &&
                      (kind == kTypeJoint ? bool(dialogs->define_joints) : bool(dialogs->define_structurals)));
        });
    }
}
