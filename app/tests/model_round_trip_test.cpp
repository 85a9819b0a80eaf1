// A model of every object kind a user can make, built through the program as
// main() composes it, saved and opened again on every road (.fea, .fez,
// undo and redo, crash recovery): the model comparison finds it equal field
// by field, a second open equals the first, and a second save writes the
// same bytes.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_providers.h"
#include "app/main_frame.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/tests/model_comparison.h"
#include "app/tests/model_doc_fixture.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/zip_archive.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/edge_load.h"
#include "mesh/generator/liner_moment.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/loads/traction_group.h"
#include "model/objects/loads/traction_group_placement.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/tools/line_tools.h"
#include "plat/command.h"

namespace fs = std::filesystem;

namespace {

using Mode = InteractiveMode;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The entries of an archive by name, each with its bytes.
std::vector<std::pair<std::string, std::string>> ArchiveEntries(const fs::path& archive, const fs::path& scratch) {
    std::vector<std::pair<std::string, std::string>> out;
    GKT_ZipArchive zip(scratch);
    if (!zip.open(archive, GKT_ZipArchive::read_mode)) return out;
    std::vector<std::string> names;
    zip.list_entries(names, false);
    for (const std::string& name : names) {
        fs::path file;
        out.emplace_back(name, zip.extract_entry(name, file, false) ? Bytes(file) : std::string("(not extracted)"));
    }
    return out;
}

// Nine significant digits, none of which "%g" keeps.
double Nine(double base, int i) { return base * (1.0 + 0.012345678 * (i + 1)); }

class RichModelTest : public ModelDocFixture, public testing::WithParamInterface<DPoint> {
protected:
    RichModelTest() : ModelDocFixture("rich-model") {
        fs::create_directories(models);
        fs::create_directories(scratch);
    }

    DPoint at(double x, double y) const { return {GetParam().x + x, GetParam().y + y}; }
    CPointList points(std::initializer_list<DPoint> local) const {
        CPointList out;
        for (const DPoint& p : local) out.append(at(p.x, p.y));
        return out;
    }
    CQuarvelView& view() { return *dynamic_cast<CQuarvelView*>(doc().GetViews().at(0)); }
    CProjectSettings& settings() { return *doc().GetSettings(); }
    CStageMesh& mesh() { return *doc().GetStageMesh(); }
    void run(unsigned command) { plat::execute_command(view(), command); }
    // The model's 120 by 80 units over the view at 4 pixels a unit.
    void show() {
        view().get_mapper()->set_world_origin(GetParam().x - 40, GetParam().y + 112);
        view().get_mapper()->set_world_size(200.0, 144.0);
    }
    plat::Point device(double x, double y) { return view().get_mapper()->world_to_device(at(x, y)); }
    void click(double x, double y) {
        view().on_mouse({plat::MouseInput::Kind::left_down, device(x, y), plat::MK_LBUTTON});
        view().on_mouse({plat::MouseInput::Kind::left_up, device(x, y), 0});
    }
    void move(double x, double y) { view().on_mouse({plat::MouseInput::Kind::move, device(x, y), 0}); }
    void commit(const char* name) {
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit(name));
    }
    void commit_settings(const char* name) {
        doc().GetChangeFlags().Clear();
        ASSERT_TRUE(doc().CommitEdit(name));
    }
    int node_at(double x, double y) {
        const DPoint p = at(x, y);
        return mesh().FindNodeAt(p.x, p.y, kFirstMeshNode, -1.0);
    }
    // The segment of a boundary that ends at the vertex nearest the point.
    int segment_ending_at(const CPolyLine& line, double x, double y) {
        const DPoint p = at(x, y);
        for (int i = 0; i < line.get_vertex_count(); ++i)
            if (line.get_vertex_point(i).is_equal(p)) return i;
        ADD_FAILURE() << "no vertex at " << x << ", " << y;
        return 0;
    }
    // A node on the segment between its ends.
    int inner_node(const CPolyLine& line, int segment) {
        const CPointList& inner = line.get_segment_points(segment);
        EXPECT_GE(inner.get_count(), 1u);
        if (inner.get_count() == 0) return -1;
        const DPoint p = inner[inner.get_count() / 2];
        return mesh().FindNodeAt(p.x, p.y, kFirstMeshNode, -1.0);
    }
    // A uniform load on the segment of the boundary that ends at the point.
    void add_uniform_load(const CDistributedLoad& load, CPolyLine& boundary, double x, double y) {
        boundary.set_segment_marked(segment_ending_at(boundary, x, y), 1);
        ASSERT_EQ(AddUniformLoadToMarkedSegments(load, manager(), kSlotBoundariesExceptJoints, settings(), &mesh()), 1);
        manager().clear_all_vertex_marks();
    }
    void select_node(int node) {
        mesh().ClearNodeSelection();
        ASSERT_GE(node, 0);
        ASSERT_TRUE(mesh().SelectNodeAt({mesh().GetNode(node)->x(), mesh().GetNode(node)->y()}));
    }

    void build();
    void define_properties();
    void draw_boundaries();
    void assign_and_support();
    void load_and_groundwater();
    void draw_tools();
    void expect_every_kind();

    // The file and its companions copied to a folder of their own and opened
    // there, into a document of its own: the program hands back the open
    // document for a path it already has open.
    CQuarvelDoc* open(const fs::path& path) {
        const fs::path copy = models / ("copy" + std::to_string(++copies)) / path.filename();
        fs::create_directories(copy.parent_path());
        for (const char* extension : {".fea", ".fez", ".kgw", ".gkt"}) {
            fs::path from = path, to = copy;
            from.replace_extension(extension);
            to.replace_extension(extension);
            if (fs::exists(from)) fs::copy_file(from, to);
        }
        boxes.clear();
        const std::size_t before = app->model_template()->GetDocuments().size();
        auto* opened = dynamic_cast<CQuarvelDoc*>(app->OpenDocumentFile(copy.string()));
        EXPECT_NE(opened, nullptr) << copy;
        EXPECT_EQ(app->model_template()->GetDocuments().size(), before + 1);
        EXPECT_TRUE(boxes.boxes().empty()) << (boxes.boxes().empty() ? "" : boxes.boxes()[0].text);
        return opened;
    }
    void expect_same(CQuarvelDoc& a, CQuarvelDoc& b, const char* what) {
        ModelComparison comparison;
        comparison.Documents(a, b);
        EXPECT_TRUE(comparison.Same()) << what << ": " << comparison.Report();
    }

