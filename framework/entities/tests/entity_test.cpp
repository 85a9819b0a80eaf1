/*
 * Checks the entity base class: its attributes and state flags, the byte layout of its stored
 * record, the context menu lookup, the answers it gives when nothing is overridden, and how boxes
 * feed extents queries and redraw rectangles. The base has no geometry, so a one-point subclass
 * exercises transforms, grips, backup and restore. Record tests store an entity into a byte vector
 * and decode it by offset, or load it into a second entity and compare the bytes of both. The menu
 * loader and default menus outlive a single test, so the tests that set them also reset them.
 */
#include "framework/entities/entity.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/entities/view_mapper.h"
#include "platform/testing/fake_window_host.h"
#include "plat/archive.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/window.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One point of geometry, to drive the base's transform, grip and backup protocol.
class TestPointEntity : public CEntity {
    // Adds the run-time class data behind creation by name and the class name quoted in read
    // errors.
    PLAT_DECLARE_DYNCREATE(TestPointEntity, CEntity)

public:
    // The codes differ from the base defaults 22 and 50, so the record tests can see whether
    // reading overwrites them.
    TestPointEntity() {
        set_type_code(3);
        set_extents_class(53);
    }
    // Delegating first sets the codes; the box is computed once the point is known.
    explicit TestPointEntity(DPoint p) : TestPointEntity() {
        point = p;
        recalc_extents();
    }

    void set_drag_origin(double x, double y) override { set_drag_origin_point({x, y}); }
    int get_grip_count() const override { return 1; }
    // Index 0 is the sole grip, and other indices answer with the undefined point.
    DPoint get_grip(int index) const override { return index == 0 ? point : UndefinedPoint(); }
    // Needs a drag origin and answers -1 without one. The offset runs from the drag origin to the
    // cursor and is applied to the backup, so repeated calls during a drag do not add up.
    int drag_grip_to(double x, double y) override {
        if (IsUndefinedPoint(get_drag_origin())) return -1;
        restore_and_translate(x - get_drag_origin().x, y - get_drag_origin().y);
        return 0;
    }
    // The answer tells whether anything changed, so a zero angle returns before touching the point
    // or the box.
    bool rotate(double cx, double cy, double degrees) override {
        if (degrees == 0.0) return false;
        rotate_point(cx, cy, degrees, point.x, point.y);
        recalc_extents();
        return true;
    }
    bool scale(double cx, double cy, double fx, double fy) override {
        if (fx == 1.0 && fy == 1.0) return false;
        scale_point(cx, cy, fx, fy, point.x, point.y);
        recalc_extents();
        return true;
    }
    // Moves the current point, in contrast to restore_and_translate, which starts from the backup.
    bool translate(double dx, double dy) override {
        if (dx == 0.0 && dy == 0.0) return false;
        point.x += dx;
        point.y += dy;
        recalc_extents();
        return true;
    }
    // Records the state that restore_geometry, geometry_changed and the drag work from, so it has
    // to be called before a drag begins. The backup itself is left alone by the moves.
    bool backup_geometry() override {
        backup = point;
        return true;
    }
    bool restore_geometry() override {
        point = backup;
        recalc_extents();
        return true;
    }
    bool geometry_changed() const override { return !point.is_equal(backup); }
    bool restore_and_translate(double dx, double dy) override {
        point = {backup.x + dx, backup.y + dy};
        recalc_extents();
        return true;
    }
    // The methods that move the point call this afterwards; without it the box would still
    // describe the old position.
    void recalc_extents() override { set_extents(point.x, point.y, point.x, point.y); }

    DPoint point;
    DPoint backup;
};

// Saves through the virtual Serialize, so a subclass passed by base reference goes through its own
// override if it has one.
Bytes store(CEntity& entity) {
    Bytes bytes;
    plat::Archive ar(plat::Archive::Mode::store, bytes);
    entity.Serialize(ar);
    return bytes;
}

// Builds the value from four bytes, lowest first, whatever the byte order of the host. Reading
// past the end throws through at() instead of picking up stray memory.
std::int32_t int_at(const Bytes& b, std::size_t offset) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(b.at(offset + std::size_t(i))) << (8 * i);
    return std::int32_t(v);
}

// The eight bytes are gathered into an integer of the same size and copied over bit by bit, which
// avoids reading a double through a pointer of another type.
double double_at(const Bytes& b, std::size_t offset) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= std::uint64_t(b.at(offset + std::size_t(i))) << (8 * i);
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

