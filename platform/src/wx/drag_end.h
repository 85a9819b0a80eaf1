#pragma once

#include "plat/window.h"

namespace plat::wx {

// The toolkit may lose a quick drag's last move (one that comes while it
// holds the move before for its next frame), and a drag follows moves. Fed
// the inputs of one target in turn, this gives the move a left or middle
// release away from the last point needs first: to the release point, the
// button still held, so that the drag ends where the button came up.
class DragEnd {
public:
    // True, with the move to tell before input, when one is missing; then
    // input is noted.
    bool missing_move(const MouseInput& input, MouseInput& move);
    // The inputs go to another target from now on.
    void forget() { held_ = 0; }

private:
    Point last_{};
    unsigned held_ = 0;  // MK_LBUTTON and MK_MBUTTON pressed on the target
};

}  // namespace plat::wx
