#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/model_importers.h"
#include "app/rollup_window.h"
#include "app/tool_settings.h"
#include "framework/cad/print/header_footer_text.h"
#include "framework/core/dpoint.h"
#include "framework/core/point_list.h"
#include "mesh/generator/liner_moment.h"
#include "mesh/generator/staged_values.h"
#include "model/objects/groundwater/linear_head_params.h"
#include "model/objects/settings/analysis_settings.h"
#include "model/objects/settings/distributed_load.h"
#include "model/objects/settings/loading_settings.h"
#include "model/objects/settings/material_properties.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_tables.h"
#include "model/objects/settings/user_defined_function.h"

class CInfoViewer;
class CMainFrame;
class CMeasure_Image;
class CPreferencesDialog;
class CPropertyDescriber;
class CProjectSettings;
class CPropertyDescriber;
class CQuarvelDoc;
class CQuarvelPrintSettings;
class CSeismicLoadingDialog;
class CSSRSearchAreaDialog;
struct GKT_ArcOptions;
class GKT_Units;
namespace plat {
class Document;
}

// The dialogs of the libraries above the shell, one provider per kind of
// dialog. An empty entry is a dialog not yet there: its command is greyed.
// What main() composes fills them (program).

// The option dialogs and the view's Display Options.
struct CServiceDialogs {
    // Each shows its dialog modally with the caller's values; the answer is
    // the dialog's (IDOK, IDCANCEL).
    std::function<int(CPreferencesDialog&)> preferences;
    std::function<int(CSeismicLoadingDialog&)> seismic_loading;
    std::function<int(CSSRSearchAreaDialog&)> search_area;
    // Made, not yet shown; it shows itself once pointed at a view.
    std::function<std::unique_ptr<CRollupWindow>(CMainFrame&)> display_options;
    // The Arc Options dialog (circle false) or the Circle Options dialog on
    // a copy of the arc and circle record: false on Cancel.
    std::function<bool(GKT_ArcOptions& options, bool circle)> arc_options;
};

// The property dialogs.
struct CPropertyDialogs {
    std::function<std::unique_ptr<CRollupWindow>(CMainFrame&, plat::Document&)> assign;
    // The Properties Import dialog: the check list of the property groups,
    // all checked to start; false on Cancel.
    struct PropertiesImport {
        static constexpr std::array<const char*, 4> kGroupNames{" Material", " Bolt", " Liner and Composites",
                                                                " Joint"};
        enum : int { kMaterials = 0, kBolts = 1, kLiners = 2, kJoints = 3 };
        std::array<bool, 4> groups{true, true, true, true};
    };
    std::function<bool(PropertiesImport&)> properties_import;

