#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "plat/dialog.h"
#include "plat/image_list.h"

// The program's combo box: a drop-down list drawn by our code, each item
// with an optional 16 x 16 image of an image list (image index = item
// index), in grey when marked disabled, with a light line under it when
// marked as a separator, and the selected item of the dropped list on a pale
// highlight. The box must be owner-drawn and keep its strings; its owner
// fills the marks and the image list. With the wheel guard on, the wheel
// only turns the box while the cursor is near it.
class CFlatComboBoxEx : public plat::ControlWnd {
public:
    // Where the image and the text stand in an item.
    static constexpr int kImageLeft = 2;
    static constexpr int kTextLeftWithImage = 22;
    static constexpr int kTextLeft = 2;
    static constexpr plat::Colour kSeparatorColour = plat::rgb(0xC0, 0xC0, 0xC0);

    CFlatComboBoxEx();
    ~CFlatComboBoxEx() override;

    // The list is not owned; a list the box owned goes. Repaints when shown.
    void SetImageList(plat::ImageList* list, bool transparent = false);
    // The box keeps the list and deletes it when it is replaced or destroyed.
    void SetOwnedImageList(std::unique_ptr<plat::ImageList> list, bool transparent = false);
    plat::ImageList* GetImageList() const { return images_; }

    void SetItemDisabled(int index, bool disabled);
    bool IsItemDisabled(int index) const;
    void SetItemSeparator(int index, bool separator);
    bool IsItemSeparator(int index) const;
    void SetWheelGuard(bool on) { wheel_guard_ = on; }
    // A font of the box's own for its items (the dialog font without one);
    // the item height follows it.
    void SetFont(const plat::Font& font);
    plat::Font GetFont() const { return font_ ? *font_ : plat::dialog_font(); }

    int item_height() const { return item_height_; }
    // The selected list item's background: the highlight blended 90 % towards the window colour.
    plat::Colour pale_highlight() const { return pale_highlight_; }

    void PreSubclassWindow() override;
    void MeasureItem(plat::MeasureItemStruct& measure) override;
    void OnDeleteItem(int index) override;
    void DrawItem(plat::DrawItemStruct& draw) override;
    void OnSysColorChange() override { ReadColours(); }
    void on_key(const plat::KeyInput& key) override { DefaultKey(key); }
    void on_wheel(const plat::WheelInput& wheel) override;

private:
    void ReadColours();
    void MeasureFont();
    static void SetMark(std::vector<std::uint8_t>& marks, int index, bool on);
    static bool Mark(const std::vector<std::uint8_t>& marks, int index);

    std::vector<std::uint8_t> disabled_;
    std::vector<std::uint8_t> separators_;
    plat::ImageList* images_ = nullptr;
    std::unique_ptr<plat::ImageList> owned_images_;
    bool transparent_ = false;
    std::optional<plat::Font> font_;
    int item_height_ = 19;
    bool wheel_guard_ = false;
    plat::Colour window_ = 0, window_text_ = 0, highlight_ = 0, grey_text_ = 0, button_face_ = 0;
    plat::Colour pale_highlight_ = 0;
};
