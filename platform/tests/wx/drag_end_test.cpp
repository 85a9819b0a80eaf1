/*
 * Feeds short sequences of mouse inputs to DragEnd and checks when it asks for an extra move
 * before a button's release. The object carries the drag from one call to the next, so inputs must
 * go in as they happened. The table covers left and middle drags, modifiers, double clicks and the
 * cases that need no move; the last test covers forgetting a drag halfway.
 */
#include "platform/src/wx/drag_end.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "plat/types.h"

namespace {

using plat::MouseInput;
using Kind = MouseInput::Kind;

struct DragCase {
    const char* name;
    std::vector<MouseInput> inputs;
    // The move missing before the last input, if one is.
    std::optional<MouseInput> missing;
};

TEST(DragEnd, AReleaseAwayFromTheLastMoveOfItsDragGetsAMoveThereFirst) {
    using namespace plat;
    // The expected move has the release's point and its flags plus the released button, which was
    // still down on the way there: a middle release with MK_SHIFT gives MK_MBUTTON | MK_SHIFT.
    const std::vector<DragCase> cases = {
        {"left drag, its last move lost",
         {{Kind::left_down, {10, 10}, MK_LBUTTON}, {Kind::move, {20, 15}, MK_LBUTTON}, {Kind::left_up, {30, 20}, 0}},
         MouseInput{Kind::move, {30, 20}, MK_LBUTTON}},
        {"middle drag with Shift",
         {{Kind::middle_down, {5, 5}, MK_MBUTTON | MK_SHIFT}, {Kind::middle_up, {9, 2}, MK_SHIFT}},
         MouseInput{Kind::move, {9, 2}, MK_MBUTTON | MK_SHIFT}},
        {"a double click's press held",
         {{Kind::left_down, {3, 3}, MK_LBUTTON}, {Kind::left_up, {3, 3}, 0}, {Kind::left_double, {3, 3}, MK_LBUTTON},
          {Kind::left_up, {4, 6}, 0}},
         MouseInput{Kind::move, {4, 6}, MK_LBUTTON}},
        {"release at the last move",
         {{Kind::left_down, {10, 10}, MK_LBUTTON}, {Kind::move, {20, 15}, MK_LBUTTON}, {Kind::left_up, {20, 15}, 0}},
         std::nullopt},
        {"release without a press here",
         {{Kind::move, {1, 1}, 0}, {Kind::left_up, {5, 5}, 0}},
         std::nullopt},
        {"button let go outside, seen as a move without it",
         {{Kind::left_down, {1, 1}, MK_LBUTTON}, {Kind::move, {50, 50}, 0}, {Kind::left_up, {60, 60}, 0}},
         std::nullopt},
        {"right drag",
         {{Kind::right_down, {1, 1}, MK_RBUTTON}, {Kind::right_up, {5, 5}, 0}},
         std::nullopt},
        {"the other button's release",
         {{Kind::left_down, {1, 1}, MK_LBUTTON}, {Kind::middle_up, {5, 5}, MK_LBUTTON}},
         std::nullopt},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so that a press left open by one does not leak into the
        // next.
        plat::wx::DragEnd end;
        for (std::size_t i = 0; i < c.inputs.size(); ++i) {
            MouseInput move;
            const bool missing = end.missing_move(c.inputs[i], move);
            // Only the last input of a case may need a move; any asked for earlier is an error.
            if (i + 1 < c.inputs.size()) {
                EXPECT_FALSE(missing) << "input " << i;
                continue;
            }
            // Stops here on a mismatch, since c.missing is dereferenced below and may be empty.
            ASSERT_EQ(missing, c.missing.has_value());
            if (!missing) continue;
            EXPECT_EQ(move.kind, c.missing->kind);
            EXPECT_EQ(move.point, c.missing->point);
            EXPECT_EQ(move.flags, c.missing->flags);
        }
    }
}

TEST(DragEnd, ForgetsTheDragWhenTheInputsGoElsewhere) {
    plat::wx::DragEnd end;
    MouseInput move;
    EXPECT_FALSE(end.missing_move({Kind::left_down, {1, 1}, plat::MK_LBUTTON}, move));
    // Without this, the release at 9,9 after a press at 1,1 would call for a move, as in the table
    // above.
    end.forget();
    EXPECT_FALSE(end.missing_move({Kind::left_up, {9, 9}, 0}, move));
}

}  // namespace
