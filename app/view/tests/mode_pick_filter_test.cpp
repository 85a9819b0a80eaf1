// Which filter each mode picks with, and the start of a pick phase: what the
// mode's filter accepts and what loses its selection.
#include "app/view/mode_pick_filter.h"

#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_app.h"
#include "app/quarvel_doc.h"
#include "app/tests/program_fixture.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/entity.h"
#include "framework/entities/entity_filter.h"
#include "framework/entities/line.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/model_kinds.h"

namespace {

using Mode = InteractiveMode;

TEST(ModePickFilter, EachModePicksWithItsFilter) {
    // Modes are listed by number under the filter they pick with. A mode missing from all four
    // lists is expected to have none: 17 must give kDataFilter, while 2 must give kNoPickFilter.
    const std::map<int, std::vector<int>> by_filter = {
        {kVertexFilter, {1, 13, 14, 57, 60, 61, 62, 63, 70, 73, 76, 84}},
        {kWholeObjectFilter, {10, 11, 12, 25, 27, 28, 30, 31, 45, 55, 56, 58, 59, 64, 65, 66, 67, 68}},
        {kSegmentFilter, {15, 18, 19, 20, 21, 22, 23, 24, 26, 29, 34, 35, 36, 69, 72, 75}},
        {kDataFilter, {16, 17}},
    };
    std::map<int, int> expected;
    // Turns the table round to mode -> filter. A mode entered under two filters would silently
    // keep the one with the higher key, so list each mode once.
    for (const auto& [filter, modes] : by_filter)
        for (const int mode : modes) expected[mode] = filter;
    // Runs from -1 up to and including kInteractiveModeCount, so a value on either side of the
    // enum's range is checked too.
    for (int mode = -1; mode <= kInteractiveModeCount; ++mode) {
        const auto found = expected.find(mode);
        EXPECT_EQ(GetModePickFilter(Mode(mode)), found == expected.end() ? kNoPickFilter : found->second)
            << "mode " << mode;
    }
}

// Real-world coordinates, as models sit.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
// Offsets stay small and readable in the tests: at(40, 20) is (500040, 4500020).
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

class ModePickFilterTest : public ProgramFixture {
protected:
    // The factories must be set before InitInstance, because doc() below already needs an open
    // document. EXPECT_TRUE doesn't stop the constructor when it fails.
    ModePickFilterTest() : ProgramFixture("mode_pick_filter") {
        app = new_program_app();
        app->set_model_factories([this] { return std::make_unique<CQuarvelDoc>(app->doc_services(), app.get()); },
                                 [this] { return std::make_unique<CQuarvelView>(app.get()); });
        EXPECT_TRUE(app->InitInstance());
        GKT_EntityManager& manager = doc().get_entity_manager();
        external = &EnterBoundary(manager, std::make_unique<CBound_External>(),
                                  {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
        // Lies wholly inside the external boundary: 40..60 by 20..40 within 100 by 60.
        excavation = &EnterBoundary(manager, std::make_unique<CBound_Excavation>(),
                                    {at(40, 20), at(60, 20), at(60, 40), at(40, 40)});
        auto line = std::make_unique<CLine>();
        line->set_points(kX0, kY0 - 10, kX0 + 10, kY0 - 10);
        // The address is taken before release(), which leaves the unique_ptr null.
        drawing = line.get();
        manager.add_entity(line.release(), false);
    }
    // Runs while app is still alive, since members are destroyed after this body. The flags are
    // cleared first so that no document is still marked as modified on exit.
    ~ModePickFilterTest() override {
        for (plat::Document* d : app->model_template()->GetDocuments()) d->SetModifiedFlag(false);
        app->ExitInstance();
    }
    // A document of another class makes the reference cast throw std::bad_cast.
    CQuarvelDoc& doc() const { return dynamic_cast<CQuarvelDoc&>(*app->model_template()->GetDocuments().at(0)); }
    CQuarvelView& view() const { return *dynamic_cast<CQuarvelView*>(doc().GetViews().at(0)); }
    // Marks the vertex only; kStateSelected on the whole object is left as it was.
    static void select_first_vertex(CPolyLine& line) { line.get_vertex_ptr(0)->selected = 1; }

    std::unique_ptr<CQuarvelApp> app;
    // Plain pointers into the document's entities, not owners; don't use them after ExitInstance.
    CPolyLine* external = nullptr;
    CPolyLine* excavation = nullptr;
    CEntity* drawing = nullptr;
};

// Whole objects: of the mode's kinds only those the filter keeps stay
// selected; what the mode never picks keeps its selection.
TEST_F(ModePickFilterTest, ThePickPhaseKeepsOnlyTheSelectionOfTheAcceptedKinds) {
    for (CEntity* entity : {static_cast<CEntity*>(external), static_cast<CEntity*>(excavation), drawing})
        entity->set_state_flag(kStateSelected);
    // Switched on beforehand, so that finding it off below shows FilterSelection did it.
    view().filters()[kWholeObjectFilter].set_enabled(true);
    FilterSelection(view(), Mode::DeleteBoundaries, {kTypeExcavation});
    const CEntityFilter& whole = view().filters()[kWholeObjectFilter];
    EXPECT_FALSE(whole.is_enabled()) << "a pick phase picks many objects";
    // One triple together with has_type means the excavation is the only accepted kind.
    EXPECT_EQ(whole.get_triple_count(), 1);
    EXPECT_TRUE(whole.has_type(kTypeExcavation));
    EXPECT_FALSE(external->test_state_flag(kStateSelected));
    EXPECT_TRUE(excavation->test_state_flag(kStateSelected));
    EXPECT_TRUE(drawing->test_state_flag(kStateSelected)) << "not a kind the mode picks";

    // Vertices: the vertex filter's sort of selection.
    select_first_vertex(*external);
    select_first_vertex(*excavation);
    // The roles are swapped: now the external boundary is accepted and keeps its vertex, while the
    // excavation's count drops from 1 to 0.
    FilterSelection(view(), Mode::DeleteVertices, {kTypeExternal});
    EXPECT_EQ(view().filters()[kVertexFilter].get_triple_count(), 1);
    EXPECT_EQ(external->count_selected_vertices(), 1);
    EXPECT_EQ(excavation->count_selected_vertices(), 0);
    // Still set from the first half of the test, as nothing resets the state in between.
    EXPECT_TRUE(excavation->test_state_flag(kStateSelected)) << "the whole-object selection is another sort";
}

TEST_F(ModePickFilterTest, AModeThatPicksNothingLeavesFiltersAndSelection) {
    // One filter gets a triple, so both a cleared filter (1 to 0) and a wrongly filled one (0 to
    // 1) would show in the counts below.
    view().filters()[kWholeObjectFilter].add_type(kTypeExternal);
    external->set_state_flag(kStateSelected);
    select_first_vertex(*excavation);
    // The last value is one past the final mode. State isn't reset between rounds, so the checks
    // after the loop cover all three calls.
    for (const Mode mode : {Mode::ZoomWindow, Mode::Idle, Mode(kInteractiveModeCount)}) {
        FilterSelection(view(), mode, {});
        EXPECT_EQ(GetModePickFilter(view(), mode), nullptr);
    }
    // The filter is recognised by its address, so the loop must bind by reference; a copy would
    // never match and 0 would be expected everywhere.
    for (const CEntityFilter& filter : view().filters())
        EXPECT_EQ(filter.get_triple_count(), &filter == &view().filters()[kWholeObjectFilter] ? 1 : 0);
    EXPECT_TRUE(external->test_state_flag(kStateSelected));
    EXPECT_EQ(excavation->count_selected_vertices(), 1);
}

}  // namespace