    // The Define Properties dialogs, each on copies of the tables it shows
    // and opened on the record selected last. False on Cancel; after OK the
    // tables as the user left them and the record selected last.
    template <class Record>
    struct TableCopy {
        std::vector<Record> records;
        // One byte per record: 1 when the model uses it.
        std::vector<std::uint8_t> used;
    };
    struct DefineMaterials {
        const CQuarvelDoc* document = nullptr;  // read only, as are the units
        const GKT_Units* units = nullptr;
        TableCopy<CMaterialProperties> materials;
        std::vector<plat::Colour> colours;
        int last_index = 0;
        bool strength_reduction = false;
        bool fe_groundwater = false;  // the groundwater method is finite element
        // The describer of the staged factors' summary; null: the base one.
        const CPropertyDescriber* describer = nullptr;
    };
    std::function<bool(DefineMaterials&)> define_materials;
    // The hydraulic properties of the materials: for piezometric lines and
    // grids, or for finite-element groundwater, whose dialog also edits the
    // permeability functions.
    struct DefineHydraulic {
        const CQuarvelDoc* document = nullptr;
        TableCopy<CMaterialProperties> materials;
        int last_index = 0;
        std::vector<CUserDefinedFunction> functions;  // finite element only
        const GKT_Units* units = nullptr;
        // Head over which the built-in permeability curves are plotted.
        double plot_head_range = 20.0;
    };
    std::function<bool(DefineHydraulic&)> define_hydraulic;
    std::function<bool(DefineHydraulic&)> define_fe_hydraulic;
    struct DefineLiners {
        const CQuarvelDoc* document = nullptr;
        const GKT_Units* units = nullptr;
        // The describer of the staged factors' summary; null: the base one.
        const CPropertyDescriber* describer = nullptr;
        TableCopy<CLinerProperties> liners;
        std::vector<plat::Colour> colours;
        int last_index = 0;
    };
    std::function<bool(DefineLiners&)> define_liners;
    // Composite liners are made of liner and joint records, which the
    // dialog edits too.
    struct DefineComposites {
        const CQuarvelDoc* document = nullptr;
        const GKT_Units* units = nullptr;
        // The describer of the summaries; null: the base one.
        const CPropertyDescriber* describer = nullptr;
        TableCopy<CCompositeProperty> composites;
        TableCopy<CLinerProperties> liners;
        TableCopy<CJointProperties> joints;
        bool allow_slip_types = true;  // plane strain only
        int last_index = 0;
    };
    std::function<bool(DefineComposites&)> define_composites;
    struct DefineJoints {
        const CProjectSettings* settings = nullptr;
        const GKT_Units* units = nullptr;
        // The describer of the staged factors' summary; null: the base one.
        const CPropertyDescriber* describer = nullptr;
        TableCopy<CJointProperties> joints;
        std::vector<plat::Colour> colours;
        int stage_count = 1;
        int last_index = 0;
    };
    std::function<bool(DefineJoints&)> define_joints;
    struct DefineStructurals {
        std::string caption;
        const CQuarvelDoc* document = nullptr;
        const GKT_Units* units = nullptr;
        // The describer of the summaries; null: the base one.
        const CPropertyDescriber* describer = nullptr;
        TableCopy<CCompositeProperty> structurals;
        TableCopy<CLinerProperties> liners;
        TableCopy<CJointProperties> joints;
        int last_index = 0;
    };
    std::function<bool(DefineStructurals&)> define_structurals;
    struct DefineBolts {
        const GKT_Units* units = nullptr;
        TableCopy<CBoltProperties> bolts;
        std::vector<plat::Colour> colours;
        int last_index = 0;
        bool bolts_exist = false;
    };
    std::function<bool(DefineBolts&)> define_bolts;

    // The Add Liner Moment dialog on a copy of the moment record: false on
    // Cancel, the record as the user left it after OK.
    struct LinerMoment {
        int stage_count = 1;
        CLinerMoment moment;
        const GKT_Units* units = nullptr;
    };
    std::function<bool(LinerMoment&)> add_liner_moment;
    // The Add Liner Hinge dialog on the hinge's staging: false on Cancel.
    // Stages are 0-based; the install stage starts as the calling view's.
    struct LinerHinge {
        int stage_count = 1;
        int install_stage = 0;
        // kStageCount (305): never removed.
        int remove_stage = 0;
        bool remove = false;
    };
    std::function<bool(LinerHinge&)> add_liner_hinge;
    // The Add Liner dialog on copies of the liner and composite records and
    // of the last liner choice with its staging: false on Cancel, the choice
    // as the user left it after OK. Stages are 0-based; the install stage
    // starts as the calling view's.
    struct AddLiner {
        std::vector<CLinerProperties> liners;
        std::vector<CCompositeProperty> composites;
        int stage_count = 1;
        CLinerOperation choice;
    };
    std::function<bool(AddLiner&)> add_liner;
    // The Add Bolt dialog on a copy of the bolt table and the last bolt's
    // staging: false on Cancel; after OK the property chosen (an index of
    // the table) and the staging. Stages are 0-based; the install stage
    // starts as the calling view's.
    struct AddBolt {
        std::vector<CBoltProperties> bolts;
        int stage_count = 1;
        int property_index = 0;
        int install_stage = 0;
        int remove_stage = 0;
        bool remove = false;
    };
    std::function<bool(AddBolt&)> add_bolt;

    // The Add Bolt Pattern dialog on a copy of the pattern's parameters and
    // of the bolt table: false on Cancel, the parameters as the user left
    // them after OK. The install stage starts as the calling view's.
    struct BoltPattern {
        const GKT_Units* units = nullptr;
        std::vector<CBoltProperties> bolts;
        int stage_count = 1;
        CBoltPatternParams params;
    };
    std::function<bool(BoltPattern&)> add_bolt_pattern;
    // The Add Structural Interface and Add Joint dialogs on the last values
    // (property, end condition, install stage) and a copy of the property
    // table: false on Cancel. The install stage starts as the calling view's.
    template <class Record>
    struct AddInterface {
        int stage_count = 1;
        int property_index = 0;
        int end_condition = 0;
        int install_stage = 0;
        std::vector<Record> properties;
    };
    std::function<bool(AddInterface<CCompositeProperty>&)> add_structural_interface;
    std::function<bool(AddInterface<CJointProperties>&)> add_joint;
};