// An entity with a value in every stored field, none of them a default.
void fill_record_fields(CEntity& e) {
    // Neighbouring fields get different values, so two fields swapped in the record would show.
    e.set_highlight_width(3);
    e.set_line_width(2);
    e.set_line_style(1);
    e.set_highlight_style(4);
    // The order is left, top, right, bottom, the same as in the stored record.
    e.set_extents(-1.5, 8.0, 6.25, -2.0);
    e.set_name("Stage 1");
    e.set_group_code(80);
    e.set_draw_order(33);
    e.set_line_colour(plat::rgb(0x99, 0x66, 0x33));
    e.set_vertex_colour(plat::rgb(1, 2, 3));
    e.set_highlight_colour(plat::rgb(0xFE, 0x80, 0x00));
    // Active is on by default, so the stored flag has to be 0 to differ from it.
    e.deactivate();
    e.set_state_flag(24);
    e.set_state_flag(26);
    e.set_state_flag(-4);  // temporary: never stored
    e.set_context_menu(6016, 2);
}

TEST(Entity, NewPlainEntityHasTheDocumentedDefaults) {
    CEntity e;
    EXPECT_EQ(e.get_type_code(), 22);
    EXPECT_EQ(e.get_group_code(), 21);
    EXPECT_EQ(e.get_draw_order(), 20);
    EXPECT_EQ(e.get_extents_class(), 50);
    EXPECT_TRUE(e.is_active());
    EXPECT_TRUE(e.is_visible());
    EXPECT_FALSE(e.test_state_flag(24));
    EXPECT_EQ(e.get_context_menu_id(), 0);
    EXPECT_EQ(e.get_context_popup_index(), -1);
    // The undefined box is the whole plane: left and bottom at -DBL_MAX, top and right at DBL_MAX.
    EXPECT_TRUE(e.has_undefined_extents());
    EXPECT_EQ(e.get_left(), -DBL_MAX);
    EXPECT_EQ(e.get_top(), DBL_MAX);
    EXPECT_EQ(e.get_right(), DBL_MAX);
    EXPECT_EQ(e.get_bottom(), -DBL_MAX);
    EXPECT_EQ(e.get_line_width(), 1);
    EXPECT_EQ(e.get_highlight_width(), 1);
    EXPECT_EQ(e.get_line_style(), 0);
    EXPECT_EQ(e.get_highlight_style(), 3);
    EXPECT_EQ(e.get_line_colour(), 0u);
    EXPECT_EQ(e.get_highlight_colour(), 0xFFFFFFu);
    EXPECT_FALSE(e.grips_enabled());
    EXPECT_TRUE(IsUndefinedPoint(e.get_drag_origin()));
    EXPECT_EQ(e.GetRuntimeClass(), plat::ClassInfo::FromName("CEntity"));
}

TEST(Entity, IsCreatedByItsRunTimeClassName) {
    auto object = plat::ClassInfo::CreateObject("CEntity");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsKindOf(&CEntity::class_info));
    // A derived class is created by its bare name, although it sits in an unnamed namespace.
    auto derived = plat::ClassInfo::CreateObject("TestPointEntity");
    ASSERT_NE(derived, nullptr);
    EXPECT_TRUE(derived->IsKindOf(&CEntity::class_info));
}

TEST(EntityRecord, HasTheFixedLayout) {
    CEntity e;
    fill_record_fields(e);
    const Bytes b = store(e);
    // A length byte followed by the seven characters.
    const std::size_t n = 1 + 7;  // archived "Stage 1"
    // Before the name come four integers and four doubles, 16 + 32 = 48 bytes. After it come four
    // integers, nine colour bytes, five flags and two integers, 16 + 9 + 5 + 8 = 38. Together that
    // is 86, and 94 with this name.
    ASSERT_EQ(b.size(), 86 + n);
    EXPECT_EQ(int_at(b, 0), 3);
    EXPECT_EQ(int_at(b, 4), 2);
    EXPECT_EQ(int_at(b, 8), 1);
    EXPECT_EQ(int_at(b, 12), 4);
    EXPECT_EQ(double_at(b, 16), -1.5);
    EXPECT_EQ(double_at(b, 24), 8.0);
    EXPECT_EQ(double_at(b, 32), 6.25);
    EXPECT_EQ(double_at(b, 40), -2.0);
    EXPECT_EQ(b[48], 7);
    EXPECT_EQ(std::string(b.begin() + 49, b.begin() + 56), "Stage 1");
    // The fields after the name move with its length, so their offsets count from here: 48 + 8 =
    // 56.
    const std::size_t o = 48 + n;
    EXPECT_EQ(int_at(b, o), 80);
    EXPECT_EQ(int_at(b, o + 4), 33);
    EXPECT_EQ(int_at(b, o + 8), 22);
    EXPECT_EQ(int_at(b, o + 12), 50);
    // Three colours of three bytes, line, vertex, highlight, with red first and no padding.
    EXPECT_EQ(Bytes(b.begin() + std::ptrdiff_t(o + 16), b.begin() + std::ptrdiff_t(o + 25)),
              (Bytes{0x99, 0x66, 0x33, 1, 2, 3, 0xFE, 0x80, 0x00}));
    EXPECT_EQ(Bytes(b.begin() + std::ptrdiff_t(o + 25), b.begin() + std::ptrdiff_t(o + 30)),
              (Bytes{0, 1, 1, 0, 1}));  // active, visible, states 24, 25, 26
    EXPECT_EQ(int_at(b, o + 30), 6016);
    EXPECT_EQ(int_at(b, o + 34), 2);
}

