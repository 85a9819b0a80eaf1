#include "framework/cad/controls/transparent_bitmap_static.h"

#include <gtest/gtest.h>

#include "platform/testing/image_probe.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::Colour;
using plat::ControlKind;
using plat::Image;
using plat::rgb;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

enum : int { IDD_PICTURE = 4400, IDC_PICTURE = 10 };

class PictureDialog : public plat::Dialog {
public:
    explicit PictureDialog(const Image* bitmap)
        : plat::Dialog([] {
              plat::DialogTemplate t;
              t.id = IDD_PICTURE;
              t.size = {100, 60};
              t.add(ControlKind::static_text, IDC_PICTURE, "", 10, 10, 40, 24);
              return t;
          }()),
          bitmap_(bitmap) {}

    bool OnInitDialog() override {
        picture.SubclassDlgItem(IDC_PICTURE, this);
        if (bitmap_) picture.SetBitmap(*bitmap_);
        return plat::Dialog::OnInitDialog();
    }

    CTransparentBitmapStatic picture;

private:
    const Image* bitmap_;
};

// The control painted over the dialog's background.
Image painted(const Image* bitmap) {
    ScriptedDialogRunner runner;
    PictureDialog dialog(bitmap);
    Image shown;
    runner.expect(IDD_PICTURE, [&](DialogDriver& d) { shown = d.paint(IDC_PICTURE); });
    dialog.DoModal();
    return shown;
}

TEST(TransparentBitmapStatic, MagentaShowsTheDialogsBackground) {
    const Colour magenta = rgb(255, 0, 255), blue = rgb(0, 0, 200), face = plat::GetSysColor(plat::COLOR_BTNFACE);
    // A blue square on magenta, smaller than the control.
    Image bitmap(30, 20, magenta);
    bitmap.fill_rect({5, 5, 15, 15}, blue);
    const Image shown = painted(&bitmap);
    ASSERT_FALSE(shown.empty());
    const plat::Rect square{5, 5, 15, 15};
    EXPECT_EQ(plat::fake::count_colour(shown, blue, shown.bounds()), 100);
    EXPECT_EQ(plat::fake::extent_of(shown, blue), square);
    EXPECT_EQ(plat::fake::count_colour(shown, magenta, shown.bounds()), 0) << "no magenta reaches the screen";
    EXPECT_EQ(plat::fake::count_not_colour(shown, face, shown.bounds()), 100) << "the rest is the background";

    const Image without = painted(nullptr);
    EXPECT_EQ(plat::fake::count_not_colour(without, face, without.bounds()), 0) << "no bitmap: the default way";
}

}  // namespace