    const fs::path models = folder / "models";
    const fs::path scratch = folder / "scratch";
    CBound_External* external = nullptr;
    CBound_Excavation* excavation = nullptr;
    CBound_Joint* joint = nullptr;
    CEnt_StructuralInterface* interface = nullptr;
    int copies = 0;
};

void RichModelTest::build() {
    start();
    show();
    ASSERT_NO_FATAL_FAILURE(define_properties());
    ASSERT_NO_FATAL_FAILURE(draw_boundaries());
    ASSERT_NO_FATAL_FAILURE(assign_and_support());
    ASSERT_NO_FATAL_FAILURE(load_and_groundwater());
    ASSERT_NO_FATAL_FAILURE(draw_tools());
    ASSERT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
    ASSERT_NO_FATAL_FAILURE(expect_every_kind());
}

// The objects whose loss went unnoticed before are in the model: the moment
// and the hinge, the joint's elements, the excavation, the loads on the
// elements' sides with one on the right side of the model.
void RichModelTest::expect_every_kind() {
    ASSERT_EQ(settings().model_data().materials.size(), 40u);
    std::vector<CLinerMoment> moments;
    mesh().CopyLinerMoments(moments);
    EXPECT_EQ(moments.size(), 1u);
    std::vector<CLinerHinge> hinges;
    mesh().CopyLinerHinges(hinges);
    EXPECT_EQ(hinges.size(), 1u);
    EXPECT_GT(mesh().GetJointElementCount(), 0);
    EXPECT_GT(mesh().GetLinerElementCount(), 0);
    EXPECT_GT(mesh().GetSpringCount(), 0);
    EXPECT_EQ(manager().filter_list_count(kSlotTractionGroups), 5);
    const int elements = mesh().BuildElementArray();
    int excavated = 0;
    for (int e = 0; e < elements; ++e) {
        int material = 0;
        mesh().GetElementMaterial(1, e, material);
        excavated += material == 0 ? 1 : 0;
    }
    EXPECT_GT(excavated, 0);
    std::vector<CElementSideLoad> loads;
    mesh().CollectElementSideLoads(loads);
    int on_the_right = 0;
    for (const CElementSideLoad& load : loads) {
        int nodes[8] = {}, material = 0;
        const int count = mesh().GetElementNodesRaw(load.element_number, 0, material, nodes);
        const int corners = count == 4 || count == 8 ? 4 : 3;
        if (load.side < 1 || load.side > corners) continue;
        const CMeshNode* p = mesh().GetNode(nodes[load.side - 1]);
        const CMeshNode* q = mesh().GetNode(nodes[load.side % corners]);
        if (p->x() == at(120, 0).x && q->x() == at(120, 0).x) ++on_the_right;
    }
    mesh().FreeElementArray();
    EXPECT_GT(on_the_right, 0);
}

void RichModelTest::define_properties() {
    CAnalysisSettings& analysis = settings().analysis();
    analysis.SetNumStages(3);
    analysis.SetStageNames({"Stage \"1\": portal", "Étape 2 – Öffnung", "第三 stage"});
    analysis.SetTitle("The \"North\" portal, 'west' drive");
    analysis.SetAuthor("A. Ødegård");
    analysis.SetCompany("Rock & Soil");
    analysis.SetComments("Second design");
    analysis.SetAnalysisText("Staged excavation");
    analysis.SetStrengthReduction(true);
    analysis.SetFinalSRF(1.87654321);
    analysis.SetTolerance(0.00123456789);
    analysis.SetHasSearchArea(true);
    analysis.SetDisplacementResetStages({2});
    CGroundwaterSettings& groundwater = settings().groundwater();
    groundwater.method = CGroundwaterSettings::kFiniteElement;
    groundwater.unit_weight_of_water = 0.00981234567;
    groundwater.user_functions.push_back({"clay curve", {{-10.5, 1e-9}, {0.0, 1.23456789e-7}}});
    CLoadingSettings& loading = settings().loading();
    loading.field_stress_type = CLoadingSettings::kGravityFieldStress;
    loading.gravity.ground_elevation = at(0, 80).y;
    loading.gravity.unit_weight = 0.0271234567;
    loading.gravity.ratio_in_plane = 1.23456789;
    loading.gravity.ratio_out_of_plane = 0.987654321;
    loading.gravity.effective_ratios = true;
    loading.gravity.use_actual_ground_surface = false;
    loading.SetSeismicCoefficients(0.0512345678, -0.0212345678);
    loading.SetLoadSplit(true);
    loading.SetLoadSplitFactor(0, 1.0 / 3.0);
    loading.SetLoadSplitFactor(1, 1.0 / 3.0);
    loading.SetLoadSplitFactor(2, 1.0 / 3.0);
    CModelData& tables = settings().model_data();
    tables.approximate_element_count = 300;
    tables.element_type = kSettingsElementT6;
    for (int i = 0; i < 20; ++i) {
        CBoltProperties& b = tables.bolts[std::size_t(i)];
        b.bolt_type = i % 5;
        b.diameter = Nine(19, i);
        b.tensile_capacity = Nine(0.1, i);
        b.cable_diameter = Nine(15.2, i);
        b.swellex_capacity = Nine(0.12, i);
        b.tributary_area = Nine(232.5, i);
        b.bond_length = Nine(1.5, i);
        if (b.bolt_type == kBoltPlainStrandCable) {
            b.bulges_on = 1;
            b.SetBulges({Nine(25, i), Nine(60, i)});
        }
        CLinerProperties& l = tables.liners[std::size_t(i)];
        l.youngs_modulus = Nine(30000, i);
        l.thickness = Nine(0.3, i);
        l.staged = i == 0 ? 1 : 0;
        l.stage_factors[1].marked = 1;
        l.stage_factors[1].factors[0] = 1.0 / 3.0;
        CJointProperties& j = tables.joints[std::size_t(i)];
        j.normal_stiffness = Nine(100000, i);
        j.cohesion = Nine(0.5, i);
        j.slip_criterion = CJointProperties::kMohrCoulomb;
        j.additional_pressure_on = i == 1 ? 1 : 0;
        j.additional_pressure = Nine(0.2, i);
    }
    tables.composite_properties[0].SetCompositeType(1);
    tables.composite_properties[0].SetLinerPropertyIndex(0, 1);
    tables.composite_properties[0].SetLinerPropertyIndex(1, 2);
    tables.structural_properties[2].SetLinerPropertyIndex(0, 3);
    tables.structural_properties[2].SetJointPropertyIndex(0, 2);
    tables.structural_properties[2].SetJointPropertyIndex(1, 3);
    ASSERT_NO_FATAL_FAILURE(commit_settings("Project Settings"));

    // The materials through Define Materials, the dialog answered.
    app->dialogs().properties.define_materials = [](CPropertyDialogs::DefineMaterials& dialog) {
        for (std::size_t i = 0; i < dialog.materials.records.size(); ++i) {
            CMaterialProperties& m = dialog.materials.records[i];
            const int k = int(i);
            m.name = "Rock \"" + std::to_string(k + 1) + "\" ø";
            m.youngs_modulus = Nine(12345.6789, k);
            m.poisson = 0.123456789;
            m.unit_weight = Nine(0.027, k);
            m.peak_cohesion = Nine(1.5, k);
            m.peak_friction = Nine(33.3, k);
            m.tensile_strength = Nine(0.1, k);
            m.material_type = CMaterialProperties::kPlastic;
            m.stage_factors_on = k % 2 == 0 ? 1 : 0;
            m.stage_factors[1].marked = 1;
            m.stage_factors[1].Factor(CMaterialStageFactors::kYoungsModulus) = 1.0 / 3.0;
            m.stage_factors[2].marked = k % 3 == 0 ? 1 : 0;
            m.stage_factors[2].Factor(CMaterialStageFactors::kPeakCohesion) = 2.0 / 3.0;
            m.SetCustomFieldStress(k % 3 == 0);
            m.own_constant.sigma1 = Nine(12.3, k);
            m.own_constant.sigma3 = Nine(4.5, k);
            m.own_gravity.ground_elevation = Nine(4500000, k);
            m.own_gravity.ratio_in_plane = Nine(0.7, k);
            CHydraulicProperty& h = m.GetHydraulic();
            h.model = k == 4 ? CHydraulicProperty::kCustom : k % 6 == 4 ? 0 : k % 6;
            h.function_index = k == 4 ? 0 : -1;
            h.ks = Nine(1e-7, k);
            h.fredlund_a = Nine(10, k);
            h.van_genuchten_alpha = Nine(14.5, k);
            h.gardner_n = Nine(3, k);
            m.hydraulic_stage_factors_on = k == 5 ? 1 : 0;
            m.hydraulic_stage_factors[1].active = 1;
            m.hydraulic_stage_factors[1].factors[2] = 1.0 / 3.0;
        }
        return true;
    };
    run(QV_CMD_DEFINE_MATERIALS);
    ASSERT_EQ(settings().model_data().materials[7].youngs_modulus, Nine(12345.6789, 7));
}

