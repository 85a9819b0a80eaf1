#pragma once

#include <functional>
#include <string>

// Every message box of the system goes through message_box(), so that tests can
// answer it and the GUI adapter can show it.
namespace plat {

// Answers one message box: the text, the caption and the MB_* flags; returns an ID* result.
using MessageBoxHandler = std::function<int(const std::string& text, const std::string& caption, unsigned flags)>;

// Shows a message box through the installed handler. Without one, writes the
// text to standard error and answers the default button of the flags.
int message_box(const std::string& text, const std::string& caption = std::string(), unsigned flags = 0);

// Installs a handler (an empty one restores the default) and returns the previous one.
MessageBoxHandler set_message_box_handler(MessageBoxHandler handler);

// The answer the default button of a box with these flags gives.
int default_message_box_answer(unsigned flags);

}  // namespace plat
