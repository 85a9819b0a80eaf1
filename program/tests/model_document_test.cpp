// The model document of a new model: its default entities, the unit system
// and the settings a new model takes from the program's, its title and its
// first undo step; the tool settings it offers.
#include "app/quarvel_doc.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program/tests/model_doc_fixture.h"
#include "framework/cad/drawing/drawing_tool_list.h"
#include "framework/core/units.h"
#include "framework/entities/point_entity.h"
#include "framework/entities/polyline_input.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/groundwater/ponded_water.h"
#include "model/objects/loads/bolt_pattern.h"
#include "model/objects/settings/field_stress_painter.h"
#include "model/objects/settings/ground_elevation_labels.h"
#include "model/objects/tools/image_tool.h"
#include "model/objects/tools/line_tools.h"
#include "model/objects/tools/ruler.h"
#include "plat/command.h"

namespace {

// Some tests read the document that start() made. Others construct a CQuarvelDoc of their own from
// the application's services, which lets them change the stored settings first and see what a new
// document takes from them.
class NewModelTest : public ModelDocFixture {
protected:
    NewModelTest() : ModelDocFixture("new-model") {}

    // The name a default entity goes by in the table below.
    std::string name_of(const CEntity* e) {
        // Matches by address, not by type code, since the boundary input and the ruler share code
        // 9002. The first match wins, and an entity that no accessor returns becomes "unknown",
        // which fails the name comparison in the test.
        CQuarvelDoc& d = doc();
        if (e == d.GetSettings()) return "project settings";
        if (e == d.GetReferenceMarker()) return "reference marker";
        if (e == d.GetGroundElevation()) return "ground elevation";
        if (e == d.GetStressBlock()) return "field stress";
        if (e == d.GetRuler()) return "ruler";
        if (e == d.GetDiscretization()) return "discretization";
        if (e == CEnt_PondedWater::Find(manager())) return "ponded water";
        if (e == d.GetBoltPattern()) return "bolt pattern";
        if (e == d.GetBoundaryInput()) return "boundary input";
        if (e == d.get_context().get_polyline_input()) return "drawing input";
        if (e == d.GetTraceImage()) return "trace image";
        return "unknown";
    }
};

TEST_F(NewModelTest, HoldsItsDefaultEntitiesAndOneSavedFirstStep) {
    start();
    struct Row {
        std::string name;
        int type;
        int draw_order;
        bool active;
        bool visible;
    };
    // In the list's order: the drawing order, and for equal orders the order
    // of creation.
    const std::vector<Row> want = {
        {"trace image", 1023, 2001, true, false},   {"ponded water", 1024, 2002, true, true},
        {"discretization", 1015, 2009, true, false}, {"project settings", 1017, 2010, false, true},
        {"reference marker", 1011, 2014, false, true}, {"ground elevation", 1012, 2014, true, false},
        {"field stress", 1018, 2014, true, true},   {"bolt pattern", 1020, 2014, true, false},
        {"drawing input", 4, 3000, true, false},    {"boundary input", 9002, 3000, true, false},
        {"ruler", 9002, 3005, true, true},
    };
    std::vector<Row> got;
    // Rows are gathered in the manager's own order and compared by position. Four of them share
    // drawing order 2014 and two share 3000, so the comparison also fixes the order among equals.
    for (int i = 0; i < manager().get_entity_count(); ++i) {
        const CEntity* e = manager().get_entity(i);
        got.push_back({name_of(e), e->get_type_code(), e->get_draw_order(), e->is_active(), e->is_visible()});
    }
    // Fatal on purpose: the loop below indexes got by the positions of want and would run past its
    // end if an entity were missing.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].type, want[i].type);
        EXPECT_EQ(got[i].draw_order, want[i].draw_order);
        EXPECT_EQ(got[i].active, want[i].active);
        EXPECT_EQ(got[i].visible, want[i].visible);
    }
    CQuarvelDoc& d = doc();
    EXPECT_TRUE(d.GetStressBlock()->values_set());
    EXPECT_EQ(d.GetBoundaryInput()->get_arc_options().arc_construction, 1);
    EXPECT_EQ(d.get_units().get_system(), 2);

