#pragma once

#include <string>
#include <vector>

#include "plat/dialog.h"

namespace plat {

// The notification of a check changed by the user (WM_COMMAND).
enum : int { CLBN_CHKCHANGE = 40 };

// The class library's check-list box, drawn by its own code: a list of rows,
// each with a check box (unchecked, checked or, with a three-state style,
// indeterminate), a text and an enabled flag, in a dialog's custom control.
// A left click selects the row under it (LBN_SELCHANGE with LBS_NOTIFY) and
// toggles the row's check when it falls on the check box (CLBN_CHKCHANGE);
// Space toggles the selected row; disabled rows take neither.
class CheckListBox : public ControlWnd {
public:
    CheckListBox() = default;

    // BS_AUTOCHECKBOX (the default) or BS_AUTO3STATE.
    void SetCheckStyle(unsigned style) { check_style_ = style; }
    unsigned GetCheckStyle() const { return check_style_; }

    // Indexes are 0-based; LB_ERR (-1) for none.
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const { return static_cast<int>(rows_.size()); }
    std::string GetText(int index) const;
    int GetCurSel() const { return selection_; }
    int SetCurSel(int index);
    void SetCheck(int index, int check);
    // BST_UNCHECKED for an index out of range.
    int GetCheck(int index) const;
    void Enable(int index, bool enabled = true);
    bool IsEnabled(int index) const;

    int GetItemHeight() const { return item_height_; }
    void SetItemHeight(int height);
    int GetTopIndex() const { return top_; }
    void SetTopIndex(int index);
    // The row's rectangle in client coordinates (rows above the top index
    // lie above the client area); LB_ERR for an index out of range.
    int GetItemRect(int index, Rect& rect) const;
    // The row nearest the point; outside is set when the point lies below
    // the last row (or there is none).
    int ItemFromPoint(Point point, bool& outside) const;
    // The check box's part at the left of a row: a square of the row height
    // less 4 pixels.
    int check_box_width() const { return item_height_ - 4; }

    // The row's check changed by the user: toggled, then CLBN_CHKCHANGE.
    void UserToggle(int index);

    void on_paint(Dc& dc) override;
    void on_mouse(const MouseInput& input) override;
    void on_key(const KeyInput& input) override;
    void on_wheel(const WheelInput& input) override;

protected:
    // The left button went down at the point (client coordinates); the
    // list's own handling is ListClick.
    virtual void OnLButtonDown(unsigned flags, Point point);
    // A double click takes the list's own handling alone.
    virtual void OnLButtonDblClk(unsigned flags, Point point);
    // Selects the row under the point and toggles it when the point is on its box.
    void ListClick(Point point);
    void Notify(int code);

private:
    struct Row {
        std::string text;
        int check = BST_UNCHECKED;
        bool enabled = true;
    };
    void Redraw();
    int visible_rows() const;

    std::vector<Row> rows_;
    int selection_ = LB_ERR;
    int top_ = 0;
    int item_height_ = 16;
    unsigned check_style_ = BS_AUTOCHECKBOX;
};

}  // namespace plat