void RichModelTest::draw_boundaries() {
    external = Add<CBound_External>(manager(), points({{0, 0}, {120, 0}, {120, 80}, {0, 80}}));
    excavation = Add<CBound_Excavation>(manager(), points({{50, 25}, {70, 25}, {70, 45}, {50, 45}}));
    Add<CBound_Material>(manager(), points({{0, 60}, {120, 60}}));
    Add<CBound_Stage>(manager(), points({{100, 0}, {100, 60}}));
    joint = Add<CBound_Joint>(manager(), points({{10, 15}, {22, 17.5}, {35, 20}}));
    interface = Add<CEnt_StructuralInterface>(manager(), points({{75, 10}, {90, 20}}));
    ASSERT_NO_FATAL_FAILURE(commit("Add boundaries"));
    ASSERT_TRUE(doc().Discretize());
    ASSERT_TRUE(doc().CreateMesh()) << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
    ASSERT_NO_FATAL_FAILURE(commit("Mesh the model"));
    ASSERT_NE(doc().GetStageMesh(), nullptr);

    // The joint and the interface take properties of their own.
    doc().GetToolSettings().assigned_joint.property_index = 1;
    joint->change_state_flag(kOpSet, kStateSelected);
    doc().mode = int(Mode::SetJointProperty);
    ASSERT_TRUE(doc().AssignInterfaceProperty());
    doc().GetToolSettings().assigned_structural.property_index = 2;
    interface->change_state_flag(kOpSet, kStateSelected);
    doc().mode = int(Mode::SetStructuralProperty);
    ASSERT_TRUE(doc().AssignInterfaceProperty());
    doc().mode = 0;
}