// The analysis dialogs.
struct CAnalysisDialogs {
    // The Getting Started screen: what the user chose.
    struct WelcomeChoice {
        bool dont_show_again = false;
        bool getting_started = false;
    };
    std::function<WelcomeChoice(const std::string& product_title)> welcome;
    std::function<std::unique_ptr<CRollupWindow>(CMainFrame&, plat::Document&)> mesh_setup;
    std::function<std::unique_ptr<CRollupWindow>(CMainFrame&, plat::Document&)> groundwater_conditions;
    // The window clears the frame's slot itself when the user closes it.
    std::function<std::unique_ptr<CRollupWindow>(CMainFrame&)> show_coordinates;
    // The warning about coordinates far larger than the model: true when the
    // user asked not to be warned again.
    std::function<bool()> large_coordinates;
    // The coordinate table of a boundary's vertices, edited or being drawn.
    struct CoordinateTable {
        bool closed = false;      // a polygon (3 points at least), not a polyline (2)
        bool two_points = false;  // a single line: exactly two rows
        bool edit = false;        // an existing boundary: the minimums are checked
        CPointList points;
    };
    // True after OK, with the points replaced by the table's.
    std::function<bool(CoordinateTable&)> enter_coordinates;
    // The question before a boundary edit throws the mesh away: true on OK;
    // dont_show as the user left the box (read on OK and Cancel alike).
    std::function<bool(const std::string& message, bool& dont_show)> reset_mesh;
    // The notice that mapped meshing left regions unmeshed.
    std::function<void(const std::string& message)> auto_map_mesh;
    // The shape of a new external boundary around the excavations: type 0 Box,
    // 1 Circle, 2 Hull, 3 User Defined; false on Cancel.
    struct CreateExternal {
        int type = 0;
        double expansion_factor = 3.0;
    };
    std::function<bool(CreateExternal&)> create_external;
    // The default external boundary: 0 fixed/pinned, 1 infinite elements;
    // false on Cancel.
    std::function<bool(int& choice)> default_external;
    // The Project Settings dialog on copies of the model-wide settings; the
    // facts about the model tell it what to warn about or offer. False on
    // Cancel; after OK the values as the user left them, the chosen unit
    // system and the kinds of object the user agreed to remove.
    struct ProjectSettings {
        const GKT_Units* units = nullptr;  // the document's, read only
        int unit_system = 0;               // the document's code; the chosen one after OK
        int current_stage = 0;             // 0-based, of the calling view
        CAnalysisSettings analysis;
        // The groundwater settings the dialog shows.
        int groundwater_method = 0;
        int interpolation_method = 1;
        double pore_fluid_unit_weight = 0.0;
        int stress_with_groundwater = 1;
        int groundwater_iterations = 500;
        double groundwater_tolerance = 1e-6;
        // Facts about the model.
        bool stage_mesh_exists = false;
        bool cam_clay_materials = false;
        bool joints_exist = false;  // joints or structural interfaces
        bool bolts_exist = false;
        bool slip_composites_exist = false;
        bool piezo_lines_exist = false;
        bool pressure_grid_exists = false;
        bool load_split = false;
        bool non_isotropic_materials = false;
        // Entity types to remove (1006, 1007, 1010, 1013, 1014), filled on OK.
        std::vector<int> delete_types;
    };
    std::function<bool(ProjectSettings&)> project_settings;
    // The Rename Stages dialog on a copy of the stage names, the current
    // stage's name focused; false on Cancel, the edited names after OK.
    struct RenameStages {
        int current_stage = 0;  // 0-based
        std::vector<std::string> names;
    };
    std::function<bool(RenameStages&)> rename_stages;
    // The Field Stress dialog on copies of the model's field stress and of
    // the material table (each material's own field stress): false on
    // Cancel, the values as the user left them after OK.
    struct FieldStress {
        int unit_system = 0;
        bool axisymmetric = false;
        int type = CLoadingSettings::kConstantFieldStress;
        CConstantFieldStress constant;
        // With "Use actual ground surface" and "Use effective stress ratio".
        CGravityFieldStress gravity;
        std::vector<CMaterialProperties> materials;
    };
    std::function<bool(FieldStress&)> field_stress;
    // The Load Split dialog on copies of the split factors by stage index,
    // its switch and the material table (each material's own split): false
    // on Cancel, the values as the user left them after OK.
    struct LoadSplit {
        int stage_count = 1;
        bool enabled = false;
        std::vector<double> factors;
        std::vector<CMaterialProperties> materials;
    };
    std::function<bool(LoadSplit&)> load_split;
    // The question, while a slope model's loads are imported into a meshed
    // finite-element groundwater model, whether they may cost a new
    // groundwater mesh: true to add them (re-meshing), however it was closed.
    std::function<bool()> loads_exist;
    // The Stretch Bolts dialog on the length the picked bolt ends move by
    // (negative shrinks), in the document's units: false on Cancel, the
    // length as the user left it.
    std::function<bool(double& length, const GKT_Units& units)> stretch_bolts;
    // The distributed-load dialog in its edit form, on a copy of the load:
    // false on Cancel.
    struct LoadEdit {
        int unit_system = 0;
        int stage_count = 1;
        // Several traction groups take the load.
        bool several_groups = false;
        CDistributedLoad load;
        // Each group's own direction is to be turned round.
        bool flip = false;
    };
    std::function<bool(LoadEdit&)> edit_load;
    // The distributed-load dialog in its add form, uniform, triangular (the
    // load's own flag) or ponded water, on a copy of the current load
    // definition: false on Cancel, the load as the user left it after OK.
    struct LoadAdd {
        int unit_system = 0;
        int stage_count = 1;
        bool ponded_water = false;
        CDistributedLoad load;
    };
    std::function<bool(LoadAdd&)> add_load;
    // The Import Image wizard, editing the trace image in place; the path and
    // the flag come back as the user left them.
    struct ImageWizard {
        // A title and a description for each of the three pages.
        std::array<std::string, 6> page_texts;
        int start_page = 1;            // 1 the file, 2 the scaling, 3 the drawing options
        bool from_properties = false;  // opened on an image already there
        // Places a newly chosen picture in the view.
        std::function<bool(CMeasure_Image&)> fit_to_view;
        // Switches the view's material colour fill; every view is redrawn.
        std::function<void(bool fill)> set_materials_fill;
        const GKT_Units* units = nullptr;
        std::string image_path;
        CMeasure_Image* image = nullptr;
        bool turn_off_materials_fill = false;
    };
    // The wizard's answer for its "&Scale Image" button; IDOK is Finish.
    static constexpr int kImageWizardScaleImage = 16860;
    std::function<int(ImageWizard&)> image_wizard;
    // The world coordinates of a point just picked on the trace image.
    struct PointEntry {
        DPoint world;
    };
    // False on Cancel.
    std::function<bool(PointEntry&)> point_entry;

