/*
 * Checks how a preview control takes over a dialog's placeholder, which part of the drawing it
 * shows, and when its ruler and data tips appear. Each dialog attaches its preview in OnInitDialog
 * and then runs the test's optional init hook. open() registers a script for the dialog id and
 * calls DoModal; the script paints the control and reads the mapper or tooltip while the window is
 * open. The ruler maker is static state of the control, so the fixture sets it before each test
 * and clears it afterwards.
 */
#include "framework/cad/controls/preview_ctrl.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "framework/cad/drawing/tests/box_entity.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "plat/dialog.h"

namespace {

constexpr int IDD_PREVIEW = 9100;
constexpr int IDC_PREVIEW = 9101;

// A ruler stand-in: 30 pixels wide, 20 high.
class TestRuler : public CEntity {};

// A dialog with a placeholder the preview takes over; what it sees is
// checked while the dialog is open.
class PreviewDialog : public plat::Dialog {
public:
    explicit PreviewDialog(bool with_placeholder = true) : plat::Dialog(make(with_placeholder)) {}

    // The hook runs after attach, so it can use the preview. A failed attach does not stop the
    // dialog from opening; it is only recorded in attached for the test to check.
    bool OnInitDialog() override {
        plat::Dialog::OnInitDialog();
        attached = preview.attach(this, nullptr, IDC_PREVIEW);
        if (init) init(*this);
        return true;
    }

    GKT_PreviewCtrl preview;
    bool attached = false;
    std::function<void(PreviewDialog&)> init;

private:
    // Static because it builds the base class's argument, before any member of this object exists.
    static plat::DialogTemplate make(bool with_placeholder) {
        plat::DialogTemplate t;
        t.id = IDD_PREVIEW;
        t.caption = "Preview";
        t.size = {220, 160};
        if (with_placeholder) t.add(plat::ControlKind::static_text, IDC_PREVIEW, "", 10, 10, 150, 120);
        t.add(plat::ControlKind::push_button, plat::IDOK, "OK", 165, 140, 50, 14);
        return t;
    }
};

struct Extent {
    double left, bottom, right, top;
};

Extent visible(const GKT_PreviewCtrl& preview) {
    Extent e{};
    const_cast<GKT_PreviewCtrl&>(preview).get_mapper().get_visible_extent(e.left, e.bottom, e.right, e.top);
    return e;
}

class PreviewCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        GKT_PreviewCtrl::set_ruler_maker({[] { return std::make_unique<TestRuler>(); },
                                          [](const CEntity&, const plat::Wnd&) { return plat::Size{30, 20}; }});
    }
    void TearDown() override { GKT_PreviewCtrl::set_ruler_maker({}); }

    // Opens the dialog and runs the script on it while it is open.
    void open(PreviewDialog& dialog, std::function<void(plat::fake::DialogDriver&)> script) {
        runner.expect(IDD_PREVIEW, std::move(script));
        dialog.DoModal();
        // Nothing pending means the dialog really opened and took the script; otherwise the checks
        // inside it would be skipped unnoticed. A failing ASSERT here leaves open() only, not the
        // calling test.
        ASSERT_EQ(runner.pending_scripts(), 0u);
    }

    plat::fake::ScriptedDialogRunner runner;
};

TEST_F(PreviewCtrlTest, AnEmptyPreviewShowsTheDefaultSquareZoomedOutTwice) {
    PreviewDialog dialog;
    Extent seen{};
    open(dialog, [&](plat::fake::DialogDriver& d) {
        d.paint(IDC_PREVIEW);
        seen = visible(dialog.preview);
    });
    ASSERT_TRUE(dialog.attached);
    EXPECT_NEAR((seen.left + seen.right) / 2, 10.0, 1e-9);
    EXPECT_NEAR((seen.bottom + seen.top) / 2, 10.0, 1e-9);
    // Zoom All's border, then 10/9 once more: the square fills less than 81 % of the tighter side.
    const double shown = std::min(seen.right - seen.left, seen.top - seen.bottom);
    // 20 * 100 / 81 is about 24.69, and the 1 % of slack puts the bound at about 24.44 world
    // units.
    EXPECT_GT(shown, 20.0 * (10.0 / 9.0) * (10.0 / 9.0) * 0.99);
}