void RichModelTest::assign_and_support() {
    // Material 2 above the material line, 3 right of the stage boundary from
    // stage 3; the excavation dug out in stage 2.
    ASSERT_TRUE(view().ApplyRegionMaterial(2, 0, true, true, at(63, 71), {}, {}, false));
    ASSERT_TRUE(view().ApplyRegionMaterial(3, 2, true, true, at(112, 30), {}, {}, false));
    ASSERT_TRUE(view().ApplyRegionMaterial(0, 1, true, true, at(57, 32), {}, {}, false));

    // A plain liner on the excavation's floor, a composite one on its roof,
    // with a moment and a hinge on the floor's liner.
    const int floor = segment_ending_at(*excavation, 70, 25), roof = segment_ending_at(*excavation, 50, 45);
    CLinerOperation plain;
    plain.liner_index = 0;
    excavation->set_segment_marked(floor, 1);
    ASSERT_TRUE(doc().ApplyLinerOperation(0, CQuarvelDoc::kLinerAdd, plain));
    CLinerOperation composite;
    composite.composite = 1;
    composite.composite_index = 0;
    composite.install_stage = 1;
    excavation->set_segment_marked(roof, 1);
    ASSERT_TRUE(doc().ApplyLinerOperation(1, CQuarvelDoc::kLinerAdd, composite));
    CLinerMoment moment;
    moment.moment = Nine(2.5, 0);
    moment.staged = 1;
    moment.factors.fill(1.0);
    moment.factors[2] = 1.0 / 3.0;
    doc().GetToolSettings().moment = moment;
    ASSERT_NO_FATAL_FAILURE(select_node(inner_node(*excavation, floor)));
    ASSERT_TRUE(doc().ApplyLinerHingesMoments(true, false));
    CLinerHinge hinge;
    hinge.install_stage = 1;
    hinge.is_removed = 1;
    hinge.remove_stage = 2;
    doc().GetToolSettings().hinge = hinge;
    const CPointList& floor_points = excavation->get_segment_points(floor);
    ASSERT_GE(floor_points.get_count(), 1u);
    const DPoint first_inner = floor_points[0];
    mesh().ClearNodeSelection();
    ASSERT_TRUE(mesh().SelectNodeAt(first_inner));
    ASSERT_TRUE(doc().ApplyLinerHingesMoments(false, false));

    // Bolts of the five kinds out of the excavation's walls.
    const std::pair<DPoint, DPoint> ends[] = {{{50, 30}, {42, 30}}, {{50, 40}, {42, 41}}, {{70, 30}, {78, 29}},
                                              {{70, 40}, {79, 41}}, {{60, 45}, {60, 53}}};
    for (int k = 0; k < 5; ++k) {
        CSupport_Bolts& bolt = AddBolt(manager(), at(ends[k].first.x, ends[k].first.y),
                                       at(ends[k].second.x, ends[k].second.y), k == 4 ? 1 : 0, k == 3 ? 2 : 305);
        bolt.SetPropertyIndex(k);
    }
    doc().GetChangeFlags().Clear();
    doc().GetChangeFlags().bolts = 1;
    ASSERT_TRUE(doc().CommitEdit("Add bolts"));

    // Restraints: the floor of the model in x and y, its sides in x; a
    // staged displacement at a node of the floor.
    CToolSettings::RestraintTool& restraint = doc().GetToolSettings().restraint;
    restraint.pick_mode = 0;
    restraint.option = 1;
    restraint.restraint = kRestraintXY;
    external->set_segment_marked(segment_ending_at(*external, 120, 0), 1);
    ASSERT_TRUE(doc().ApplyRestraints());
    restraint.restraint = kRestraintX;
    external->set_segment_marked(segment_ending_at(*external, 0, 0), 1);
    ASSERT_TRUE(doc().ApplyRestraints());
    restraint.pick_mode = 2;
    restraint.option = 0;
    restraint.restraint = kRestraintY;
    restraint.dy = -Nine(0.001, 0);
    restraint.staged = 1;
    restraint.displacement.staged = 1;
    restraint.displacement.factor1.Set(1, true, 1.0 / 3.0);
    ASSERT_NO_FATAL_FAILURE(select_node(inner_node(*external, segment_ending_at(*external, 120, 0))));
    ASSERT_TRUE(doc().ApplyRestraints());

    // A line load (nodal force) and a spring at nodes of the roof of the model.
    const int top = segment_ending_at(*external, 0, 80);
    CToolSettings::NodalForceTool& force = doc().GetToolSettings().nodal_force;
    force.pick = 1;
    force.load.type = CDistributedLoad::kVertical;
    force.load.magnitude1 = -12.345678;
    force.load.is_staged = 1;
    force.load.stage_factors = {1.0, 1.0 / 3.0, 0.0};
    ASSERT_NO_FATAL_FAILURE(select_node(inner_node(*external, top)));
    ASSERT_TRUE(doc().ApplyNodalForces(false));
    force.pick = 0;
    force.load.type = CDistributedLoad::kNormal;
    force.load.magnitude1 = Nine(3.3, 0);
    force.load.is_staged = 0;
    ASSERT_NO_FATAL_FAILURE(select_node(inner_node(*excavation, segment_ending_at(*excavation, 50, 45))));
    ASSERT_TRUE(doc().ApplyNodalForces(false));
    CToolSettings::SpringTool& spring = doc().GetToolSettings().spring;
    spring.kx = Nine(30000, 0);
    spring.ky = Nine(20000, 0);
    spring.install_stage = 1;
    spring.remove = 1;
    spring.remove_stage = 2;
    const CPointList& top_points = external->get_segment_points(top);
    mesh().ClearNodeSelection();
    ASSERT_TRUE(mesh().SelectNodeAt(top_points[0]));
    ASSERT_TRUE(doc().ApplyNodalSprings(false));
}

