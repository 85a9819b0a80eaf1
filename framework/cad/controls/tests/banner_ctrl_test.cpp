#include "framework/cad/controls/banner_ctrl.h"

#include <gtest/gtest.h>

#include <string>

#include "plat/resources.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

enum : int { IDD_WIZARD = 4420, IDC_PLACEHOLDER = 11, IDB_LOGO = 7100 };

class WizardPage : public plat::Dialog {
public:
    WizardPage(const plat::ResourceChain* resources, unsigned bitmap, bool full_width)
        : plat::Dialog(make()), banner(resources), bitmap_(bitmap), full_width_(full_width) {}

    bool OnInitDialog() override {
        placed = banner.ReplacePlaceholder(this, IDC_PLACEHOLDER, full_width_);
        loaded = banner.SetContent(bitmap_, "Select Image File", "Choose the picture to trace the model from");
        return plat::Dialog::OnInitDialog();
    }

    CBannerCtrl banner;
    bool placed = false;
    bool loaded = false;

private:
    static plat::DialogTemplate make() {
        plat::DialogTemplate t;
        t.id = IDD_WIZARD;
        t.size = {240, 120};
        t.add(plat::ControlKind::static_text, IDC_PLACEHOLDER, "placeholder", 20, 0, 200, 30);
        return t;
    }
    unsigned bitmap_;
    bool full_width_;
};

// The leftmost column with a dark pixel above the etched edge; -1 for none.
int first_dark_column(const plat::Image& image) {
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y + 3 < image.height(); ++y) {
            const plat::Colour c = image.pixel(x, y);
            if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 300) return x;
        }
    return -1;
}

TEST(BannerCtrl, TextStartsAfterTheBitmapOrTheMargin) {
    plat::ResourceTable table;
    table.add_bitmap(IDB_LOGO, plat::Image(40, 20, plat::rgb(0, 0, 160)));
    plat::ResourceChain resources;
    resources.append(&table);
    struct Case {
        const char* what;
        unsigned bitmap;
        bool full_width;
        bool loaded;
        int text_left;
    };
    const Case cases[] = {
        {"no bitmap", 0, false, true, 8},
        {"a missing bitmap draws text only", 7199, false, false, 8},
        {"a bitmap", IDB_LOGO, false, true, 40 + 8},
        {"across the dialog", 0, true, true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogRunner runner;
        WizardPage page(&resources, c.bitmap, c.full_width);
        plat::Image shown;
        plat::Rect placed_at;
        runner.expect(IDD_WIZARD, [&](DialogDriver& d) {
            shown = d.paint(IDC_PLACEHOLDER);
            placed_at = d.item(IDC_PLACEHOLDER)->rect();
            d.close();
        });
        page.DoModal();
        EXPECT_TRUE(page.placed);
        EXPECT_EQ(page.loaded, c.loaded);
        EXPECT_EQ(page.banner.bitmap_id(), c.loaded ? c.bitmap : 0u);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(placed_at.left, c.full_width ? 0 : page.dialog_to_pixels({20, 0, 220, 30}).left);
        if (c.full_width) EXPECT_EQ(placed_at.width(), page.client_size().cx);
        EXPECT_EQ(page.banner.text_rect({0, 0, shown.width(), shown.height()}).left, c.text_left);
        // The title's first ink lies just inside the text's start; a
        // bitmap shows left of it.
        const plat::Image text_part = [&] {
            plat::Image part(shown.width() - c.text_left, shown.height() - 3);
            part.blit(0, 0, shown, {c.text_left, 0, shown.width(), shown.height() - 3});
            return part;
        }();
        const int ink = first_dark_column(text_part);
        EXPECT_GE(ink, 0);
        EXPECT_LT(ink, 3);
        EXPECT_EQ(plat::fake::count_colour(shown, plat::rgb(0, 0, 160), shown.bounds()) > 0, c.bitmap == IDB_LOGO && c.loaded);
        EXPECT_EQ(shown.pixel(shown.width() / 2, 1), plat::rgb(255, 255, 255));
        EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() - 2), plat::GetSysColor(plat::COLOR_BTNSHADOW));
        EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() - 1), plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT));
    }
}

TEST(BannerCtrl, AMissingPlaceholderMakesNoBanner) {
    ScriptedDialogRunner runner;
    plat::Dialog dialog([] {
        plat::DialogTemplate t;
        t.id = IDD_WIZARD + 1;
        t.size = {100, 50};
        return t;
    }());
    CBannerCtrl banner;
    bool placed = true;
    runner.expect(IDD_WIZARD + 1, [&](DialogDriver& d) {
        placed = banner.ReplacePlaceholder(&d.dialog(), IDC_PLACEHOLDER, false);
        d.close();
    });
    dialog.DoModal();
    EXPECT_FALSE(placed);
    EXPECT_FALSE(banner.ReplacePlaceholder(nullptr, IDC_PLACEHOLDER, true));
}

}  // namespace
