#include "framework/cad/controls/flat_combo_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/reviewed_picture.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

enum : int { IDD_MATERIALS = 4432, IDC_MATERIALS = 31, IDC_OTHER = 32 };

// A list of four materials with their colour swatches: the third disabled,
// a separator under the second.
class MaterialsDialog : public plat::Dialog {
public:
    MaterialsDialog() : plat::Dialog(make()) {}

    bool OnInitDialog() override {
        plat::Dialog::OnInitDialog();
        box.SubclassDlgItem(IDC_MATERIALS, this);
        for (const char* name : {"Clay", "Sand", "Rock", "Fill"}) GetDlgItem(IDC_MATERIALS)->AddString(name);
        for (const plat::Colour c : kColours) AddColorSwatchImage16(images, c, images.GetImageCount() == 0, 0xFFFFFF);
        box.SetImageList(&images, true);
        box.SetItemDisabled(2, true);
        box.SetItemSeparator(1, true);
        return true;
    }
    bool OnCommand(int id, int code) override {
        if (id == IDC_MATERIALS && code == plat::CBN_SELCHANGE) ++changes;
        return plat::Dialog::OnCommand(id, code);
    }

    static constexpr plat::Colour kColours[] = {plat::rgb(200, 0, 0), plat::rgb(0, 160, 0), plat::rgb(0, 0, 200),
                                                plat::rgb(200, 200, 0)};
    CFlatComboBoxEx box;
    plat::ImageList images;
    int changes = 0;

private:
    static plat::DialogTemplate make() {
        constexpr unsigned kStyle = plat::WS_TABSTOP;
        plat::DialogTemplate t;
        t.id = IDD_MATERIALS;
        t.caption = "Materials";
        t.size = {200, 120};
        t.add(plat::ControlKind::combo_box, IDC_MATERIALS, "", 10, 10, 100, 80,
              kStyle | plat::CBS_DROPDOWNLIST | plat::CBS_OWNERDRAWFIXED | plat::CBS_HASSTRINGS);
        t.add(plat::ControlKind::edit, IDC_OTHER, "", 10, 60, 100, 12, plat::WS_TABSTOP);
        t.add(plat::ControlKind::default_push_button, plat::IDOK, "OK", 140, 100, 50, 14);
        return t;
    }
};

void run(MaterialsDialog& dialog, const ScriptedDialogRunner::Script& script) {
    ScriptedDialogRunner runner;
    runner.expect(IDD_MATERIALS, script);
    dialog.DoModal();
}

// One item drawn alone into an image of its rectangle.
plat::Image draw_item(CFlatComboBoxEx& box, int index, unsigned state) {
    const plat::Rect r{0, 0, 120, box.item_height()};
    plat::Image image(r.width(), r.height(), 0x00FF00FF);
    plat::CairoDc dc(image);
    plat::DrawItemStruct draw;
    draw.dc = &dc;
    draw.item_rect = r;
    draw.item_state = state;
    draw.item_id = index;
    box.DrawItem(draw);
    return image;
}

int columns_with(const plat::Image& image, plat::Colour colour, int from, int to) {
    return plat::fake::count_colour(image, colour, {from, 0, to, image.height()});
}