void RichModelTest::load_and_groundwater() {
    // Uniform loads: normal to the roof of the model, staged; at a global
    // angle, and at a local angle flipped, on two sides of the excavation.
    CDistributedLoad normal;
    normal.type = CDistributedLoad::kNormal;
    normal.magnitude1 = Nine(0.1, 0);
    normal.is_staged = 1;
    normal.stage_factors = {1.0, 1.0 / 3.0, 2.0 / 3.0};
    ASSERT_NO_FATAL_FAILURE(add_uniform_load(normal, *external, 0, 80));
    CDistributedLoad angled;
    angled.type = CDistributedLoad::kGlobalAngle;
    angled.angle = 12.3456789;
    angled.magnitude1 = Nine(0.05, 0);
    ASSERT_NO_FATAL_FAILURE(add_uniform_load(angled, *excavation, 50, 25));
    CDistributedLoad local;
    local.type = CDistributedLoad::kLocalAngle;
    local.angle = 33.3333333333;
    local.magnitude1 = Nine(0.07, 0);
    local.flip_angle = 1;
    ASSERT_NO_FATAL_FAILURE(add_uniform_load(local, *excavation, 70, 45));
    doc().GetChangeFlags().Clear();
    doc().GetChangeFlags().loads = 1;
    ASSERT_TRUE(doc().CommitEdit("Add Uniform Load"));

    // Triangular loads through the view's mode: at a global angle on the
    // right side of the model, and normal to its left side, staged.
    int type = CDistributedLoad::kGlobalAngle;
    bool staged = false;
    app->dialogs().analysis.add_load = [&](CAnalysisDialogs::LoadAdd& add) {
        add.load.type = type;
        add.load.angle = 180.0;
        add.load.magnitude1 = 0.0;
        add.load.magnitude2 = Nine(0.3, 0);
        add.load.is_staged = staged ? 1 : 0;
        add.load.stage_factors = {1.0, 0.5, 1.0 / 3.0};
        return true;
    };
    const std::size_t groups = manager().filter_list_count(kSlotTractionGroups);
    run(QV_CMD_ADD_TRIANGULAR_LOAD);
    ASSERT_EQ(view().GetMode(), Mode::AddTriangularLoad);
    click(120, 0);
    move(120, 80);
    click(120, 80);
    ASSERT_EQ(view().GetMode(), Mode::Idle);
    type = CDistributedLoad::kNormal;
    staged = true;
    run(QV_CMD_ADD_TRIANGULAR_LOAD);
    click(0, 80);
    move(0, 0);
    click(0, 0);
    ASSERT_EQ(view().GetMode(), Mode::Idle);
    ASSERT_EQ(std::size_t(manager().filter_list_count(kSlotTractionGroups)), groups + 2);

    // The water: a piezometric line, a pressure grid, and the finite-element
    // conditions: a total head on the left side, infiltration on the roof, a
    // nodal flow.
    auto line = std::make_unique<CPiezometricLineEntity>();
    line->SetNumber(3);
    for (const DPoint& p : {at(0, 55), at(60.123456789, 57.5), at(120, 52)}) {
        CPolyVertex v;
        v.x = p.x;
        v.y = p.y;
        line->append_vertex(v);
    }
    line->recalc_extents();
    manager().add_entity(line.release(), false);
    doc().GetChangeFlags().Clear();
    doc().GetChangeFlags().piezoNumbers = 1;
    ASSERT_TRUE(doc().CommitEdit("Add Piezometric Line"));
    auto* grid = new CEnt_WaterPressureGrid;
    for (int i = 0; i < 4; ++i)
        grid->SetPoint(i, at(i % 2 ? 120 : 0, i / 2 ? 80 : 0).x, at(0, i / 2 ? 80 : 0).y, Nine(0.1, i));
    manager().add_entity(grid, false);
    ASSERT_NO_FATAL_FAILURE(commit_settings("Add Water Pressure Grid"));

    CToolSettings::GroundwaterTool& water = doc().GetToolSettings().groundwater;
    water.type = kGroundwaterTotalHead;
    water.value = at(0, 55.123456789).y;
    water.stage = 0;
    external->set_segment_marked(segment_ending_at(*external, 0, 0), 1);
    doc().mode = int(Mode::GroundwaterBySegments);
    ASSERT_TRUE(doc().SetGroundwaterCondition());
    water.type = kGroundwaterNormalInfiltration;
    water.value = Nine(0.0001, 0);
    water.stage = 1;
    external->set_segment_marked(segment_ending_at(*external, 0, 80), 1);
    ASSERT_TRUE(doc().SetGroundwaterCondition());
    water.type = kGroundwaterNodalFlow;
    water.value = Nine(0.002, 0);
    water.stage = 0;
    doc().mode = int(Mode::GroundwaterByNodes);
    ASSERT_NO_FATAL_FAILURE(select_node(inner_node(*external, segment_ending_at(*external, 120, 0))));
    ASSERT_TRUE(doc().SetGroundwaterCondition());
    doc().mode = 0;

    auto* section = new CDischargeSection;
    section->set_vertex_list(points({{20, 2}, {20.5, 30}, {21, 58}}));
    manager().add_entity(section, false);
    ASSERT_NO_FATAL_FAILURE(commit_settings("Add Discharge Section"));
}

void RichModelTest::draw_tools() {
    auto* line = new CMeasure_Line;
    line->SetFirstPoint(at(5.05, 70.05).x, at(5.05, 70.05).y);
    line->SetSecondPoint(at(32.35, 75.15).x, at(32.35, 75.15).y);
    manager().add_entity(line);
    doc().save_undo_state("Line", true);

    // The search area of the strength reduction, drawn with the mouse.
    run(QV_CMD_DEFINE_SEARCH_AREA);
    ASSERT_EQ(view().GetMode(), Mode::DefineSSRArea);
    click(40, 10);
    move(80, 55);
    click(80, 55);
    ASSERT_TRUE(settings().analysis().HasSearchArea());
    ASSERT_EQ(manager().filter_list_count(kSlotSSRSearchArea), 1);
}

// The model as one of its files and their contents by name: the project
// file with the files beside it, or the entries of a compressed project.
std::vector<std::pair<std::string, std::string>> SavedFiles(const fs::path& path, const fs::path& scratch) {
    if (path.extension() == ".fez") return ArchiveEntries(path, scratch);
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* extension : {".fea", ".kgw", ".gkt"}) {
        fs::path file = path;
        file.replace_extension(extension);
        out.emplace_back(file.filename().string(), fs::exists(file) ? Bytes(file) : std::string("(none)"));
    }
    return out;
}

// Saved, opened into a new document, saved again: equal field by field,
// byte for byte (the project file, the groundwater input and the drawing
// tools, beside it or inside the archive), and a second open equal to the
// first.
TEST_P(RichModelTest, AProjectFileComesBackWhole) {
    ASSERT_NO_FATAL_FAILURE(build());
    for (const char* name : {"model.fea", "model.fez"}) {
        SCOPED_TRACE(name);
        const fs::path first = models / (std::string("first ") + name) / name;
        const fs::path second = models / (std::string("second ") + name) / name;
        fs::create_directories(first.parent_path());
        fs::create_directories(second.parent_path());
        ASSERT_TRUE(doc().DoSave(first, true));
        EXPECT_EQ(fs::exists(CQuarvelDoc::ToolsFileBeside(first)), first.extension() == ".fea");
        CQuarvelDoc* opened = open(first);
        ASSERT_NE(opened, nullptr);
        expect_same(doc(), *opened, "reopened");
        ASSERT_TRUE(opened->DoSave(second, true));
        const auto a = SavedFiles(first, scratch), b = SavedFiles(second, scratch);
        ASSERT_EQ(a.size(), 3u);
        ASSERT_EQ(b.size(), a.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].first, b[i].first);
            EXPECT_NE(a[i].second, "(none)") << a[i].first;
            EXPECT_TRUE(a[i].second == b[i].second) << a[i].first;
        }
        CQuarvelDoc* again = open(second);
        ASSERT_NE(again, nullptr);
        expect_same(*opened, *again, "opened again");
    }
}

