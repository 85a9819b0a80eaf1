#pragma once

// The toolkit's failed assertions: wx's, and GTK's and GLib's criticals
// (their g_return_if_fail). Debian's wx shows a failed assertion as a modal
// dialog, which hangs an unattended run, and a critical means a widget was
// misused: each is logged, counted and never shown.
namespace plat::wx {

// Installs the handlers, once; every wx program calls it before wx starts.
void watch_toolkit_assertions();
// Failed since the start.
int toolkit_assertions();
// Prints how many failed and what the first said ("Gtk-CRITICAL:
// gtk_box_gadget_distribute: ..."), when any did; answers the count.
int report_toolkit_assertions();

}  // namespace plat::wx
