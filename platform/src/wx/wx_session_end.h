#pragma once

// The end of the program that a signal asked for. From then on no dialog,
// message box or chooser is shown: each answers as its Cancel (or No, or
// OK where it has no other button) would, so that nothing holds the end on a
// display the user may not see.
namespace plat::wx {

bool session_ending();
void set_session_ending(bool ending);

}  // namespace plat::wx