// An unrelated edit undone and redone gives back the model, which saves as
// it did before.
TEST_P(RichModelTest, UndoAndRedoOfAnotherEditKeepTheModel) {
    ASSERT_NO_FATAL_FAILURE(build());
    const fs::path before = models / "before" / "model.fea", after = models / "after" / "model.fea";
    fs::create_directories(before.parent_path());
    fs::create_directories(after.parent_path());
    settings().analysis().SetComments("Third design");
    ASSERT_NO_FATAL_FAILURE(commit_settings("Project Settings"));
    ASSERT_TRUE(doc().DoSave(before, true));
    CQuarvelDoc* saved = open(before);
    ASSERT_NE(saved, nullptr);
    boxes.clear();
    doc().undo_redo(1, true);
    ASSERT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
    EXPECT_EQ(settings().analysis().GetComments(), "Second design");
    doc().undo_redo(1, false);
    EXPECT_TRUE(boxes.boxes().empty());
    expect_same(*saved, doc(), "undone and redone");
    ASSERT_TRUE(doc().DoSave(after, true));
    EXPECT_TRUE(Bytes(before) == Bytes(after));
}

// Crash recovery reads back the last undo step: the model as the user left
// it, as a save and an open give it.
TEST_P(RichModelTest, CrashRecoveryGivesBackTheModel) {
    ASSERT_NO_FATAL_FAILURE(build());
    const fs::path saved_path = models / "saved" / "model.fea";
    fs::create_directories(saved_path.parent_path());
    ASSERT_TRUE(doc().DoSave(saved_path, true));
    // An edit after the save, which only the recovery keeps.
    settings().analysis().SetComments("Third design");
    ASSERT_NO_FATAL_FAILURE(commit_settings("Project Settings"));
    boxes.clear();
    app->main_window()->OnEndSession(true);
    app->ExitInstance();
    started = false;
    app.reset();

    auto next = new_program_app();
    ComposeQuarvel(*next);
    boxes.answer_next(plat::IDYES);
    ASSERT_TRUE(next->InitInstance());
    ASSERT_TRUE(next->recovered_at_start());
    const std::vector<plat::Document*> docs = next->model_template()->GetDocuments();
    ASSERT_EQ(docs.size(), 1u);
    auto* recovered = dynamic_cast<CQuarvelDoc*>(docs[0]);
    ASSERT_NE(recovered, nullptr);
    boxes.clear();
    auto* opened = dynamic_cast<CQuarvelDoc*>(next->OpenDocumentFile(saved_path.string()));
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(recovered->GetSettings()->analysis().GetComments(), "Third design");
    opened->GetSettings()->analysis().SetComments("Third design");
    expect_same(*opened, *recovered, "recovered");
    for (plat::Document* d : next->model_template()->GetDocuments()) d->SetModifiedFlag(false);
    next->ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(Places, RichModelTest, testing::Values(DPoint{0, 0}, DPoint{500000, 4500000}));

// The rich model's file damaged: cut short before every block, a keyword
// or a key misspelt, numbers the solver cannot take, counts past reason, a
// byte that is no UTF-8 where a number or a keyword stands, an element line
// that names no element. Each is refused with one message that names the
// file and the line, read into the open model (which stays as it was) and
// through File Open (which leaves no document for it), as a project file and
// inside a compressed one.
class RichModelBadInput : public RichModelTest {
protected:
    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases(const std::string& good) {
        std::vector<Case> out;
        // Before every block of the file, at its first level.
        std::size_t at = 0;
        int line = 1;
        while (at < good.size()) {
            std::size_t end = good.find('\n', at);
            if (end == std::string::npos) end = good.size();
            std::string text = good.substr(at, end - at);
            if (!text.empty() && text.back() == '\r') text.pop_back();
            const bool header = !text.empty() && text[0] != ' ' && text[0] != '\t' &&
                                (text.back() == ':' || text.ends_with(" start") || text == "solve");
            const bool name_line = text.find('"') != std::string::npos || text.find(' ') == std::string::npos;
            if (header && at > 0 && !(text.back() == ':' && name_line && text.find(' ') != std::string::npos))
                out.push_back({"cut before line " + std::to_string(line) + " \"" + text + "\"", good.substr(0, at)});
            at = end + 1;
            ++line;
        }
        // The first text after the anchor changed.
        const auto changed = [&](const std::string& name, const std::string& from, const std::string& to,
                                 const std::string& anchor = std::string()) {
            const std::size_t where = good.find(from, good.find(anchor));
            EXPECT_NE(where, std::string::npos) << name << ": no \"" << from << "\"";
            if (where == std::string::npos) return;
            std::string bytes = good;
            bytes.replace(where, from.size(), to);
            out.push_back({name, bytes});
        };
        // The value after the first key after the anchor replaced whole.
        const auto value = [&](const std::string& name, const std::string& key, const std::string& to,
                               const std::string& anchor = std::string()) {
            const std::size_t where = good.find(key, good.find(anchor));
            EXPECT_NE(where, std::string::npos) << name << ": no \"" << key << "\"";
            if (where == std::string::npos) return;
            const std::size_t start = where + key.size();
            const std::size_t end = good.find_first_of(" \r\n", start);
            std::string bytes = good;
            bytes.replace(start, end - start, to);
            out.push_back({name, bytes});
        };
        changed("a block keyword misspelt", "\r\nnodes:\r\n", "\r\nnodez:\r\n");
        changed("an element line's key misspelt", "1 type: lst_element nodes: [", "1 type: lst_element nodes; [");
        changed("a traction row's key misspelt", "\r\ntractions:\r\ne: ", "\r\ntractions:\r\ne; ");
        value("a traction on no element", "\r\ntractions:\r\ne: ", "99999");
        changed("a keyed block's key misspelt", "    moment: ", "    momentum: ");
        value("nan as a coordinate", "\r\n4 x: ", "nan");
        changed("nan in a material property row", "\xC3\xB8\r\n0 ", "\xC3\xB8\r\nnan ");
        value("inf in a traction", "qx1: ", "inf", "\r\ntractions:\r\n");
        value("a word in a nodal force", "fy: ", "heavy", "\r\nforces:\r\n");
        value("1e999 in a keyed block", "    moment: ", "1e999");
        value("1e999 as the tolerance", "\r\ntolerance: ", "1e999");
        value("a huge stage count", "\r\nstages: ", "99999999999");
        value("a huge boundary count", "num boundaries: ", "99999999999");
        value("a huge point count", "num points: ", "2147483647");
        value("a huge bulge count", " num_bolts: ", "2147483647");
        value("a lone UTF-8 byte in a number", "\r\ntolerance: ", "0.0012\xC3");
        changed("a lone UTF-8 byte in a keyword", "\r\nelements:\r\n", "\r\nelem\xC3nts:\r\n");
        return out;
    }
    // The message of a refused read: one box, naming the file and a line.
    void expect_refused(const fs::path& file, const std::string& name) {
        ASSERT_EQ(boxes.boxes().size(), 1u) << name;
        const std::string& text = boxes.boxes()[0].text;
        EXPECT_NE(text.find(file.string()), std::string::npos) << name << ":\n" << text;
        EXPECT_NE(text.find("line "), std::string::npos) << name << ":\n" << text;
    }
};

TEST_P(RichModelBadInput, EveryDamageIsRefusedWithItsFileAndLine) {
    ASSERT_NO_FATAL_FAILURE(build());
    const fs::path saved = models / "saved" / "model.fea";
    fs::create_directories(saved.parent_path());
    ASSERT_TRUE(doc().DoSave(saved, true));
    const std::string good = Bytes(saved);
    const std::string tools = Bytes(CQuarvelDoc::ToolsFileBeside(saved));
    CQuarvelDoc* reference = open(saved);
    ASSERT_NE(reference, nullptr);
    const std::size_t documents = app->model_template()->GetDocuments().size();
    const std::vector<Case> all = cases(good);
    EXPECT_GT(all.size(), 60u);
    int n = 0;
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        const fs::path bad = models / "bad" / ("bad" + std::to_string(n++) + ".fea");
        fs::create_directories(bad.parent_path());
        {
            std::ofstream out(bad, std::ios::binary);
            out << c.bytes;
        }
        boxes.clear();
        EXPECT_FALSE(doc().read_from_path(bad, false));
        ASSERT_NO_FATAL_FAILURE(expect_refused(bad, c.name));
        boxes.clear();
        EXPECT_EQ(app->OpenDocumentFile(bad.string()), nullptr);
        ASSERT_NO_FATAL_FAILURE(expect_refused(bad, c.name));
        EXPECT_EQ(app->model_template()->GetDocuments().size(), documents);

        // The same file inside a compressed project.
        const fs::path archive = models / "bad" / ("bad" + std::to_string(n) + ".fez");
        {
            const fs::path tools_file = models / "bad" / "model.gkt";
            std::ofstream(tools_file, std::ios::binary) << tools;
            GKT_ZipArchive zip(scratch);
            ASSERT_TRUE(zip.open(archive, GKT_ZipArchive::write_mode));
            ASSERT_TRUE(zip.add_file(bad, "model.fea"));
            ASSERT_TRUE(zip.add_file(tools_file, "model.gkt"));
            ASSERT_TRUE(zip.close());
        }
        boxes.clear();
        EXPECT_EQ(app->OpenDocumentFile(archive.string()), nullptr);
        ASSERT_NO_FATAL_FAILURE(expect_refused(archive.filename(), c.name));
        EXPECT_EQ(app->model_template()->GetDocuments().size(), documents);
    }
    // The open model is as it was.
    expect_same(*reference, doc(), "after the refused reads");

    // A name that is not UTF-8 is a name made on Windows: read as
    // Windows-1252, not refused.
    std::string latin = good;
    const std::string utf8_name = "\r\nRock \"1\" \xC3\xB8\r\n";
    const std::size_t name = latin.find(utf8_name);
    ASSERT_NE(name, std::string::npos);
    latin.replace(name, utf8_name.size(), "\r\nRock \"1\" \xF8\r\n");
    const fs::path windows = models / "bad" / "windows.fea";
    std::ofstream(windows, std::ios::binary) << latin;
    boxes.clear();
    auto* opened = dynamic_cast<CQuarvelDoc*>(app->OpenDocumentFile(windows.string()));
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(opened->GetSettings()->model_data().materials[0].name, "Rock \"1\" \xC3\xB8");
}