    // The Add Line Load dialog on a copy of the line-load definition: false
    // on Cancel, the definition as the user left it after OK.
    struct LineLoad {
        const GKT_Units* units = nullptr;  // the document's, read only
        int stage_count = 1;
        CDistributedLoad load;
    };
    std::function<bool(LineLoad&)> add_line_load;
    // The Add Spring dialog on copies of the spring's initial forces,
    // stiffnesses and staging: false on Cancel.
    // Stages are 0-based; the install stage starts as the calling view's.
    struct Spring {
        const GKT_Units* units = nullptr;
        double fx = 0.0, fy = 0.0, kx = 0.0, ky = 0.0;
        int stage_count = 1;
        int install_stage = 0;
        // kStageCount (305): never removed.
        int remove_stage = 0;
        bool remove = false;
    };
    std::function<bool(Spring&)> add_spring;
    // The Kessa Import Options dialog on the import's choices, as a new
    // import starts them: false on Cancel, the choices as the user left them
    // after OK. The groundwater mesh is offered (and chosen) only when the
    // model has one.
    struct KessaImportOptions {
        bool strength_reduction = true;
        bool groundwater_mesh_available = false;
        bool import_groundwater_mesh = false;
        bool add_midside_nodes = true;
        bool generate_mesh = true;
        int element_count = 800;
        bool generate_boundary_conditions = true;
    };
    std::function<bool(KessaImportOptions&)> kessa_import_options;
    // The Page Setup dialog on the application's print settings, which it
    // changes as the user goes.
    std::function<void(CQuarvelPrintSettings&)> page_setup;
    // The Define Header / Footer dialog on a copy of one printed line and
    // its height (in the profile's unit): false on Cancel.
    struct HeaderFooter {
        bool header = true;
        GKT_HeaderFooterText text;
        double height = 0.0;
        const GKT_PrintVariables* variables = nullptr;  // null: no list to insert from
    };
    std::function<bool(HeaderFooter&)> header_footer;
    // The Nodal Displacement dialog on copies of the displacement tool's
    // direction, values and staging: false on Cancel.
    struct NodalDisplacement {
        int unit_system = 0;
        int stage_count = 1;
        // 1 X, 2 Y, 3 X and Y; 0 opens as 3.
        int direction = 3;
        double x = 0.0, y = 0.0;
        bool staged = false;
        // The stage factors and releases; use_both: Y has its own.
        CStagedRestraint staging;
    };
    std::function<bool(NodalDisplacement&)> nodal_displacement;
    // The Reset All Displacements dialog on a copy of the 1-based stages
    // after which all displacements are reset: false on Cancel.
    struct ResetDisplacements {
        int stage_count = 1;
        std::vector<int> stages;
    };
    std::function<bool(ResetDisplacements&)> reset_displacements;
    // The Selection Filter dialog on the kinds the running mode may pick
    // that the model holds, each checked while the pick may take it: false
    // on Cancel, the checks as the user left them after OK.
    struct SelectionFilter {
        struct Kind {
            int code = 0;
            std::string name;
            bool selectable = true;
        };
        std::vector<Kind> kinds;
    };
    std::function<bool(SelectionFilter&)> selection_filter;

