#pragma once

#include <wx/event.h>

#include "plat/window.h"

// Mouse messages between wx and the system's typed input.
namespace plat::wx {

// The MK_* flags of the buttons and keys held down.
unsigned mouse_flags(const wxMouseState& state);
// The kind of a wx mouse event; false for an event of no kind the system knows.
bool mouse_kind(const wxMouseEvent& e, MouseInput::Kind& kind);
// The wx event of the input, at its point with its flags, as the toolkit
// hands such an input on.
wxMouseEvent mouse_event(const MouseInput& input);

}  // namespace plat::wx