INSTANTIATE_TEST_SUITE_P(Origin, RichModelBadInput, testing::Values(DPoint{0, 0}));

// The lines of a text without their line ends.
std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

std::vector<std::string> Blanked(const std::string& line) {
    std::vector<std::string> tokens;
    std::size_t at = 0;
    for (;;) {
        const std::size_t blank = line.find(' ', at);
        tokens.push_back(line.substr(at, blank == std::string::npos ? std::string::npos : blank - at));
        if (blank == std::string::npos) return tokens;
        at = blank + 1;
    }
}

bool Number(const std::string& token, double& value) {
    const char* end = token.data() + token.size();
    const auto [at, error] = std::from_chars(token.data(), end, value);
    return error == std::errc() && at == end && !token.empty();
}

// The older text of a number and the newer one: the same value to the
// digits the older one had ("%g" kept six, the joint loads five decimals).
bool SameValue(double older, double newer) {
    return std::fabs(older - newer) <= 1e-5 * std::max(std::fabs(older), std::fabs(newer)) + 5e-6;
}

// Two lines that differ at most in the digits of their numbers.
bool SameButDigits(const std::string& older, const std::string& newer) {
    if (older == newer) return true;
    const std::vector<std::string> a = Blanked(older), b = Blanked(newer);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        double x = 0, y = 0;
        if (a[i] != b[i] && !(Number(a[i], x) && Number(b[i], y) && SameValue(x, y))) return false;
    }
    return true;
}

// The "key: value" pairs of a row.
std::map<std::string, std::string> KeyedValues(const std::string& line) {
    std::map<std::string, std::string> values;
    std::vector<std::string> tokens;
    for (std::string& t : Blanked(line))
        if (!t.empty()) tokens.push_back(std::move(t));
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
        if (tokens[i].back() == ':') values[tokens[i]] = tokens[i + 1];
    return values;
}

std::string Trimmed(const std::string& line) {
    const std::size_t start = line.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : line.substr(start);
}

