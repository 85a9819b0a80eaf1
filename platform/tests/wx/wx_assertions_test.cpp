#include "platform/src/wx/wx_assertions.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// GLib's two ways in: the old call (g_log, which g_return_if_fail uses) and
// the structured one (GTK's g_critical).
using Log = void (*)(const char* domain, int level, const char* format, ...);
using LogStructured = void (*)(const char* domain, int level, ...);
constexpr int kCritical = 1 << 3, kWarning = 1 << 4, kMessage = 1 << 5;

TEST(ToolkitAssertions, CriticalsOfEveryDomainAndCallCountButWarningsDoNot) {
    const auto log = reinterpret_cast<Log>(::dlsym(RTLD_DEFAULT, "g_log"));
    const auto log_structured = reinterpret_cast<LogStructured>(::dlsym(RTLD_DEFAULT, "g_log_structured"));
    ASSERT_TRUE(log && log_structured);
    plat::wx::watch_toolkit_assertions();
    plat::wx::watch_toolkit_assertions();  // once only: GLib refuses a second writer
    ASSERT_EQ(plat::wx::toolkit_assertions(), 0) << "the process's first critical must be this test's";

    log("Gtk", kCritical, "gtk_widget_show: assertion '%s' failed", "GTK_IS_WIDGET (widget)");
    log("Pango", kCritical, "pango_layout_set_text: assertion 'layout != NULL' failed");
    log_structured("Gtk", kCritical, "MESSAGE", "%s: assertion 'size >= 0' failed in %s", "gtk_box_gadget_distribute",
                   "GtkSpinButton");
    EXPECT_EQ(plat::wx::toolkit_assertions(), 3);

    log("Gtk", kWarning, "Negative content width");
    log("Gdk", kMessage, "a message");
    EXPECT_EQ(plat::wx::toolkit_assertions(), 3);

    // The failure names the first, so that its cause can be found.
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::wx::report_toolkit_assertions(), 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "3 toolkit assertions failed, the first: Gtk-CRITICAL: gtk_widget_show: assertion "
              "'GTK_IS_WIDGET (widget)' failed\n");
}

}  // namespace
