#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "plat/grid.h"
#include "plat/types.h"

// The program's pieces inside the grid kit: the numeric check of a cell, the
// common "Input Error" report, the number-aware sort compare and the in-place
// edit that opens on a cell.

// The row-editing grids' value record, also the water pressure grid's point:
// x, y, value, an index, an integer and a spare double.
struct GridValueRecord {
    double x = 0.0;
    double y = 0.0;
    double value = 0.0;
    std::int32_t index = -1;
    std::int32_t integer = 0;
    double last = std::numeric_limits<double>::max();
};
static_assert(sizeof(GridValueRecord) == 40, "the value record is 40 bytes");

// Parses the cell with ParseDouble; when it is no number and report is set,
// reports "Please, enter a numerical value" (a grid window opens the cell's
// edit again).
bool GridValidateNumericCell(plat::GridModel& grid, int row, int col, double& value, bool report);

// Makes the cell the focus cell, shows the message titled "Input Error" and
// opens the cell's edit with its text selected. The grid's own report, when
// it has one (open the edit, take the focus), runs through the hook.
using GridErrorHook = std::function<void(plat::GridModel& grid, int row, int col)>;
void ShowGridInputError(plat::GridModel& grid, int row, int col, const std::string& message,
                        const GridErrorHook& open_edit = {});

// Numbers compare as numbers, texts that are no numbers by their leading
// number; two texts neither of which is a number compare as text.
int GridCompareNumeric(const std::string& a, const std::string& b);

// The edit of one cell. The grid creates it with the cell's rectangle, gives
// it the keys and characters typed, and learns its end through GVN_ENDLABELEDIT.
class CGridInPlaceEdit {
public:
    static constexpr int kControlId = 8;
    // The text's width in pixels in the grid's font.
    using Measure = std::function<int(const std::string&)>;
    using Ended = std::function<void(int row, int col, const std::string& text, int key)>;

    // first_char: 1 for a mouse start, a VK code or a character that opened it.
    CGridInPlaceEdit(plat::Rect rect, int row, int col, std::string text, int first_char, int right_edge,
                     Measure measure, Ended ended);

    // A key going down: true when the edit passed it on and ended.
    bool OnKeyDown(int vk, bool shift = false);
    void OnChar(char32_t ch);
    // Losing the focus ends the edit.
    void OnKillFocus() { End(); }

    bool ended() const { return ended_; }
    const std::string& text() const { return text_; }
    plat::Rect rect() const { return rect_; }
    int sel_start() const { return sel_start_; }
    int sel_end() const { return sel_end_; }
    int last_key() const { return last_key_; }

private:
    void End();
    void Type(char32_t ch);
    void Grow();

    plat::Rect rect_;
    int row_, col_;
    std::string text_;
    int sel_start_ = 0, sel_end_ = 0;
    int right_edge_;
    Measure measure_;
    Ended on_end_;
    int last_key_ = 0;
    bool ended_ = false;
};
