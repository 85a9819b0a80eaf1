/*
 * Remembers the buttons held on a target and its last input point, to tell when a release comes
 * somewhere the drag has not followed.
 */
#include "drag_end.h"

#include "plat/types.h"

namespace plat::wx {

bool DragEnd::missing_move(const MouseInput& input, MouseInput& move) {
    using Kind = MouseInput::Kind;
    constexpr unsigned kDragButtons = MK_LBUTTON | MK_MBUTTON;
    const unsigned released = input.kind == Kind::left_up     ? MK_LBUTTON
                              : input.kind == Kind::middle_up ? MK_MBUTTON
                                                              : 0u;
    // Decided before held_ and last_ change below: left_down at (10,10), then left_up at (30,10),
    // gives a move to (30,10); a release whose press was not noted gives none.
    const bool missing = (held_ & released) != 0 && !(input.point == last_);
    // The released button is put back into the flags, so the move still reads as part of the drag.
    if (missing) move = {Kind::move, input.point, input.flags | released};
    switch (input.kind) {
        case Kind::left_down:
        case Kind::left_double: held_ |= MK_LBUTTON; break;
        case Kind::middle_down:
        case Kind::middle_double: held_ |= MK_MBUTTON; break;
        case Kind::left_up:
        case Kind::middle_up: held_ &= ~released; break;
        // A release outside the target without the capture comes as a move
        // without the button.
        case Kind::move: held_ &= input.flags & kDragButtons; break;
        default: break;
    }
    last_ = input.point;
    return missing;
}

}  // namespace plat::wx