TEST(FlatComboBoxEx, ItemsStandOnTheirImagesAndMarks) {
    MaterialsDialog dialog;
    int height = 0;
    plat::Image normal, selected_in_list, disabled, separated, field;
    run(dialog, [&](DialogDriver&) {
        height = dialog.box.item_height();
        normal = draw_item(dialog.box, 0, 0);
        selected_in_list = draw_item(dialog.box, 0, plat::ODS_SELECTED);
        disabled = draw_item(dialog.box, 2, 0);
        separated = draw_item(dialog.box, 1, 0);
        field = draw_item(dialog.box, 1, plat::ODS_COMBOBOXEDIT | plat::ODS_SELECTED);
    });
    EXPECT_GE(height, 19) << "at least 16 and 3 around";
    const plat::Colour window = plat::GetSysColor(plat::COLOR_WINDOW);
    const plat::Colour red = MaterialsDialog::kColours[0];
    // The swatch from 2 pixels in; no text there, the text from 22 on.
    EXPECT_GT(columns_with(normal, red, 2, 18), 0);
    EXPECT_EQ(columns_with(normal, red, 0, 2), 0);
    EXPECT_EQ(plat::fake::count_colour(normal, window, {18, 0, 22, normal.height()}), 4 * normal.height());
    EXPECT_GT(plat::fake::count_not_colour(normal, window, {22, 0, 120, normal.height()}), 0);
    // The selected item of the list on the pale highlight inside its highlight frame.
    const plat::Colour pale = dialog.box.pale_highlight();
    EXPECT_EQ(pale, GKT_ViewMapper::BlendColours(plat::GetSysColor(plat::COLOR_HIGHLIGHT), window, 90));
    EXPECT_GT(plat::fake::count_colour(selected_in_list, pale, selected_in_list.bounds()), 0);
    EXPECT_EQ(selected_in_list.pixel(60, 0), plat::GetSysColor(plat::COLOR_HIGHLIGHT));
    // A disabled item in grey text; the separator's light line along the bottom, not in the field.
    EXPECT_GT(plat::fake::count_colour(disabled, plat::GetSysColor(plat::COLOR_GRAYTEXT), disabled.bounds()), 0);
    EXPECT_EQ(plat::fake::count_colour(normal, plat::GetSysColor(plat::COLOR_GRAYTEXT), normal.bounds()), 0);
    EXPECT_EQ(plat::fake::count_colour(separated, CFlatComboBoxEx::kSeparatorColour,
                                       {0, separated.height() - 1, 120, separated.height()}),
              120);
    EXPECT_EQ(plat::fake::count_colour(field, CFlatComboBoxEx::kSeparatorColour, field.bounds()), 0);
    EXPECT_EQ(plat::fake::count_colour(field, pale, field.bounds()), 0) << "the field is no list row";
}

