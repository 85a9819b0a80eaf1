#include "plat/message_box.h"

#include <cstdio>
#include <utility>

#include "plat/types.h"

namespace plat {
namespace {

MessageBoxHandler& installed_handler() {
    static MessageBoxHandler handler;
    return handler;
}

}  // namespace

int default_message_box_answer(unsigned flags) {
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},             // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},     // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},   // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},        // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},            // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL},  // MB_RETRYCANCEL
    };
    const unsigned type = flags & MB_TYPEMASK;
    if (type >= std::size(buttons)) return IDOK;
    unsigned which = (flags & MB_DEFMASK) >> 8;
    if (which > 2) which = 0;
    return buttons[type][which];
}

int message_box(const std::string& text, const std::string& caption, unsigned flags) {
    const MessageBoxHandler& handler = installed_handler();
    if (handler) return handler(text, caption, flags);
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    return default_message_box_answer(flags);
}

MessageBoxHandler set_message_box_handler(MessageBoxHandler handler) {
    return std::exchange(installed_handler(), std::move(handler));
}

}  // namespace plat
