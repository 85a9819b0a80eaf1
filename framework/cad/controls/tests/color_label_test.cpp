#include "framework/cad/controls/color_label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/dialog.h"
#include "plat/frame_host.h"
#include "platform/testing/fake_frame_host.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

enum : int { IDD_LABEL = 4410, IDC_LABEL = 20 };

class LabelDialog : public plat::Dialog {
public:
    LabelDialog() : plat::Dialog(make()) {}
    static plat::DialogTemplate make() {
        plat::DialogTemplate t;
        t.id = IDD_LABEL;
        t.caption = "Label";
        t.size = {120, 30};
        t.add(plat::ControlKind::static_text, IDC_LABEL, "From the template", 5, 5, 100, 8);
        return t;
    }
    bool OnInitDialog() override {
        label.SubclassDlgItem(IDC_LABEL, this);
        return true;
    }
    CColorLabel label;
};

TEST(ColorLabel, DrawsBoldInItsColourOnceItsTextIsSet) {
    LabelDialog dialog;
    ScriptedDialogRunner runner;
    runner.expect(IDD_LABEL, [&](DialogDriver& d) {
        plat::CtlColor colours;
        dialog.label.OnCtlColor(colours);
        // A text from the template keeps the idle colour and the plain font.
        EXPECT_EQ(colours.text, CColorLabel::kIdleColour);
        EXPECT_FALSE(colours.bold);
        EXPECT_EQ(colours.bk_mode, plat::TRANSPARENT);
        EXPECT_TRUE(d.item(IDC_LABEL)->GetStyle() & plat::SS_NOTIFY);

        dialog.label.SetText("Enter first point");
        EXPECT_EQ(d.item(IDC_LABEL)->GetWindowText(), "Enter first point");
        dialog.label.OnCtlColor(colours);
        EXPECT_EQ(colours.text, CColorLabel::kDefaultTextColour);
        EXPECT_TRUE(colours.bold);
        dialog.label.SetBold(false);
        dialog.label.SetUnderline(true);
        dialog.label.OnCtlColor(colours);
        EXPECT_FALSE(colours.bold);
        EXPECT_TRUE(colours.underline);

        // The tooltip is made silent and wide, and speaks once activated.
        EXPECT_FALSE(dialog.label.tooltip().is_active());
        EXPECT_EQ(dialog.label.tooltip().GetMaxTipWidth(), CColorLabel::kMaxTipWidth);
        dialog.label.SetTooltip("The whole prompt", true);
        EXPECT_TRUE(dialog.label.tooltip().is_active());
        ASSERT_EQ(dialog.label.tooltip().tools().size(), 1u);
        EXPECT_EQ(dialog.label.tooltip().tools()[0].text, "The whole prompt");
    });
    dialog.DoModal();
    EXPECT_EQ(runner.pending_scripts(), 0u) << "the dialog never showed";
}

TEST(ColorLabel, OnADialogBarItSetsTheStaticsTextAndStyle) {
    const std::vector<plat::BarControl> controls = {{7, plat::BarControl::Kind::static_text, "", 200}};
    FakeDialogBar bar(1, controls, {0, 0, 400, 24});
    CColorLabel label;
    label.SetTextColor(plat::rgb(0, 0, 0));
    label.AttachToBar(&bar, 7);
    ASSERT_TRUE(bar.control(7)->style.has_value());
    EXPECT_EQ(*bar.control(7)->style, (plat::BarTextStyle{CColorLabel::kIdleColour, false, false}));
    label.SetText("Pick a point");
    EXPECT_EQ(bar.get_control_text(7), "Pick a point");
    EXPECT_EQ(*bar.control(7)->style, (plat::BarTextStyle{plat::rgb(0, 0, 0), true, false}));
}

}  // namespace