    // One step, saved: nothing to undo, nothing to save.
    EXPECT_EQ(d.GetTitle(), "Project1");
    EXPECT_EQ(d.GetSettings()->analysis().GetTitle(), "Project1");
    EXPECT_FALSE(d.IsModified());
    // The creation of the document is itself an entry in the history, so the count is 1 and not 0,
    // and that entry is the saved position.
    const GKT_UndoManager& undo = d.get_undo_manager();
    EXPECT_EQ(undo.entry_count(), 1);
    EXPECT_EQ(undo.entry(0).action_name, "Created New Document");
    EXPECT_TRUE(undo.is_at_saved());
    // Two things are asked for each command: that the document answers for it, and that the answer
    // is disabled. The id is printed because the loop has no trace of its own.
    for (const unsigned command : {GKT_CMD_EDIT_UNDO, GKT_CMD_EDIT_REDO, GKT_CMD_DELETE_ALL_TOOLS}) {
        plat::CmdUI ui(command);
        EXPECT_TRUE(d.on_update_command(ui));
        EXPECT_FALSE(ui.enabled()) << command;
    }
}

// The unit system the user chose last, under the program's key; a name no
// system has, or a value that is not a name, leaves Metric MPa.
TEST_F(NewModelTest, TakesTheUnitSystemChosenLast) {
    // A null value function means that nothing is written, so the key stays absent. The system is
    // the number that get_system() returns.
    struct Case {
        const char* name;
        std::function<void(GKT_Registry&)> value;
        int system;
        bool metric_ruler;
    };
    // The last row stores the integer 6, the very number of Imperial psf above, and still expects
    // 2: the stored value has to be a name, and a system's number does not stand in for it.
    const Case cases[] = {
        {"no key", nullptr, 2, true},
        {"Metric kPa", [](GKT_Registry& r) { r.write_string("UnitSystem", "Metric kPa"); }, 8, true},
        {"Imperial psf", [](GKT_Registry& r) { r.write_string("UnitSystem", "Imperial psf"); }, 6, false},
        {"a name no system has", [](GKT_Registry& r) { r.write_string("UnitSystem", "Metric GPa"); }, 2, true},
        {"an empty name", [](GKT_Registry& r) { r.write_string("UnitSystem", ""); }, 2, true},
        {"a number, not a name", [](GKT_Registry& r) { r.write_int("UnitSystem", 6); }, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_Registry registry(store);
        // UnitSystem is both a key under the root and the name of the value inside it, so the path
        // is built here and the row's function writes the value.
        const std::string unit_key = app->get_registry_key(GKT_KEY_ROOT) + "UnitSystem";
        // Removes the whole key, so that neither a value nor its kind carries over from the row
        // before.
        registry.delete_key(app->get_registry_key(GKT_KEY_ROOT), "UnitSystem");
        if (c.value) {
            ASSERT_TRUE(registry.open_key(unit_key, true, plat::KEY_ALL_ACCESS));
            c.value(registry);
        }
        // Constructed after the registry is written, and checked without OnNewDocument: the
        // constructor alone must have taken the unit system.
        CQuarvelDoc d(app->doc_services(), app.get());
        EXPECT_EQ(d.get_units().get_system(), c.system);
        EXPECT_EQ(d.GetRuler()->GetDecimalTicks(), c.metric_ruler ? 1 : 0);
        // The expected unit weight of water is worked out by a separate settings object from the
        // same unit system, so the check is that the document's settings were given the defaults
        // of the units it chose.
        GKT_Units units(c.system);
        CGroundwaterSettings water;
        water.ApplyUnitDefaults(units);
        EXPECT_EQ(d.GetSettings()->groundwater().unit_weight_of_water, water.unit_weight_of_water);
    }
}

// Author, company and the custom discretization's choice come from the
// program's settings; a text the settings could not have written is not
// taken.
TEST_F(NewModelTest, TakesTheProgramsAuthorCompanyAndDiscretizationChoice) {
    // The number by_factor has three states: -1 leaves the value deleted, 0 stores false and 1
    // stores true.
    struct Case {
        const char* name;
        std::string author;
        std::string company;
        int by_factor;  // -1: not set
        std::string want_author;
        std::uint8_t want_by_count;
    };
    const std::string long_author(300, 'a');
    const Case cases[] = {
        {"nothing set", "", "", -1, "", 0},
        {"both texts, by count", "R. Quarry", "Orvexa", 0, "R. Quarry", 1},
        {"a 300-character author, by factor", long_author, "Orvexa", 1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_Registry registry = key(GKT_KEY_PREFERENCES);
        // The three values are deleted first, so that an empty field in a row means an absent
        // value and not the one left by the row before.
        registry.delete_value("Default Author");
        registry.delete_value("Default Company");
        registry.delete_value("Custom Discretize By Factor");
        // The author goes straight into the store, past the registry's own write_string, so that
        // the 300-character text arrives at its full length. The company takes the usual way.
        if (!c.author.empty())
            store.set_value(registry.root(), registry.path(), "Default Author", plat::REG_SZ, c.author, false);
        if (!c.company.empty()) registry.write_string("Default Company", c.company);
        if (c.by_factor >= 0) {
            bool by_factor = c.by_factor != 0;
            app->ExchangeCustomDiscretizeByFactor(by_factor, true);
        }
        CQuarvelDoc d(app->doc_services(), app.get());
        // In the last row the author is refused and comes back empty while the company beside it
        // is still taken, so one bad text does not spoil the other.
        EXPECT_EQ(d.GetSettings()->analysis().GetAuthor(), c.want_author);
        EXPECT_EQ(d.GetSettings()->analysis().GetCompany(), c.company);
        // The document keeps the opposite of the stored choice: by factor 0 gives by_count 1, and
        // by factor 1 gives 0. An unset value also gives 0, the same as by factor.
        EXPECT_EQ(d.GetToolSettings().custom_discretization.by_count, c.want_by_count);
    }
}

// The title loses its first blank only; the project takes it as its title.
TEST_F(NewModelTest, TitleLosesItsFirstBlank) {
    start();
    struct Case {
        const char* from;
        const char* to;
    };
    // The middle row tells one blank from all: "My new model" loses the blank after "My" and keeps
    // the one before "model". "Tunnel" has none and stays as it is.
    const Case cases[] = {{"Project 2", "Project2"}, {"My new model", "Mynew model"}, {"Tunnel", "Tunnel"}};
    for (const Case& c : cases) {
        CQuarvelDoc d(app->doc_services(), app.get());
        // The title is given before OnNewDocument, and the document's and the project's titles are
        // both read after it.
        d.SetTitle(c.from);
        ASSERT_TRUE(d.OnNewDocument());
        EXPECT_EQ(d.GetTitle(), c.to);
        EXPECT_EQ(d.GetSettings()->analysis().GetTitle(), c.to);
        EXPECT_EQ(d.get_undo_manager().entry_count(), 1);
        // The document is local to this pass, so the snapshots of its first step are deleted
        // before it goes out of scope.
        d.get_undo_manager().delete_snapshots(false);
    }
}

TEST_F(NewModelTest, SmallQuestionsOfTheModel) {
    start();
    CQuarvelDoc& d = doc();
    // Compressed projects by their extension.
    EXPECT_TRUE(d.is_zip_path("tunnel.FEZ"));
    // Together with "tunnel.FEZ" above, this shows that both extensions count and that case does
    // not matter. In "tunnel.fez.fea" the last extension decides.
    EXPECT_TRUE(d.is_zip_path("tunnel.zip"));
    EXPECT_FALSE(d.is_zip_path("tunnel.fea"));
    EXPECT_FALSE(d.is_zip_path("tunnel.fez.fea"));

    // Finite-element groundwater needs a plane model.
    CProjectSettings& settings = *d.GetSettings();
    // The method is set to finite elements first, so the false answer below can only come from the
    // axisymmetric analysis type.
    settings.groundwater().method = CGroundwaterSettings::kFiniteElement;
    settings.analysis().SetAnalysisType(CAnalysisSettings::kAxisymmetric);
    EXPECT_FALSE(d.UsesFEGroundwater());

    EXPECT_EQ(d.GetExternalBoundary(), nullptr);
    // The views' mappers reach the settings through the document's hook.
    EXPECT_EQ(d.GetSettingsHook().GetProjectSettings(), d.GetSettings());
    // The bolt tools start normal to the boundary, 2 long, 1 apart, never removed.
    for (const CBoltPatternParams* p : {&d.GetToolSettings().bolt_pattern, &d.GetToolSettings().single_bolt}) {
        // The pattern tool and the single bolt tool keep separate records, and both must start
        // from the same values.
        EXPECT_EQ(p->kind, 0);
        EXPECT_EQ(p->length, 2.0);
        EXPECT_EQ(p->spacing, 1.0);
        EXPECT_EQ(p->remove_stage, 305);
        EXPECT_EQ(p->remove, 0);
    }
}

}  // namespace