TEST(EntityRecord, RoundTripsToTheSameBytes) {
    CEntity source;
    fill_record_fields(source);
    const Bytes bytes = store(source);

    CEntity read;
    // The archive takes a vector it may change, so it gets a copy and the original stays for the
    // comparison.
    Bytes input = bytes;
    plat::Archive ar(plat::Archive::Mode::load, input);
    std::string error;
    ASSERT_TRUE(SerializeEntity(ar, read, error)) << error;
    // Nothing may be left over, or a record following in the same archive would be read from the
    // wrong place.
    EXPECT_EQ(ar.remaining(), 0u);
    // Storing the loaded entity again compares the stored fields in one step; the lines below name
    // a few for a clearer failure.
    EXPECT_EQ(store(read), bytes);
    EXPECT_EQ(read.get_name(), "Stage 1");
    EXPECT_EQ(read.get_line_colour(), plat::rgb(0x99, 0x66, 0x33));
    EXPECT_TRUE(read.test_state_flag(24));
    // The source had this flag set, but temporary states are not in the record, so the reader
    // keeps its default.
    EXPECT_FALSE(read.test_state_flag(-4));
    EXPECT_FALSE(read.is_active());
}

TEST(EntityRecord, ReadingKeepsTheKindOfTheObject) {
    TestPointEntity source({1, 2});
    // These codes are written to the record but must not reach the reader, which keeps 3 and 53
    // from its own constructor.
    source.set_type_code(7);
    source.set_extents_class(51);
    Bytes bytes = store(source);

    TestPointEntity read;
    plat::Archive ar(plat::Archive::Mode::load, bytes);
    read.Serialize(ar);
    EXPECT_EQ(read.get_type_code(), 3);
    EXPECT_EQ(read.get_extents_class(), 53);
    // The box did come from the record, so the rest of it was read normally.
    EXPECT_EQ(read.get_left(), 1.0);
}

TEST(EntityRecord, AnyNonZeroFlagByteReadsAsSet) {
    CEntity source;
    Bytes bytes = store(source);
    // The record ends with two integers, 8 bytes, and before them five flags: active, visible and
    // states 24 to 26. Four back from the integers is the visible flag.
    const std::size_t visible_at = bytes.size() - 8 - 4;
    bytes[visible_at] = 2;
    bytes[visible_at + 1] = 0x80;  // state 24
    CEntity read;
    // Hidden first, so that being visible afterwards has to come from the byte 2 in the record.
    read.hide();
    plat::Archive ar(plat::Archive::Mode::load, bytes);
    read.Serialize(ar);
    EXPECT_TRUE(read.is_visible());
    EXPECT_TRUE(read.test_state_flag(24));
    // A set flag is written back as 1, whatever non-zero value was read.
    EXPECT_EQ(store(read)[visible_at], 1);
}

TEST(EntityRecord, TruncatedRecordIsRefusedAndLeavesTheEntityAsItWas) {
    CEntity source;
    fill_record_fields(source);
    const Bytes bytes = store(source);

    // A subclass with its own name and position, so a partly applied record would change its
    // stored bytes. It also shows that the error names the class of the target.
    TestPointEntity target({4, 5});
    target.set_name("kept");
    const Bytes before = store(target);
    // Tries every cut from an empty archive to one byte short, so the end falls inside each field
    // in turn. The same target is used throughout, and one leaked value would fail the later sizes
    // too.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        Bytes cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
        plat::Archive ar(plat::Archive::Mode::load, cut);
        std::string error;
        EXPECT_FALSE(SerializeEntity(ar, target, error));
        EXPECT_NE(error.find("cannot read TestPointEntity: archive ends"), std::string::npos) << error;
        EXPECT_EQ(store(target), before);
    }
}