// The differences between an older project file and the same model saved
// now, past what the file now always holds: the title in the summary, the
// stage values of every distributed load, every parameter of the
// permeability models.
std::vector<std::string> ProjectFileChanges(const std::string& older, const std::string& newer) {
    const std::vector<std::string> a = TextLines(older), b = TextLines(newer);
    std::vector<std::string> changes;
    const auto added_block = [](const std::string& line) {
        for (const char* name : {"total head", "apply total head", "stage factors", "stage factors on end #2"})
            if (Trimmed(line) == std::string(name) + " start:") return true;
        return false;
    };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size() && changes.size() < 10) {
        if (SameButDigits(a[i], b[j])) {
            ++i, ++j;
        } else if (Trimmed(b[j]).starts_with("title: \"") || Trimmed(b[j]).starts_with("stage factors on second end:")) {
            ++j;
        } else if (added_block(b[j])) {
            const std::string end = Trimmed(b[j]).substr(0, Trimmed(b[j]).size() - 7) + " end:";
            while (j < b.size() && Trimmed(b[j]) != end) ++j;
            ++j;
        } else if (a[i].starts_with(" gw_mode:") && b[j].starts_with(" gw_mode:")) {
            const std::map<std::string, std::string> x = KeyedValues(a[i]), y = KeyedValues(b[j]);
            for (const auto& [key, value] : x) {
                const auto other = y.find(key);
                double p = 0, q = 0;
                if (other == y.end() || !(other->second == value || (Number(value, p) && Number(other->second, q) &&
                                                                      SameValue(p, q))))
                    changes.push_back("line " + std::to_string(i + 1) + ": " + key + " " + value);
            }
            ++i, ++j;
        } else {
            changes.push_back("line " + std::to_string(i + 1) + ": \"" + a[i] + "\" / \"" + b[j] + "\"");
            ++i, ++j;
        }
    }
    if (i != a.size() || j != b.size()) changes.push_back("the files end at different lines");
    return changes;
}

// The same for the groundwater input, whose nodes are numbered anew without
// gaps in their order: node numbers go through the renumbering.
std::vector<std::string> GroundwaterInputChanges(const std::string& older, const std::string& newer) {
    const std::vector<std::string> a = TextLines(older), b = TextLines(newer);
    std::vector<std::string> changes;
    if (a.size() != b.size()) return {"the files have different line counts"};
    // The node lines, in the same order in both.
    std::map<int, int> numbers;
    const auto node_number = [](const std::string& line, int& number) {
        const std::vector<std::string> t = Blanked(line);
        return t.size() >= 5 && t[1] == "x:" && t[3] == "y:" && std::from_chars(t[0].data(), t[0].data() + t[0].size(), number).ec == std::errc();
    };
    for (std::size_t k = 0; k < a.size(); ++k) {
        int x = 0, y = 0;
        if (node_number(a[k], x) && node_number(b[k], y)) numbers[x] = y;
    }
    EXPECT_GT(numbers.size(), 100u);
    const auto renumbered = [&](const std::string& token) {
        int n = 0;
        const auto [at, error] = std::from_chars(token.data(), token.data() + token.size(), n);
        if (error != std::errc() || at != token.data() + token.size()) return token;
        const auto found = numbers.find(n);
        return found == numbers.end() ? token : std::to_string(found->second);
    };
    for (std::size_t k = 0; k < a.size() && changes.size() < 10; ++k) {
        std::vector<std::string> t = Blanked(a[k]);
        int ignored = 0;
        if (node_number(a[k], ignored)) t[0] = renumbered(t[0]);
        for (std::size_t i = 0; i + 1 < t.size(); ++i) {
            if (t[i] == "n:") t[i + 1] = renumbered(t[i + 1]);
            if (t[i] == "nodes:" && t[i + 1].size() > 2 && t[i + 1].front() == '[') {
                std::string list = "[";
                std::size_t at = 1;
                while (at < t[i + 1].size() - 1) {
                    std::size_t comma = t[i + 1].find_first_of(",]", at);
                    if (list.size() > 1) list += ',';
                    list += renumbered(t[i + 1].substr(at, comma - at));
                    at = comma + 1;
                }
                t[i + 1] = list + "]";
            }
        }
        std::string line;
        for (std::size_t i = 0; i < t.size(); ++i) line += (i > 0 ? " " : "") + t[i];
        if (!SameButDigits(line, b[k]))
            changes.push_back("line " + std::to_string(k + 1) + ": \"" + a[k] + "\" / \"" + b[k] + "\"");
    }
    return changes;
}

// A compressed project the program wrote before numbers were written in
// full and the groundwater mesh numbered without gaps (commit e8cadd4), its
// drawing tools beside it: File Open takes it, and saved again it changes
// in the digits of its numbers, the groundwater mesh's node numbers and what
// the file now always holds.
class EarlierFileTest : public ModelDocFixture {
protected:
    EarlierFileTest() : ModelDocFixture("earlier-file") {}
};

TEST_F(EarlierFileTest, SavedAgainOnlyItsNumbersChange) {
    start();
    const fs::path data = fs::path(QUARVEL_TEST_DATA) / "earlier_program";
    const fs::path models = folder / "models", scratch = folder / "scratch";
    fs::create_directories(models);
    fs::create_directories(scratch);
    for (const char* name : {"older_model.fez", "older_model.gkt"}) fs::copy_file(data / name, models / name);
    boxes.clear();
    auto* opened = dynamic_cast<CQuarvelDoc*>(app->OpenDocumentFile((models / "older_model.fez").string()));
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
    // What the older program could not read back is in it.
    ASSERT_NE(opened->GetStageMesh(), nullptr);
    std::vector<CLinerMoment> moments;
    opened->GetStageMesh()->CopyLinerMoments(moments);
    EXPECT_EQ(moments.size(), 1u);
    EXPECT_GT(opened->GetStageMesh()->GetJointElementCount(), 0);

    const fs::path saved = models / "saved" / "older_model.fez";
    fs::create_directories(saved.parent_path());
    ASSERT_TRUE(opened->DoSave(saved, true));
    std::map<std::string, std::string> before, after;
    for (const auto& [name, bytes] : ArchiveEntries(models / "older_model.fez", scratch)) before[name] = bytes;
    for (const auto& [name, bytes] : ArchiveEntries(saved, scratch)) after[name] = bytes;
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(after.size(), 3u);
    ASSERT_TRUE(after.count("older_model.fea") && after.count("older_model.kgw") && after.count("older_model.gkt"));
    const std::vector<std::string> model = ProjectFileChanges(before["older_model.fea"], after["older_model.fea"]);
    EXPECT_TRUE(model.empty()) << model.size() << " changes, the first: " << model[0];
    const std::vector<std::string> water =
        GroundwaterInputChanges(before["older_model.kgw"], after["older_model.kgw"]);
    EXPECT_TRUE(water.empty()) << water.size() << " changes, the first: " << water[0];
    // The drawing tools, beside it before, are now an entry of the archive.
    EXPECT_TRUE(after["older_model.gkt"] == Bytes(data / "older_model.gkt"));
}

}  // namespace