    // The Convert To dialog on the boundary type code to convert to (1002 to
    // 1007 or 1014), the last one preselected: false on Cancel.
    std::function<bool(int& target)> convert_to;
    // The Linearly Varied Total Head dialog on a copy of the definition:
    // false on Cancel.
    struct LinearTotalHead {
        const GKT_Units* units = nullptr;
        int stage_count = 1;
        CLinearHeadParams heads;
    };
    std::function<bool(LinearTotalHead&)> linear_total_head;
    // The Assign Piezometric Line to Materials dialog on the materials (read
    // only): false on Cancel, one tick a material after OK.
    struct AssignPiezo {
        const std::vector<CMaterialProperties>* materials = nullptr;
        std::vector<std::uint8_t> ticks;
    };
    std::function<bool(AssignPiezo&)> assign_piezo;
    // The DXF Options dialog: the kinds an import may take from a file (as
    // the document allows them) or an export writes (those it holds); false
    // on Cancel. single_kind: exactly one kind was chosen.
    struct DxfOptions {
        CQuarvelDoc* document = nullptr;  // read only
        bool export_mode = false;
        CDxfKinds kinds;
        bool single_kind = false;
    };
    std::function<bool(DxfOptions&)> dxf_options;
};

// The importers of the sibling programs' models, which the document drives,
// and the DXF exchange, which the view drives. An empty entry: the import is
// not available and its commands are greyed.
struct CModelImporters {
    std::unique_ptr<CKessaImportLink> kessa;
    std::unique_ptr<CVantleImportLink> vantle;
    std::unique_ptr<CDxfExchangeLink> dxf;
};

// The reports of the report library. An empty entry: the report is not
// available yet, and the window it fills shows an empty text.
struct CReportServices {
    // The model's analysis information in an Info Viewer whose text has
    // begun (in Arial) and ends after the call; the model's bolts carry mark
    // 25 meanwhile.
    struct ModelReport {
        CQuarvelDoc* document = nullptr;
        CInfoViewer* viewer = nullptr;
        // A coordinate's conversion from the first model view's label
        // decimals; empty: the shortest text that reads back the same.
        std::string number_format;
        int coordinates_mode = 0;  // the Preferences' choice: 0 all, 1 visible only, 2 none
    };
    std::function<void(ModelReport&)> model_report;
    // The describer of property records that the model's data tips show;
    // none: the tips name the property only.
    std::shared_ptr<const CPropertyDescriber> describer;
};

struct CQuarvelDialogs {
    CServiceDialogs services;
    CPropertyDialogs properties;
    CAnalysisDialogs analysis;
    CModelImporters importers;
    CReportServices reports;
};
