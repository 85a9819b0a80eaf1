#include "wx_mouse.h"

#include "plat/types.h"

namespace plat::wx {

unsigned mouse_flags(const wxMouseState& state) {
    unsigned flags = 0;
    if (state.LeftIsDown()) flags |= MK_LBUTTON;
    if (state.RightIsDown()) flags |= MK_RBUTTON;
    if (state.MiddleIsDown()) flags |= MK_MBUTTON;
    if (state.ShiftDown()) flags |= MK_SHIFT;
    if (state.ControlDown()) flags |= MK_CONTROL;
    return flags;
}

bool mouse_kind(const wxMouseEvent& e, MouseInput::Kind& kind) {
    using Kind = MouseInput::Kind;
    const wxEventType t = e.GetEventType();
    if (t == wxEVT_MOTION) kind = Kind::move;
    else if (t == wxEVT_LEFT_DOWN) kind = Kind::left_down;
    else if (t == wxEVT_LEFT_UP) kind = Kind::left_up;
    else if (t == wxEVT_LEFT_DCLICK) kind = Kind::left_double;
    else if (t == wxEVT_RIGHT_DOWN) kind = Kind::right_down;
    else if (t == wxEVT_RIGHT_UP) kind = Kind::right_up;
    else if (t == wxEVT_MIDDLE_DOWN) kind = Kind::middle_down;
    else if (t == wxEVT_MIDDLE_UP) kind = Kind::middle_up;
    else if (t == wxEVT_MIDDLE_DCLICK) kind = Kind::middle_double;
    else return false;
    return true;
}

wxMouseEvent mouse_event(const MouseInput& input) {
    using Kind = MouseInput::Kind;
    wxEventType type = wxEVT_MOTION;
    switch (input.kind) {
        case Kind::move: type = wxEVT_MOTION; break;
        case Kind::left_down: type = wxEVT_LEFT_DOWN; break;
        case Kind::left_up: type = wxEVT_LEFT_UP; break;
        case Kind::left_double: type = wxEVT_LEFT_DCLICK; break;
        case Kind::right_down: type = wxEVT_RIGHT_DOWN; break;
        case Kind::right_up: type = wxEVT_RIGHT_UP; break;
        case Kind::middle_down: type = wxEVT_MIDDLE_DOWN; break;
        case Kind::middle_up: type = wxEVT_MIDDLE_UP; break;
        case Kind::middle_double: type = wxEVT_MIDDLE_DCLICK; break;
    }
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(input.point.x, input.point.y));
    event.SetLeftDown((input.flags & MK_LBUTTON) != 0);
    event.SetMiddleDown((input.flags & MK_MBUTTON) != 0);
    event.SetRightDown((input.flags & MK_RBUTTON) != 0);
    event.SetShiftDown((input.flags & MK_SHIFT) != 0);
    event.SetControlDown((input.flags & MK_CONTROL) != 0);
    return event;
}

}  // namespace plat::wx