// Deleting an item takes its marks along: the later ones move up.
TEST(FlatComboBoxEx, MarksMoveUpWithTheItems) {
    MaterialsDialog dialog;
    std::vector<bool> disabled, separators;
    run(dialog, [&](DialogDriver& d) {
        dialog.box.SetItemDisabled(0, true);
        dialog.box.SetItemDisabled(1, true);
        dialog.box.SetItemDisabled(2, false);
        d.item(IDC_MATERIALS)->DeleteString(0);
        for (int i = 0; i < 3; ++i) {
            disabled.push_back(dialog.box.IsItemDisabled(i));
            separators.push_back(dialog.box.IsItemSeparator(i));
        }
        d.item(IDC_MATERIALS)->ResetContent();
        disabled.push_back(dialog.box.IsItemDisabled(0));
        separators.push_back(dialog.box.IsItemSeparator(0));
    });
    EXPECT_EQ(disabled, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(separators, (std::vector<bool>{true, false, false, false}));
}

// The list drops at a click with the box's item height and takes the item
// chosen; the keys step the selection; with the guard the wheel only turns
// the box while the cursor is near it.
// The closed box and its dropped list, with the swatches, the disabled
// item, the separator and the chosen item on the pale highlight, as reviewed.
TEST(FlatComboBoxEx, BoxAndListLookAsReviewed) {
    MaterialsDialog dialog;
    plat::Image field, list;
    run(dialog, [&](DialogDriver& d) {
        d.item(IDC_MATERIALS)->SetCurSel(0);
        field = d.paint(IDC_MATERIALS);
        d.click(IDC_MATERIALS);
        ASSERT_EQ(d.host().shown_lists().size(), 1u);
        list = d.host().shown_lists()[0].picture;
    });
    ASSERT_FALSE(list.empty());
    plat::Image picture(std::max(field.width(), list.width()), field.height() + list.height(),
                        plat::rgb(255, 255, 255));
    picture.blit(0, 0, field);
    picture.blit(0, field.height(), list);
    std::optional<plat::Image> expected;
    plat::fake::read_reviewed_copy(picture, "flat_combo_box_list.png", expected);
    if (expected) EXPECT_TRUE(picture.same_pixels(*expected)) << "see the review image";
}

TEST(FlatComboBoxEx, DropsItsListStepsByKeysAndGuardsTheWheel) {
    MaterialsDialog dialog;
    int chosen = -1, after_keys = -1, guarded = -1, near = -1;
    std::size_t lists = 0;
    int list_height = 0;
    run(dialog, [&](DialogDriver& d) {
        auto& host = d.host();
        host.answer_popup_list({3, 0});
        d.click(IDC_MATERIALS);
        lists = host.shown_lists().size();
        if (lists) list_height = host.shown_lists()[0].item_height;
        chosen = d.item(IDC_MATERIALS)->GetCurSel();
        d.key(IDC_MATERIALS, plat::VK_UP);
        d.key(IDC_MATERIALS, plat::VK_UP);
        after_keys = d.item(IDC_MATERIALS)->GetCurSel();
        dialog.box.SetWheelGuard(true);
        const plat::Rect other = d.item(IDC_OTHER)->GetWindowRect();
        host.set_cursor_pos({(other.left + other.right) / 2, (other.top + other.bottom) / 2});
        dialog.box.on_wheel(plat::WheelInput{120, 0, {}, {}});
        guarded = d.item(IDC_MATERIALS)->GetCurSel();
        const plat::Rect box = d.item(IDC_MATERIALS)->GetWindowRect();
        host.set_cursor_pos({box.right + dialog.box.item_height() / 2 - 1, box.top});
        dialog.box.on_wheel(plat::WheelInput{120, 0, {}, {}});
        near = d.item(IDC_MATERIALS)->GetCurSel();
    });
    ASSERT_EQ(lists, 1u);
    EXPECT_EQ(list_height, dialog.box.item_height());
    EXPECT_EQ(chosen, 3);
    EXPECT_EQ(after_keys, 1);
    EXPECT_EQ(guarded, 1) << "the cursor over another control";
    EXPECT_EQ(near, 0) << "within half an item of the box";
    EXPECT_EQ(dialog.changes, 4);
}

}  // namespace

namespace {

// The box's field shows the selection's item as the list draws it, beside
// the drop button; a font of the box's own sets the height of its items and
// its dropped rows.
TEST(FlatComboBoxEx, FieldShowsTheSelectionAndItemsFollowTheBoxFont) {
    MaterialsDialog dialog;
    int field_swatch = 0, other_swatch = 0, dropped_height = 0;
    int normal = 0, large = 0;
    run(dialog, [&](DialogDriver& d) {
        d.item(IDC_MATERIALS)->SetCurSel(1);
        const plat::Image field = d.paint(IDC_MATERIALS);
        field_swatch = plat::fake::count_colour(field, MaterialsDialog::kColours[1], field.bounds());
        other_swatch = plat::fake::count_colour(field, MaterialsDialog::kColours[0], field.bounds());
        normal = dialog.box.item_height();
        plat::Font font = plat::dialog_font();
        font.height = -30;
        dialog.box.SetFont(font);
        large = dialog.box.item_height();
        d.click(IDC_MATERIALS);
        if (!d.host().shown_lists().empty()) dropped_height = d.host().shown_lists()[0].item_height;
    });
    EXPECT_GT(field_swatch, 60) << "the selected item's swatch";
    EXPECT_EQ(other_swatch, 0);
    EXPECT_GT(large, normal + 10);
    EXPECT_EQ(dropped_height, large);
}

}  // namespace
