/*
 * Checks how a manager paints its entities and overlays, directly, through an offscreen buffer and
 * onto the clipboard. Test entities write their label and current layer into a recording dc, and
 * the tests turn those calls into a short sequence to compare. Where the picture itself matters, a
 * real image is painted and single pixels are read. The fixture fixes the scale at 8 pixels per
 * unit, from which the expected coordinates follow. The clipboard tests extend that fixture and
 * put a recording clipboard in place of the system one while they run.
 */
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/drawing/offscreen_buffer.h"
#include "framework/entities/view_mapper.h"
#include "plat/clipboard.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/system_clipboard.h"
#include "plat/window.h"
#include "platform/testing/fake_window_host.h"
#include "platform/testing/recording_clipboard.h"
#include "platform/testing/recording_dc.h"

namespace {

// The colour must differ from the other pens used here, because the recorded pen colour is how the
// grid is recognised.
constexpr plat::Colour kGridColour = plat::rgb(1, 2, 3);
constexpr plat::Colour kFill = plat::rgb(255, 0, 0);

// Writes its name and the draw layer it is drawn in, and a line or a filled
// box where it lies; an optional extra pass puts it into the draw-order table.
class MarkEntity : public CEntity {
public:
    MarkEntity(std::string label, int order, int extents_class = kExtentsNone, int extra_pass = 0)
        : label_(std::move(label)), extra_pass_(extra_pass) {
        set_draw_order(order);
        set_extents_class(extents_class);
    }

    void set_box(double left, double top, double right, double bottom) {
        set_extents(left, top, right, bottom);
        box_ = {left, top, right, bottom};
    }
    // In device pixels, unlike set_box, which takes world units.
    void set_redraw_rect(plat::Rect rect) { redraw_ = rect; }
    void set_filled(bool filled) { filled_ = filled; }
    void set_mesh(std::vector<DPoint> points, std::vector<std::uint8_t> segments, std::vector<std::uint8_t> selected) {
        mesh_points_ = std::move(points);
        mesh_segments_ = std::move(segments);
        mesh_selected_ = std::move(selected);
    }

    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override {
        // The layer comes from the mapper and not from the entity, so an extra pass shows up with
        // its own order, such as A@25 for an entity of order 10.
        dc.TextOut(0, 0, label_ + "@" + std::to_string(mapper->get_draw_layer()));
        const plat::Point a = mapper->world_to_device(box_[0], box_[1]);
        const plat::Point b = mapper->world_to_device(box_[2], box_[3]);
        if (filled_) {
            dc.FillSolidRect({a.x, a.y, b.x, b.y}, kFill);
        } else {
            dc.MoveTo(a);
            dc.LineTo(b);
        }
    }
    // An extra pass of 0 means there is none, so an extra pass at order 0 cannot be expressed.
    int get_draw_pass_count() const override { return extra_pass_ ? 2 : 1; }
    int get_pass_draw_order(int pass) const override { return pass == 0 ? get_draw_order() : extra_pass_; }
    void get_redraw_rect(plat::Rect& rect, GKT_ViewMapper*, plat::Wnd*) const override { rect = redraw_; }
    bool get_mesh_geometry(CMeshGeometry& geometry) const override {
        // Without mesh points the geometry is left untouched and the entity reports that it has
        // none.
        if (mesh_points_.empty()) return false;
        for (const DPoint& p : mesh_points_) geometry.points.append(p);
        geometry.segment_flags = mesh_segments_;
        geometry.selected = mesh_selected_;
        return true;
    }

private:
    std::string label_;
    int extra_pass_;
    // World y points up, so top is the larger value. At the fixture's scale this default runs from
    // pixel (8, 8) to (16, 16), inside the view.
    std::array<double, 4> box_{1.0, 74.0, 2.0, 73.0};
    plat::Rect redraw_;
    bool filled_ = false;
    std::vector<DPoint> mesh_points_;
    std::vector<std::uint8_t> mesh_segments_;
    std::vector<std::uint8_t> mesh_selected_;
};

// What a person would read off the drawing: entities by label and layer, and
// the overlays by their pens.
std::vector<std::string> sequence(const RecordingDc& dc) {
    std::vector<std::string> out;
    for (const RecordingDc::Call& c : dc.calls()) {
        if (c.name == "TextOut") out.push_back(c.text);
        if (c.name == "SelectPen" && c.colour == kGridColour) out.push_back("grid");
        if (c.name == "SelectPen" && !c.args.empty() && c.args[0] == plat::PS_DOT) out.push_back("lines");
        if (c.name == "Ellipse") out.push_back("marker");
    }
    return out;
}

class EntityManagerDrawTest : public ::testing::Test {
protected:
    // The host is given the window's address, so the window must be declared before it and is
    // destroyed after it.
    EntityManagerDrawTest() : host({800, 600}, &window) {
        mapper.set_window(&window);
        mapper.set_device_origin(0, 0);
        mapper.set_device_size(800, 600);
        // 8 pixels per unit; world y up from 0 at the bottom to 75 at the top.
        mapper.set_visible_window(0.0, 0.0, 100.0, 75.0);
        mapper.set_vertex_label_flag(false);
        manager.set_sort_on_add(true);
        manager.set_grid_colour(kGridColour);
        manager.set_grid_spacing(10.0, 10.0);
        // The grid starts hidden so that it appears just in the tests that ask for it.
        manager.set_grid(kGridHidden, false);
    }