TEST(Entity, AttributeSettersReportChange) {
    struct Case {
        const char* name;
        // The value 0 stands for "the default": where the default is another number, the lambda
        // translates it, for example to 22 for the type code.
        bool (*set)(CEntity&, int);
        int other;
    };
    // For visible and active the sense is reversed: 0 asks for the default state, shown or active,
    // and 1 for its opposite.
    const Case cases[] = {
        {"type code", [](CEntity& e, int v) { return e.set_type_code(v == 0 ? 22 : v); }, 2},
        {"group code", [](CEntity& e, int v) { return e.set_group_code(v == 0 ? 21 : v); }, 80},
        {"draw order", [](CEntity& e, int v) { return e.set_draw_order(v == 0 ? 20 : v); }, 40},
        {"line width", [](CEntity& e, int v) { return e.set_line_width(v == 0 ? 1 : v); }, 3},
        {"line style", [](CEntity& e, int v) { return e.set_line_style(v); }, 2},
        {"highlight width", [](CEntity& e, int v) { return e.set_highlight_width(v == 0 ? 1 : v); }, 2},
        {"highlight style", [](CEntity& e, int v) { return e.set_highlight_style(v == 0 ? 3 : v); }, 1},
        {"line colour", [](CEntity& e, int v) { return e.set_line_colour(plat::Colour(v)); }, 0xFF},
        {"vertex colour", [](CEntity& e, int v) { return e.set_vertex_colour(plat::Colour(v)); }, 0xFF00},
        {"highlight colour",
         [](CEntity& e, int v) { return e.set_highlight_colour(v == 0 ? 0xFFFFFFu : plat::Colour(v)); }, 0x10},
        {"visible", [](CEntity& e, int v) { return e.set_visible(v == 0); }, 1},
        {"active", [](CEntity& e, int v) { return v == 0 ? e.activate() : e.deactivate(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntity e;
        // The sequence is default to default, default to other, other to other, and back; the
        // answer is true just for the two real changes.
        EXPECT_FALSE(c.set(e, 0)) << "setting the current value";
        EXPECT_TRUE(c.set(e, c.other));
        EXPECT_FALSE(c.set(e, c.other));
        EXPECT_TRUE(c.set(e, 0));
    }
    CEntity e;
    EXPECT_TRUE(e.set_extents_class(50)) << "the extents class setter always reports a change";
}

TEST(Entity, StateFlagsReportWhetherTheStateChanged) {
    CEntity e;
    // The answer says whether the state changed, so setting a flag that is already set gives
    // false.
    EXPECT_TRUE(e.set_state_flag(24));
    EXPECT_FALSE(e.set_state_flag(24));
    EXPECT_TRUE(e.test_state_flag(24));
    // Operation 18 toggles, 16 sets and 17 clears, as the results below show; 19 is unknown and
    // changes nothing.
    EXPECT_TRUE(e.change_state_flag(18, 24));
    EXPECT_FALSE(e.test_state_flag(24));
    EXPECT_TRUE(e.change_state_flag(18, 24));
    EXPECT_TRUE(e.test_state_flag(24));
    // The flag is on after two toggles, so setting it reports no change while the clear that
    // follows does.
    EXPECT_FALSE(e.change_state_flag(16, 24));
    EXPECT_TRUE(e.change_state_flag(17, 24));
    EXPECT_FALSE(e.clear_state_flag(24));
    EXPECT_FALSE(e.change_state_flag(19, 24));
    EXPECT_FALSE(e.test_state_flag(24));

    // Each code has its own byte.
    EXPECT_TRUE(e.set_state_flag(-7));
    EXPECT_FALSE(e.test_state_flag(-6));
    EXPECT_FALSE(e.test_state_flag(25));
    EXPECT_TRUE(e.test_state_flag(-7));

    // Codes outside 24..26 and -3..-9 touch nothing.
    for (int code : {0, 1, 2, 23, 27, -2, -10, 32764}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(e.set_state_flag(code));
        EXPECT_FALSE(e.test_state_flag(code));
    }
}

TEST(Entity, StateFlagIndexOfEachCode) {
    // Positive codes count from 24, so 26 gives 2, and negative codes drop their sign, so -7 gives
    // 7. The ranges meet at 2 and 3, and the ten flags do not overlap.
    const std::pair<int, int> cases[] = {{24, 0}, {25, 1}, {26, 2}, {-3, 3}, {-7, 7}, {-9, 9}};
    for (const auto& [code, index] : cases) EXPECT_EQ(CEntity::state_flag_index(code), index) << code;
}

TEST(Entity, ContextMenuByNameFindsThePopupPosition) {
    // Static storage lets the loader lambda count without a capture. The reset on the next line
    // keeps repeated runs of the test from adding up.
    static int loads;
    loads = 0;
    SetMenuTextsLoader([](int menu_id, std::vector<std::string>& texts) {
        ++loads;
        if (menu_id != 6016) return false;
        // The second text is empty, yet looking up an empty name still gives -1, because that case
        // returns before loading the menu.
        texts = {"&Edit", "", "StressBlock", "StressBlock"};
        return true;
    });
    struct Case {
        const char* name;
        int menu_id;
        std::string popup;
        int index;
    };
    const Case cases[] = {
        {"found, first of equal texts", 6016, "StressBlock", 2},
        {"ampersands compare too", 6016, "Edit", -1},
        {"exact with ampersand", 6016, "&Edit", 0},
        {"case-sensitive", 6016, "stressblock", -1},
        {"empty name", 6016, "", -1},
        {"menu that does not load", 6017, "StressBlock", -1},
        {"no menu", 0, "StressBlock", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntity e;
        e.set_context_menu_by_name(c.menu_id, c.popup);
        // The menu id is stored even when the popup is not found or the menu does not load; the
        // index alone turns to -1.
        EXPECT_EQ(e.get_context_menu_id(), c.menu_id);
        EXPECT_EQ(e.get_context_popup_index(), c.index);
    }
    // Five of the seven cases have both a name and a menu id, and the one whose menu fails to load
    // counts as well.
    EXPECT_EQ(loads, 5) << "an empty name or menu id 0 loads no menu";
    // Removes the loader for the tests that follow; the lookup below then shows that having no
    // loader gives -1.
    SetMenuTextsLoader(nullptr);
    CEntity e;
    e.set_context_menu_by_name(6016, "StressBlock");
    EXPECT_EQ(e.get_context_popup_index(), -1);
}

TEST(Entity, DefaultContextMenusKeepFivePositions) {
    EXPECT_EQ(SetDefaultContextMenu(0, 6016), 0);
    // Position 5 is one past the end. The call hands back the position it was given and stores
    // nothing, as the zero read from position 5 below confirms.
    EXPECT_EQ(SetDefaultContextMenu(5, 77), 5);
    EXPECT_EQ(SetDefaultContextMenu(-1, 77), -1);
    EXPECT_EQ(GetDefaultContextMenu(0), 6016);
    EXPECT_EQ(GetDefaultContextMenu(4), 0);
    EXPECT_EQ(GetDefaultContextMenu(5), 0);
    EXPECT_EQ(GetDefaultContextMenu(-1), 0);
    SetContextMenuDefaults(3, 9);
    EXPECT_EQ(GetContextMenuDefault(), 9);
    // The defaults are not tied to an entity, so they are put back for the other tests.
    SetContextMenuDefaults(0, 0);
    SetDefaultContextMenu(0, 0);
}

TEST(Entity, PlainEntityIsNeverHitAndNeverMoves) {
    CEntity e;
    // The probes at (5, 5) lie well inside this box, so the refusals come from the base class and
    // not from a miss.
    e.set_extents(0, 10, 10, 0);
    GKT_ViewMapper mapper;
    // Recognisable starting values; calls that answer false or undefined must leave their output
    // arguments as they were.
    double distance = 7.0;
    bool hit = false;
    bool at_vertex = true;
    int index = 42;
    DPoint start{1, 1}, end{2, 2};
    CPointList points{{1, 1}};
    struct Case {
        const char* name;
        bool answer;
    };
    // The calls run while the table is being built, one after the other on the same entity, so the
    // checks below see the state after them all.
    const Case cases[] = {
        {"hit_test", e.hit_test(1, 5, 5, distance, hit)},
        {"hit_grip", e.hit_grip(&mapper, {5, 5})},
        {"intersects_window", e.intersects_window(10, 0, 0, 10, &mapper, nullptr)},
        {"contains_point", e.contains_point(nullptr, 5, 5, true)},
        {"find_segment_at", e.find_segment_at(5, 5, index, start, end, true)},
        {"select_vertices_in_window", e.select_vertices_in_window(16, 10, 0, 0, 10)},
        {"segment_hit_in_window", e.segment_hit_in_window(16, 10, 0, 0, 10, 12, 125)},
        {"pick_vertex_data", e.pick_vertex_data({0, 0, 10, 10}, &mapper)},
        {"apply_vertex_data", e.apply_vertex_data(1, 16, {5, 5}, &mapper)},
        {"move_selected_vertices", e.move_selected_vertices(1, 1)},
        {"rotate", e.rotate(0, 0, 90)},
        {"scale", e.scale(0, 0, 2, 2)},
        {"mirror", e.scale(0, 0, -1, 1)},
        {"translate", e.translate(1, 1)},
        {"geometry_changed", e.geometry_changed()},
        {"get_points", e.get_points(nullptr, points)},
        {"query_capability", e.query_capability_of({&mapper, 110})},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.answer) << c.name;
    // The transforms in the table have already run, so an unchanged box shows that the base moves
    // nothing.
    EXPECT_EQ(e.get_left(), 0.0);
    EXPECT_EQ(e.get_top(), 10.0);
    EXPECT_EQ(distance, 7.0);
    EXPECT_EQ(index, 42);
    EXPECT_EQ(points.get_count(), 1u);

    EXPECT_EQ(e.get_segment_index_at(5, 5), -1);
    EXPECT_TRUE(IsUndefinedPoint(e.get_nearest_point(5, 5)));
    EXPECT_TRUE(IsUndefinedPoint(e.get_nearest_point_in_view(&mapper, 5, 5)));
    EXPECT_TRUE(IsUndefinedPoint(e.get_nearest_on_segments_in_view(&mapper, 5, 5, at_vertex, index)));
    EXPECT_TRUE(at_vertex) << "outputs are left alone";
    EXPECT_TRUE(IsUndefinedPoint(e.get_grip(0)));
    EXPECT_TRUE(IsUndefinedPoint(e.get_anchor(0)));
    EXPECT_EQ(e.get_grip_count(), 0);
    EXPECT_EQ(e.get_grip_cursor(&mapper, {5, 5}), plat::IDC_ARROW);
    // These three succeed without any geometry to save, and the offset (3, 3) leaves the box where
    // it was.
    EXPECT_TRUE(e.backup_geometry());
    EXPECT_TRUE(e.restore_geometry());
    EXPECT_TRUE(e.restore_and_translate(3, 3));
    EXPECT_EQ(e.get_left(), 0.0);

    std::string tip;
    e.get_data_tip_text({5, 5}, 110, &mapper, tip);
    EXPECT_EQ(tip, "override\nget_data_tip_text\nin your entity");
    EXPECT_EQ(e.get_layer_name(), "Default Layer");
    EXPECT_EQ(e.get_type_name(true), "");
    EXPECT_EQ(e.get_draw_pass_count(), 1);
    e.set_draw_order(44);
    // The pass number has no influence here; the base answers with its own draw order.
    EXPECT_EQ(e.get_pass_draw_order(3), 44);
    EXPECT_EQ(e.is_polyline(), 0);
}

TEST(Entity, MeshGeometryDefaultIsEmptyWithTheTypeCode) {
    TestPointEntity e({1, 1});
    CMeshGeometry geometry;
    // The containers are filled beforehand, so the test shows that the default clears old content
    // and still supplies the type code.
    geometry.points.append({1, 2});
    geometry.segment_flags = {1};
    geometry.selected = {0};
    EXPECT_FALSE(e.get_mesh_geometry(geometry));
    EXPECT_EQ(geometry.type_code, 3);
    EXPECT_TRUE(geometry.points.is_empty());
    EXPECT_TRUE(geometry.segment_flags.empty());
    EXPECT_TRUE(geometry.selected.empty());
}

TEST(Entity, TransformsOfAPointEntity) {
    struct Case {
        const char* name;
        bool (*apply)(CEntity&);
        bool changed;
        DPoint result;
    };
    // The point starts at (1, 0). Rotating by -90 about (1, 1) turns the offset (0, -1) into (-1,
    // 0), giving (0, 1). Scaling by 2 about (2, 1) turns (-1, -1) into (-2, -2), giving (0, -1). A
    // factor of -1 mirrors: about x = 2 the offset -1 becomes 1 and x becomes 3.
    const Case cases[] = {
        {"move", [](CEntity& e) { return e.translate(2, -3); }, true, {3, -3}},
        {"move by nothing", [](CEntity& e) { return e.translate(0, 0); }, false, {1, 0}},
        {"rotate 90 about the origin", [](CEntity& e) { return e.rotate(0, 0, 90); }, true, {0, 1}},
        {"rotate 180 about (2, 0)", [](CEntity& e) { return e.rotate(2, 0, 180); }, true, {3, 0}},
        {"rotate -90 about (1, 1)", [](CEntity& e) { return e.rotate(1, 1, -90); }, true, {0, 1}},
        {"rotate by 0", [](CEntity& e) { return e.rotate(5, 5, 0); }, false, {1, 0}},
        {"scale about (0, 0)", [](CEntity& e) { return e.scale(0, 0, 3, 2); }, true, {3, 0}},
        {"scale about (2, 1)", [](CEntity& e) { return e.scale(2, 1, 2, 2); }, true, {0, -1}},
        {"scale by 1", [](CEntity& e) { return e.scale(9, 9, 1, 1); }, false, {1, 0}},
        {"mirror in x = 2", [](CEntity& e) { return e.scale(2, 0, -1, 1); }, true, {3, 0}},
        {"mirror in y = 1", [](CEntity& e) { return e.scale(0, 1, 1, -1); }, true, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPointEntity e({1, 0});
        EXPECT_EQ(c.apply(e), c.changed);
        EXPECT_NEAR(e.point.x, c.result.x, 1e-12);
        EXPECT_NEAR(e.point.y, c.result.y, 1e-12);
        // The box has to follow the point in every transform, including those that report no
        // change.
        EXPECT_NEAR(e.get_left(), c.result.x, 1e-12);
        EXPECT_NEAR(e.get_top(), c.result.y, 1e-12);
    }
}

TEST(Entity, RotatePointTurnsCounterClockwiseInDegrees) {
    struct Case {
        double cx, cy, degrees, x, y, ex, ey;
    };
    const Case cases[] = {
        {0, 0, 90, 1, 0, 0, 1},
        {0, 0, 45, 1, 0, std::sqrt(0.5), std::sqrt(0.5)},
        {1, 1, 360, 3, 4, 3, 4},
        {10, 0, 0, 3, 4, 3, 4},
    };
    for (const Case& c : cases) {
        double x = c.x, y = c.y;
        // The point is changed in place, so the case values are copied into x and y first.
        CEntity::rotate_point(c.cx, c.cy, c.degrees, x, y);
        EXPECT_NEAR(x, c.ex, 1e-12) << c.degrees;
        EXPECT_NEAR(y, c.ey, 1e-12) << c.degrees;
    }
    double x = 3, y = 4;
    CEntity::rotate_point(10, 0, 0, x, y);
    EXPECT_EQ(x, 3.0) << "an angle of 0 leaves the point exactly";
    EXPECT_EQ(y, 4.0);
}

TEST(Entity, DragFromTheBackupAndCancel) {
    TestPointEntity e({1, 1});
    e.backup_geometry();
    EXPECT_EQ(e.drag_grip_to(5, 5), -1) << "no drag origin yet";
    e.set_drag_origin(2, 2);
    EXPECT_FALSE(e.geometry_changed());
    // From the backup (1, 1) and the origin (2, 2), this move adds (1, 2) and the next adds (2,
    // 4), ending at (3, 5). Adding both moves up would end at (4, 7).
    e.drag_grip_to(3, 4);
    e.drag_grip_to(4, 6);  // each move starts from the backup, not from the last move
    EXPECT_TRUE(e.point.is_equal({3, 5}));
    EXPECT_TRUE(e.geometry_changed());
    EXPECT_TRUE(e.restore_geometry());
    EXPECT_TRUE(e.point.is_equal({1, 1}));
    EXPECT_FALSE(e.geometry_changed());
    EXPECT_EQ(e.get_left(), 1.0);
    // Starts from the same backup again, (1, 1) + (-1, 0), since cancelling did not discard it.
    e.restore_and_translate(-1, 0);
    EXPECT_TRUE(e.point.is_equal({0, 1}));
}

TEST(Entity, CopyTakesAttributesStatesAndBox) {
    CEntity source;
    fill_record_fields(source);
    source.enable_grips(true);
    source.set_grip_edit(true);
    source.set_reserved_flag(9);
    source.set_show_vertex_numbers(true);
    source.set_show_vertex_coords(true);
    // Unlike reading a record, copying does take over the type code and the extents class.
    source.set_type_code(1004);
    source.set_extents_class(52);
    source.hide();
    plat::Wnd window;
    source.set_owner_window(&window);

    CEntity copy;
    copy.copy_from(&source);
    // The record covers the stored fields; the checks below cover what it leaves out, such as the
    // temporary marks, the grip settings and the window.
    EXPECT_EQ(store(copy), store(source));
    EXPECT_TRUE(copy.test_state_flag(24));
    EXPECT_TRUE(copy.test_state_flag(-4)) << "temporary marks are copied too";
    EXPECT_TRUE(copy.grips_enabled());
    EXPECT_TRUE(copy.get_grip_edit());
    EXPECT_EQ(copy.get_reserved_flag(), 9);
    EXPECT_TRUE(copy.get_show_vertex_numbers());
    EXPECT_TRUE(copy.get_show_vertex_coords());
    EXPECT_EQ(copy.get_type_code(), 1004);
    EXPECT_EQ(copy.get_extents_class(), 52);
    EXPECT_FALSE(copy.is_visible());
    // The pointer is copied, so both entities refer to the same window.
    EXPECT_EQ(copy.get_owner_window(), &window);
}

TEST(Entity, AddsToExtentsByItsClass) {
    struct Case {
        const char* name;
        int extents_class;
        int code;
        bool answer;
        double left, top, right, bottom;
    };
    // Classes 50 and 53 add both axes, 52 adds y alone and 51 nothing, and a query code other than
    // 501 is declined. An untouched axis keeps its inverted start, low side at DBL_MAX and high
    // side at -DBL_MAX, so the first value added replaces both.
    const Case cases[] = {
        {"class 50", 50, 501, true, -1, 4, 2, -3},
        {"class 53", 53, 501, true, -1, 4, 2, -3},
        {"class 52: y only", 52, 501, true, DBL_MAX, 4, -DBL_MAX, -3},
        {"class 51: nothing", 51, 501, false, DBL_MAX, -DBL_MAX, -DBL_MAX, DBL_MAX},
        {"another query", 50, 502, false, DBL_MAX, -DBL_MAX, -DBL_MAX, DBL_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntity e;
        e.set_extents(-1, 4, 2, -3);
        e.set_extents_class(c.extents_class);
        GKT_ExtentsQuery query;
        query.set_code(c.code);
        EXPECT_EQ(e.add_to_extents(query), c.answer);
        double l, t, r, b;
        query.get_box(l, t, r, b);
        EXPECT_EQ(l, c.left);
        EXPECT_EQ(t, c.top);
        EXPECT_EQ(r, c.right);
        EXPECT_EQ(b, c.bottom);
    }
    CEntity undefined;
    GKT_ExtentsQuery query;
    undefined.add_to_extents(query);
    double l, t, r, b;
    query.get_box(l, t, r, b);
    EXPECT_EQ(l, DBL_MAX) << "the undefined box adds nothing";
    EXPECT_EQ(t, -DBL_MAX);
}

TEST(ExtentsQuery, IgnoresUndefinedValuesAndGrowsMargins) {
    GKT_ExtentsQuery query;
    EXPECT_EQ(query.get_code(), 501);
    EXPECT_EQ(query.get_mapper(), nullptr);
    EXPECT_EQ(query.get_window(), nullptr);
    query.add_x(3);
    query.add_x(-1);
    // The two extremes mark undefined values. Taking them in would stretch the box over the whole
    // axis.
    query.add_x(DBL_MAX);
    query.add_x(-DBL_MAX);
    query.add_y(2);
    double l, t, r, b;
    query.get_box(l, t, r, b);
    EXPECT_EQ(l, -1.0);
    EXPECT_EQ(r, 3.0);
    // A single y value sets top and bottom alike.
    EXPECT_EQ(t, 2.0);
    EXPECT_EQ(b, 2.0);

    // Each margin keeps the larger request: 5 of 5 and 3, 4 of 0 and 4, 12 of 10 and 12, 2 of 2
    // and 1.
    query.grow_margins(5, 0, 10, 2);
    query.grow_margins(3, 4, 12, 1);
    int ml, mt, mr, mb;
    query.get_margins(ml, mt, mr, mb);
    EXPECT_EQ(ml, 5);
    EXPECT_EQ(mt, 4);
    EXPECT_EQ(mr, 12);
    EXPECT_EQ(mb, 2);

    plat::Wnd window;
    GKT_ViewMapper mapper;
    mapper.set_window(&window);
    query.set_mapper(&mapper);
    // The query was given no window of its own; it reaches this one through the mapper.
    EXPECT_EQ(query.get_window(), &window);
}

class EntityRedrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 100 world units cover 400 by 300 pixels, so a unit is 4 pixels across and 3 down, with
        // world y = 100 at the top.
        mapper_.set_world_origin(0, 100);
        mapper_.set_world_size(100, 100);
        mapper_.set_device_origin(0, 0);
        mapper_.set_device_size(400, 300);
    }
    // Declared before the host, whose initializer takes its address.
    plat::Wnd window_;
    FakeWindowHost host_{{640, 480}, &window_};
    GKT_ViewMapper mapper_;
};

TEST_F(EntityRedrawTest, UndefinedBoxRedrawsTheWholeClientArea) {
    CEntity e;
    plat::Rect rect{1, 2, 3, 4};
    e.get_redraw_rect(rect, &mapper_, &window_);
    // The size is the window's client area of 640 by 480, not the mapper's 400 by 300.
    EXPECT_EQ(rect, (plat::Rect{0, 0, 640, 480}));

    plat::Rect untouched{1, 2, 3, 4};
    // Without a window there is no client area to ask for, so the rectangle stays as it was.
    e.get_redraw_rect(untouched, &mapper_, nullptr);
    EXPECT_EQ(untouched, (plat::Rect{1, 2, 3, 4}));
}

TEST_F(EntityRedrawTest, DefinedBoxIsGrownBy38Pixels) {
    CEntity e;
    e.set_extents(10, 80, 30, 60);
    plat::Rect rect;
    e.get_redraw_rect(rect, &mapper_, &window_);
    const plat::Point a = mapper_.world_to_device(10, 80);
    const plat::Point b = mapper_.world_to_device(30, 60);
    // Makes sure that a is the upper left corner, since the expected rectangle below relies on it.
    ASSERT_LT(a.x, b.x);
    ASSERT_LT(a.y, b.y);
    // The corners map to (40, 60) and (120, 120), so the grown rectangle is {2, 22, 158, 158}.
    EXPECT_EQ(rect, (plat::Rect{a.x - 38, a.y - 38, b.x + 38, b.y + 38}));
}

TEST(Entity, MarkersDrawAroundTheDevicePoint) {
    // The grey background differs from the marker's black frame and white fill, so both can be
    // recognised.
    plat::Image image(40, 40, plat::rgb(200, 200, 200));
    plat::CairoDc dc(image);
    const plat::Pen red{plat::PS_SOLID, 1, plat::rgb(255, 0, 0)};
    dc.SelectObject(red);
    CEntity::draw_square_marker(dc, 10, 10, 3);
    EXPECT_EQ(dc.GetPen(), red) << "the previous pen is restored";
    EXPECT_EQ(image.pixel(7, 10), plat::rgb(0, 0, 0)) << "black frame";
    EXPECT_EQ(image.pixel(10, 10), plat::rgb(255, 255, 255)) << "white inside";
    EXPECT_EQ(image.pixel(5, 10), plat::rgb(200, 200, 200));

    // The cross is drawn with the pen selected in the device context, red here, and its arms
    // include the pixels 3 away from the centre.
    DrawCrossMarker(dc, 30, 30, 3);
    EXPECT_EQ(image.pixel(27, 30), plat::rgb(255, 0, 0));
    EXPECT_EQ(image.pixel(33, 30), plat::rgb(255, 0, 0));
    EXPECT_EQ(image.pixel(30, 27), plat::rgb(255, 0, 0));
    EXPECT_EQ(image.pixel(30, 33), plat::rgb(255, 0, 0));
    // A diagonal neighbour of the centre stays grey: the arms are one pixel wide and nothing is
    // filled between them.
    EXPECT_EQ(image.pixel(31, 31), plat::rgb(200, 200, 200));
}

}  // namespace