TEST_F(PreviewCtrlTest, AViewRectWithAnUndefinedCoordinateFitsTheEntities) {
    struct Case {
        const char* name;
        double x2;
        double centre_x;
    };
    // The whole rectangle 0..100 is centred at 50. With DBL_MAX as one coordinate the other three
    // do not count either, and the box 0..10 gives the centre 5.
    const Case cases[] = {{"whole rect", 100.0, 50.0}, {"one undefined", DBL_MAX, 5.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewDialog dialog;
        dialog.init = [&](PreviewDialog& dlg) {
            dlg.preview.get_entity_manager().add_entity(new BoxEntity(0, 0, 10, 10), false);
            dlg.preview.set_view_rect(0, 0, c.x2, 100);
        };
        Extent seen{};
        open(dialog, [&](plat::fake::DialogDriver& d) {
            d.paint(IDC_PREVIEW);
            seen = visible(dialog.preview);
        });
        EXPECT_NEAR((seen.left + seen.right) / 2, c.centre_x, 1e-6);
    }
}

TEST_F(PreviewCtrlTest, TheRulerIsAddedOnceAndTheDrawingMakesRoomForIt) {
    // Where the shown rectangle's lower left corner lands, with and without the ruler.
    plat::Point corner[2];
    // Both passes show the same rectangle and differ only in the ruler, so a shift of the corner
    // comes from the ruler.
    for (int with_ruler = 0; with_ruler < 2; ++with_ruler) {
        PreviewDialog dialog;
        open(dialog, [&](plat::fake::DialogDriver& d) {
            if (with_ruler) {
                EXPECT_TRUE(dialog.preview.add_scale_ruler());
                CEntity* ruler = dialog.preview.get_ruler();
                // Adding again succeeds but keeps the first ruler: the same pointer, and still one
                // entity.
                EXPECT_TRUE(dialog.preview.add_scale_ruler());
                EXPECT_EQ(dialog.preview.get_ruler(), ruler);
                EXPECT_EQ(dialog.preview.get_entity_manager().get_entity_count(), 1);
            }
            dialog.preview.set_view_rect(0, 0, 100, 100);
            d.paint(IDC_PREVIEW);
            corner[with_ruler] = dialog.preview.get_mapper().world_to_device(0, 0);
        });
    }
    EXPECT_GT(corner[1].x, corner[0].x);  // clear of the vertical ruler on the left
    // Device y grows downwards, so a smaller y is higher up.
    EXPECT_LT(corner[1].y, corner[0].y);  // and of the horizontal one at the bottom
}

TEST_F(PreviewCtrlTest, DataTipsShowOnlyWhenTheModeIsOn) {
    PreviewDialog dialog;
    dialog.init = [](PreviewDialog& dlg) {
        auto* box = new BoxEntity(0, 0, 20, 20);
        box->tip = "Sample material";
        dlg.preview.get_entity_manager().add_entity(box, false);
    };
    open(dialog, [&](plat::fake::DialogDriver& d) {
        d.paint(IDC_PREVIEW);
        // The box is the one entity in the drawing, so the centre of the control lies over it.
        const plat::Point centre = d.centre_of(IDC_PREVIEW);
        d.move_to(centre);
        EXPECT_FALSE(dialog.preview.get_tooltip().is_active());  // the manager's default mode is off
        dialog.preview.get_entity_manager().set_data_tip_mode(kDataTipMax, false);
        d.move_to({centre.x + 1, centre.y});
        EXPECT_TRUE(dialog.preview.get_tooltip().is_active());
        ASSERT_EQ(dialog.preview.get_tooltip().tools().size(), 1u);
        EXPECT_EQ(dialog.preview.get_tooltip().tools()[0].text, "Sample material");
        EXPECT_EQ(dialog.preview.get_tooltip().GetTipBkColor(), plat::GetSysColor(plat::COLOR_INFOBK));
    });
}

TEST_F(PreviewCtrlTest, AttachFailsWithoutTheDialogOrItsControl) {
    GKT_PreviewCtrl loose;
    EXPECT_FALSE(loose.attach(nullptr, nullptr, IDC_PREVIEW));
    PreviewDialog dialog(false);
    open(dialog, [](plat::fake::DialogDriver&) {});
    EXPECT_FALSE(dialog.attached);
}

}  // namespace