    MarkEntity* add(std::string label, int order, int extents_class = kExtentsNone, int extra_pass = 0) {
        auto* e = new MarkEntity(std::move(label), order, extents_class, extra_pass);
        // The tests do not delete what they add; the returned pointer is for changing the entity
        // afterwards.
        manager.add_entity(e, false);
        return e;
    }

    plat::Wnd window;
    FakeWindowHost host;
    GKT_ViewMapper mapper;
    GKT_EntityManager manager;
};

using Seq = std::vector<std::string>;

TEST_F(EntityManagerDrawTest, DrawsGridEntitiesAndAidsInDrawOrder) {
    add("C", 30);
    add("A", 10);
    add("B", 20);
    manager.set_grid(kGridShown, false);
    manager.set_grid_draw_order(15);
    manager.reference_lines().add_point(50.0, 40.0);
    manager.set_reference_lines_enabled(true);
    manager.set_reference_lines_draw_order(25);
    manager.set_grid_snap_toggle(true);
    manager.set_snap_marker({50.0, 40.0}, &window, 8);

    RecordingDc dc({800, 600});
    manager.draw_pass(dc, &mapper, kPassScreen);
    // Marker order -1: where the reference lines come. The pass makes their
    // construction lines and draws none (the view shows those by the pointer).
    EXPECT_EQ(sequence(dc), (Seq{"A@10", "grid", "B@20", "marker", "C@30"}));
    EXPECT_EQ(manager.reference_lines().construction_lines().size(), 2u);
    // The pass must not leave its dc behind in the mapper, since the dc may be gone before the
    // mapper is used again.
    EXPECT_EQ(mapper.get_dc(), nullptr);

    // An order of its own takes the marker away from the reference lines at 25 and puts it before
    // A at 10.
    manager.set_snap_marker_draw_order(5);
    dc.clear();
    manager.draw_pass(dc, &mapper, kPassScreen);
    EXPECT_EQ(sequence(dc), (Seq{"marker", "A@10", "grid", "B@20", "C@30"}));
}

TEST_F(EntityManagerDrawTest, OverlaysAboveEveryEntityComeAfterTheWalk) {
    manager.set_grid(kGridShown, false);
    manager.set_grid_snap_toggle(true);
    manager.set_snap_marker({50.0, 40.0}, &window, 8);

    RecordingDc empty({800, 600});
    manager.draw_pass(empty, &mapper, kPassScreen);
    EXPECT_EQ(sequence(empty), (Seq{"grid"})) << "reference lines disabled: no marker at order -1";

    // Enabling the reference lines gives the marker of order -1 a place to be drawn. Their order
    // and the grid's are left at the defaults, which lie above A at 10.
    add("A", 10);
    manager.reference_lines().add_point(50.0, 40.0);
    manager.set_reference_lines_enabled(true);
    RecordingDc dc({800, 600});
    manager.draw_pass(dc, &mapper, kPassScreen);
    EXPECT_EQ(sequence(dc), (Seq{"A@10", "grid", "marker"}));

    manager.set_grid_snap_toggle(false);
    dc.clear();
    manager.draw_pass(dc, &mapper, kPassScreen);
    EXPECT_EQ(sequence(dc), (Seq{"A@10", "grid"}));
}

TEST_F(EntityManagerDrawTest, SkipsInactiveAndHiddenEntities) {
    add("A", 10)->hide();
    add("B", 20)->deactivate();
    add("C", 30);
    RecordingDc dc({800, 600});
    manager.draw_pass(dc, &mapper, kPassScreen);
    EXPECT_EQ(sequence(dc), (Seq{"C@30"}));
}

TEST_F(EntityManagerDrawTest, DrawsExtraPassesBetweenEntitiesOnceEach) {
    // A is drawn at its own order 10 and again at 25, which falls between B and D at 20 and C at
    // 30.
    add("A", 10, kExtentsNone, 25);
    add("B", 20);
    add("C", 30);
    add("D", 20, kExtentsNone, 20);  // a pass at the order of an entity comes before it
    RecordingDc dc({800, 600});
    manager.draw_pass(dc, &mapper, kPassScreen);
    EXPECT_EQ(sequence(dc), (Seq{"A@10", "D@20", "B@20", "D@20", "A@25", "C@30"}));

    // A culled entity between them draws no pass twice.
    GKT_EntityManager culled;
    culled.set_sort_on_add(true);
    culled.add_entity(new MarkEntity("A", 10, kExtentsNone, 15), false);
    auto* out = new MarkEntity("X", 18, kExtentsXY);
    // World y 600 maps to (75 - 600) * 8 = -4200 pixels, far above the view, so X is culled.
    out->set_box(500.0, 600.0, 510.0, 590.0);
    culled.add_entity(out, false);
    culled.add_entity(new MarkEntity("C", 20), false);
    // The pass at 50 lies above the last entity, so it has to be drawn once the walk over the
    // entities has ended.
    culled.add_entity(new MarkEntity("E", 40, kExtentsNone, 50), false);
    dc.clear();
    culled.draw_pass(dc, &mapper, kPassScreen);
    EXPECT_EQ(sequence(dc), (Seq{"A@10", "A@15", "C@20", "E@40", "E@50"}));
}

TEST_F(EntityManagerDrawTest, CullsByExtentsClass) {
    struct Case {
        const char* name;
        int extents_class;
        bool inside;
        bool drawn_on_screen;
    };
    // Class 54 is judged by its redraw rectangle in pixels. The second box class is drawn even
    // when its box lies outside, and the unknown class is not drawn even when inside.
    const Case cases[] = {
        {"box inside", kExtentsXY, true, true},
        {"box outside", kExtentsXY, false, false},
        {"y-only outside", kExtentsYOnly, false, false},
        {"no extents outside", kExtentsNone, false, true},
        {"second box class outside", kExtentsXY2, false, true},
        {"redraw rect inside", 54, true, true},
        {"redraw rect outside", 54, false, false},
        {"unknown class", 77, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_EntityManager m;
        auto* e = new MarkEntity("E", 10, c.extents_class);
        if (c.inside) {
            e->set_box(10.0, 20.0, 12.0, 18.0);
            e->set_redraw_rect({80, 400, 100, 420});
        } else {
            e->set_box(500.0, 600.0, 510.0, 590.0);
            e->set_redraw_rect({4000, 4000, 4100, 4100});
        }
        m.add_entity(e, false);
        RecordingDc dc({800, 600});
        m.draw_pass(dc, &mapper, kPassScreen);
        // A drawn entity writes its label, so an empty sequence means that it was left out.
        EXPECT_EQ(!sequence(dc).empty(), c.drawn_on_screen);
        // The metafile pass culls nothing it knows.
        dc.clear();
        m.draw_pass(dc, &mapper, kPassAll);
        EXPECT_EQ(!sequence(dc).empty(), c.extents_class != 77);
    }
}

TEST_F(EntityManagerDrawTest, CullingWindowIsTheClipBoxGrownBy38Pixels) {
    RecordingDc dc({800, 600});
    dc.set_clip_box({100, 100, 200, 200});
    DPoint top_left, bottom_right;
    manager.visible_world_rect(dc, &mapper, top_left, bottom_right);
    // The clip box runs from 100 to 200 pixels on both axes; 38 more on each side gives 62 to 238.
    // In world units x runs from 7.75 to 29.75 and y from 67.25 down to 45.25.
    EXPECT_DOUBLE_EQ(top_left.x, 62.0 / 8.0);
    EXPECT_DOUBLE_EQ(top_left.y, 75.0 - 62.0 / 8.0);
    EXPECT_DOUBLE_EQ(bottom_right.x, 238.0 / 8.0);
    EXPECT_DOUBLE_EQ(bottom_right.y, 75.0 - 238.0 / 8.0);
    EXPECT_TRUE(BoxesOverlap(10.0, 0.0, 0.0, 10.0, {10.0, 20.0}, {20.0, 10.0})) << "touching counts";
    // The boxes above meet in the single point (10, 10). Ending the first at 9.99 leaves a gap of
    // 0.01 in y.
    EXPECT_FALSE(BoxesOverlap(10.0, 0.0, 0.0, 9.99, {10.0, 20.0}, {20.0, 10.0}));
}

TEST_F(EntityManagerDrawTest, LabelsVisibleVerticesWithSelectedOnTop) {
    MarkEntity* e = add("E", 10);
    e->set_show_vertex_numbers(true);
    // Vertex 3 lies between two hidden segments.
    e->set_mesh({{10.0, 10.0}, {20.0, 10.0}, {30.0, 10.0}}, {1, 1, 0}, {0, 1, 0});
    mapper.set_show_vertex_labels(true);

    RecordingDc dc({800, 600});
    manager.draw_vertex_labels(dc, &mapper);
    // The selected vertex 2 is labelled with its coordinates, and once more at the end so that no
    // other label covers it. Vertex 1 has just its number, and vertex 3 has no label.
    EXPECT_EQ(dc.texts(), (Seq{"1", "2, (20.000, 10.000)", "2, (20.000, 10.000)"}));
    // The leader runs from the text's corner to the vertex at (80, 520).
    const std::size_t text = dc.index_of("TextOut");
    ASSERT_LT(text + 2, dc.calls().size());
    // Vertex 1 at world (10, 10) is pixel (80, 520). The text starts 5 pixels to the right, and
    // its lower edge is 5 above the vertex; with a height of 14 its top is at 501.
    EXPECT_EQ(dc.calls()[text].args, (std::vector<int>{85, 520 - 5 - 14}));
    EXPECT_EQ(dc.calls()[text + 1].args, (std::vector<int>{85, 515}));
    EXPECT_EQ(dc.calls()[text + 2].args, (std::vector<int>{80, 520}));

    // Below three points nothing is labelled.
    mapper.set_symbol_scale(0.3);
    dc.clear();
    manager.draw_vertex_labels(dc, &mapper);
    EXPECT_TRUE(dc.texts().empty());
}

TEST_F(EntityManagerDrawTest, PaintsThroughTheBufferAndTracksItsState) {
    GKT_OffscreenBuffer shared;
    manager.use_offscreen_buffer(&shared);
    MarkEntity* e = add("E", 10, kExtentsXY);
    e->set_box(10.0, 20.0, 20.0, 10.0);
    e->set_filled(true);
    EXPECT_TRUE(manager.cache_not_ready());

    // Blue appears nowhere in the drawing, so a pixel that the paint missed would show.
    plat::Image screen(800, 600, plat::rgb(0, 0, 255));
    {
        plat::CairoDc dc(screen);
        manager.draw_all(dc, &mapper);
    }
    EXPECT_EQ(shared.get_state(), kBufferValid);
    EXPECT_FALSE(manager.cache_not_ready());
    // The box from (10, 20) to (20, 10) covers pixels 80 to 160 across and 440 to 520 down, so
    // (120, 500) lies inside it.
    EXPECT_EQ(screen.pixel(120, 500), kFill);
    EXPECT_EQ(screen.pixel(5, 5), plat::rgb(255, 255, 255)) << "background filled";

    // Through the buffer the target only receives the copy of its clip box.
    RecordingDc target({800, 600});
    target.set_clip_box({0, 0, 400, 300});
    // The buffer is already valid for this size, so this paint needs no more than the copy. Text
    // in the target would mean that entities had been drawn past the buffer.
    manager.draw_all(target, &mapper);
    ASSERT_EQ(target.find("BitBlt").size(), 1u);
    EXPECT_EQ(target.calls()[target.find("BitBlt")[0]].args, (std::vector<int>{0, 0, 400, 300, 0, 0, 800, 600}));
    EXPECT_TRUE(target.texts().empty());

    // A new screen resolution makes the buffer anew at that size.
    RecordingDc larger({1024, 768});
    manager.draw_all(larger, &mapper);
    EXPECT_EQ(shared.get_size(), (plat::Size{1024, 768}));
    EXPECT_EQ(shared.get_state(), kBufferValid);

    // Direct drawing fills and draws into the target itself.
    manager.set_draw_cache_mode(kBufferDirect);
    EXPECT_TRUE(manager.cache_not_ready());
    RecordingDc direct({1024, 768});
    manager.draw_all(direct, &mapper);
    EXPECT_TRUE(direct.find("BitBlt").empty());
    ASSERT_FALSE(direct.find("FillRect").empty());
    EXPECT_EQ(direct.calls()[direct.find("FillRect")[0]].colour, plat::rgb(255, 255, 255));
    EXPECT_EQ(direct.texts(), (Seq{"E@10"}));

    // Marking the buffer stale gives up its dc and also ends direct mode: the next paint builds
    // the buffer again.
    manager.set_draw_cache_mode(kBufferStale);
    EXPECT_EQ(shared.get_state(), kBufferStale);
    EXPECT_FALSE(shared.has_dc());
    manager.draw_all(direct, &mapper);
    EXPECT_EQ(shared.get_state(), kBufferValid);
}

// A buffer made again at its size takes its old image, picture and all:
// every paint, of the whole view or a part, shows only the model as it is.
TEST_F(EntityManagerDrawTest, BufferMadeAgainShowsNoOldPicture) {
    GKT_OffscreenBuffer shared;
    manager.use_offscreen_buffer(&shared);
    MarkEntity* e = add("E", 10, kExtentsXY);
    e->set_filled(true);
    e->set_box(10.0, 20.0, 20.0, 10.0);
    plat::Image first(800, 600);
    {
        plat::CairoDc dc(first);
        manager.draw_all(dc, &mapper);
    }
    ASSERT_EQ(first.pixel(120, 500), kFill);
    // Kept just for comparing addresses. Finding the same surface after the rebuild shows that the
    // image was reused, which is when leftover pixels could show through.
    const void* surface = shared.get_image().native_surface();

    // The model changes: the buffer goes stale and is made at the same size.
    e->set_box(30.0, 40.0, 40.0, 30.0);
    // Changing the box alone does not tell the buffer, so the test marks it stale after the
    // change.
    manager.set_draw_cache_mode(kBufferStale);
    EXPECT_TRUE(shared.get_image().empty());
    // The second clip contains both the old place at (120, 500) and the new one at (280, 320), but
    // not (700, 50). That last pixel must therefore keep the blue of the screen.
    for (const plat::Rect& clip : {plat::Rect{0, 0, 800, 600}, plat::Rect{100, 300, 500, 550}}) {
        SCOPED_TRACE(clip.right);
        manager.set_draw_cache_mode(kBufferStale);
        plat::Image screen(800, 600, plat::rgb(0, 0, 255));
        {
            plat::CairoDc dc(screen);
            dc.IntersectClipRect(clip);
            manager.draw_all(dc, &mapper);
        }
        EXPECT_EQ(shared.get_image().native_surface(), surface) << "the image is taken again";
        EXPECT_EQ(screen.pixel(120, 500), plat::rgb(255, 255, 255)) << "the old place is background";
        EXPECT_EQ(screen.pixel(280, 320), kFill);
        EXPECT_EQ(screen.pixel(700, 50), clip.top == 0 ? plat::rgb(255, 255, 255) : plat::rgb(0, 0, 255))
            << "only the clip is copied";
    }
}

TEST_F(EntityManagerDrawTest, SharedBufferActsForEveryManager) {
    GKT_OffscreenBuffer shared;
    GKT_EntityManager other;
    manager.use_offscreen_buffer(&shared);
    other.use_offscreen_buffer(&shared);
    RecordingDc dc({800, 600});
    manager.draw_all(dc, &mapper);
    // Readiness is a state of the shared buffer, so this manager counts as ready without having
    // painted. In the same way, a release through it takes the cache from the other.
    EXPECT_FALSE(other.cache_not_ready());
    other.release_draw_cache();
    EXPECT_TRUE(manager.cache_not_ready());

    // A manager without a shared buffer (a preview) keeps its own.
    GKT_EntityManager preview;
    preview.draw_all(dc, &mapper);
    EXPECT_FALSE(preview.cache_not_ready());
    // The preview's paint made its own buffer valid and left the shared one as the release had
    // left it.
    EXPECT_EQ(shared.get_state(), kBufferStale);
}

TEST_F(EntityManagerDrawTest, FailedBufferCreationDrawsDirectly) {
    add("E", 10);
    RecordingDc dc({0, 0});  // a device without a size
    // Gives the direct drawing an area to fill, although the device reports a size of zero and no
    // buffer can be made from it.
    dc.set_clip_box({0, 0, 800, 600});
    manager.draw_all(dc, &mapper);
    EXPECT_TRUE(manager.cache_not_ready());
    EXPECT_EQ(dc.texts(), (Seq{"E@10"}));
    EXPECT_FALSE(dc.find("FillRect").empty());
}

TEST_F(EntityManagerDrawTest, PrintingAndUnreadyMappersSkipTheBuffer) {
    add("E", 10);
    RecordingDc printer({800, 600});
    printer.set_printing(true);
    manager.draw_all(printer, &mapper);
    EXPECT_EQ(printer.texts(), (Seq{"E@10"}));
    // On a printer the entities are drawn without a background fill, and the buffer stays unbuilt.
    EXPECT_TRUE(printer.find("FillRect").empty());
    EXPECT_TRUE(manager.cache_not_ready());

    // This mapper has been given no window, size or visible range, so draw_all must return before
    // it touches the dc.
    GKT_ViewMapper unready;
    RecordingDc dc({800, 600});
    manager.draw_all(dc, &unready);
    EXPECT_TRUE(dc.calls().empty());
}

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v = 0;
    // Copying the bytes avoids an unaligned read. EMF fields are little-endian and the value is
    // taken in host order, so the two must agree. The caller must make sure that four bytes follow
    // the offset.
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

class ClipboardCopyTest : public EntityManagerDrawTest {
protected:
    ClipboardCopyTest() { previous = plat::set_system_clipboard(&clipboard); }
    // Runs before the members are destroyed, so the system pointer never refers to a dead
    // clipboard. It also restores the clipboard after a test that has set it to null.
    ~ClipboardCopyTest() override { plat::set_system_clipboard(previous); }

    plat::RecordingClipboard clipboard;
    plat::Clipboard* previous = nullptr;
};

TEST_F(ClipboardCopyTest, MetafileHoldsEveryEntityAndNoGrid) {
    add("A", 10, kExtentsXY)->set_box(10.0, 20.0, 20.0, 10.0);
    add("B", 20, kExtentsXY)->set_box(500.0, 600.0, 510.0, 590.0);  // outside the view
    manager.set_grid(kGridShown, false);
    manager.set_clipboard_mode(kClipboardMetafile, 3);
    // The factor applies to bitmaps; for a metafile the 3 passed above is replaced by 1.
    EXPECT_EQ(manager.get_bitmap_factor(), 1);

    ASSERT_TRUE(manager.copy_to_clipboard(&window, &mapper));
    // The copy leaves out the grid and switches the mapper to metafile output, but both settings
    // must be back as they were afterwards.
    EXPECT_EQ(manager.grid_code(), kGridShown);
    EXPECT_FALSE(mapper.is_metafile_output());
    const plat::RecordingClipboard::Item* item = clipboard.content();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->format, plat::kClipboardEmf);
    const std::vector<std::uint8_t>& emf = item->bytes;

    // Header: EMR_HEADER, " EMF" signature, total size and record count.
    ASSERT_GE(emf.size(), 88u);
    EXPECT_EQ(u32(emf, 0), 1u);
    EXPECT_EQ(u32(emf, 40), 0x464D4520u);
    EXPECT_EQ(u32(emf, 48), emf.size());
    // The record chain ends with EMR_EOF exactly at the end.
    std::size_t at = 0, records = 0, line_tos = 0, text_outs = 0;
    std::uint32_t last = 0;
    // Each record starts with its type and its size in bytes, and the size leads to the next
    // record. The checks on size come before the step: a size of zero would keep the loop on the
    // same record forever.
    while (at + 8 <= emf.size()) {
        const std::uint32_t type = u32(emf, at), size = u32(emf, at + 4);
        ASSERT_GE(size, 8u);
        ASSERT_EQ(size % 4, 0u);
        ASSERT_LE(at + size, emf.size());
        if (type == 54) ++line_tos;                 // EMR_LINETO
        if (type == 84 || type == 83) ++text_outs;  // EMR_EXTTEXTOUTW / A
        last = type;
        at += size;
        ++records;
    }
    EXPECT_EQ(at, emf.size());
    EXPECT_EQ(last, 14u);
    EXPECT_EQ(u32(emf, 52), records);
    // Each test entity draws one line and one text, so two of each also prove that B, outside the
    // view, was not culled.
    EXPECT_EQ(line_tos, 2u) << "both lines, and no grid line";
    EXPECT_EQ(text_outs, 2u);

    // The description names the application and the title in UTF-16.
    const std::uint32_t desc_chars = u32(emf, 60), desc_offset = u32(emf, 64);
    ASSERT_LE(desc_offset + desc_chars * 2, emf.size());
    std::string description;
    // Takes the low byte of each UTF-16 unit, which is enough for ASCII text.
    for (std::uint32_t i = 0; i < desc_chars; ++i) description += char(emf[desc_offset + 2 * i]);
    // The explicit length keeps the embedded zeros: 6 letters, a zero, 4 letters and two closing
    // zeros make 13.
    EXPECT_EQ(description, std::string("Orvexa\0Copy\0\0", 13));
}

TEST_F(ClipboardCopyTest, BitmapIsTheViewInFullColourAtEveryFactor) {
    MarkEntity* e = add("E", 10, kExtentsXY);
    e->set_box(10.0, 20.0, 20.0, 10.0);
    e->set_filled(true);

    manager.set_clipboard_mode(kClipboardBitmap, 1);
    ASSERT_TRUE(manager.copy_to_clipboard(&window, &mapper));
    ASSERT_NE(clipboard.content(), nullptr);
    EXPECT_EQ(clipboard.content()->format, plat::kClipboardPng);
    // Refers to the image inside the clipboard's item, so it is checked before the next copy is
    // made.
    const plat::Image& one = clipboard.content()->image;
    EXPECT_EQ(one.width(), 800);
    EXPECT_EQ(one.height(), 600);
    EXPECT_EQ(one.pixel(120, 500), kFill);
    EXPECT_EQ(one.pixel(5, 5), plat::rgb(255, 255, 255));

    manager.set_clipboard_mode(kClipboardBitmap, 2);
    ASSERT_TRUE(manager.copy_to_clipboard(&window, &mapper));
    const plat::Image& two = clipboard.content()->image;
    EXPECT_EQ(two.width(), 1600);
    EXPECT_EQ(two.height(), 1200);
    // Factor 2 doubles both coordinates of the pixel (120, 500) checked above. The mapper is
    // enlarged just for the copy and must report 800 by 600 again afterwards.
    EXPECT_EQ(two.pixel(240, 1000), kFill);
    EXPECT_EQ(mapper.get_device_size(), (plat::Size{800, 600}));

    // What goes on the clipboard is a valid PNG file.
    const std::filesystem::path png = std::filesystem::path(::testing::TempDir()) / "cad_copy.png";
    ASSERT_TRUE(two.write_png(png));
    std::ifstream in(png, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const std::optional<plat::Image> back = plat::Image::read_png(png);
    ASSERT_TRUE(back.has_value());
    // PNG is lossless, so reading the file back must give exactly the same pixels.
    EXPECT_TRUE(back->same_pixels(two));
    std::filesystem::remove(png);
}

TEST_F(ClipboardCopyTest, ReportsWhatCouldNotBeCopied) {
    add("E", 10);
    manager.set_clipboard_mode(kClipboardBitmap, 1);
    clipboard.set_failing(true);
    EXPECT_FALSE(manager.copy_to_clipboard(&window, &mapper));
    manager.set_clipboard_mode(kClipboardMetafile, 1);
    EXPECT_FALSE(manager.copy_to_clipboard(&window, &mapper));
    EXPECT_EQ(clipboard.content(), nullptr);
    // Both formats were offered to the clipboard and refused there, so the failures above do not
    // come from making the picture.
    EXPECT_EQ(clipboard.attempts().size(), 2u);
    // The clipboard accepts again, so the next three failures come from the arguments: a missing
    // window or a factor of 0.
    clipboard.set_failing(false);

    EXPECT_FALSE(manager.copy_as_bitmap(nullptr, &mapper, 1));
    EXPECT_FALSE(manager.copy_as_metafile(nullptr, &mapper));
    EXPECT_FALSE(manager.copy_as_bitmap(&window, &mapper, 0));

    plat::set_system_clipboard(nullptr);
    EXPECT_FALSE(manager.copy_to_clipboard(&window, &mapper));
}

TEST_F(ClipboardCopyTest, ModeCodesAndTheDefault) {
    EXPECT_EQ(manager.get_clipboard_mode(), kClipboardBitmap);
    manager.set_clipboard_mode(kClipboardBitmap, 3);
    manager.set_clipboard_mode(68, 5);  // ignored
    EXPECT_EQ(manager.get_clipboard_mode(), kClipboardBitmap);
    // The unknown mode was ignored together with its factor 5, so the 3 set before it remains.
    EXPECT_EQ(manager.get_bitmap_factor(), 3);

    // 67 takes the process default, the metafile.
    manager.set_clipboard_mode(kClipboardDefault, 4);
    EXPECT_EQ(manager.get_bitmap_factor(), 1);
    ASSERT_TRUE(manager.copy_to_clipboard(&window, &mapper));
    EXPECT_EQ(clipboard.content()->format, plat::kClipboardEmf);
}

}  // namespace
