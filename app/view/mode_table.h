#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "app/interactive_mode.h"

class CQuarvelView;
class GKT_Event;

// A mode handler: takes one event of the running mode; true when it took it.
using ModeHandler = bool (CQuarvelView::*)(GKT_Event& event);

// The event codes that reach mode handlers, and those that never do.
enum ModeEvent : int {
    kModeEscape = 301,
    kModeEnter = 302,
    kModeDoubleClick = 400,
    kModeButtonDown = 401,
    kModeButtonUp = 402,
    kModeMove = 405,
    kModeWheel = 409,
    kModeKeyDown = 410,
    kModeKeyUp = 411,
    kModeCursor = 412,
    kModeEntering = 413,
    kModePrompt = 416,
    kModeOptions = 417,
    kModePopup = 419,
};

// A step applies to one sub-state, or to every sub-state no other step
// names.
inline constexpr std::int32_t kAnySubState = -1;
// The menu whose named pop-ups the modes show on a right click.
inline constexpr int kModeMenu = 6004;

// What a mode answers in its sub-state: prompt (416), options (417),
// pop-up of the mode menu (419), cursor (412). A null text or a zero
// cursor: the mode does not take that request there.
struct ModeStep {
    std::int32_t code;
    std::int32_t sub_state;
    const char* prompt;
    const char* options;
    const char* popup;
    int cursor;
};

// One interactive mode. A row without a handler takes no event yet: the
// framework gets all input, and the commands that would enter it are greyed.
struct ModeRow {
    InteractiveMode code;
    const char* name;
    const char* handler_name;
    ModeHandler handler;
};

// The answers of a mode in a sub-state, field by field: a step of the
// sub-state, else the mode's step for every sub-state.
struct ModeAnswers {
    const char* prompt = nullptr;
    const char* options = nullptr;
    const char* popup = nullptr;
    int cursor = 0;
};

// Every mode, in code order (the row of code c is at index c).
std::span<const ModeRow> ModeRows();
// The row of the code; null outside 0 to 84.
const ModeRow* FindModeRow(std::int32_t code);
// The sub-states the mode names steps for (kAnySubState for the rest).
std::span<const ModeStep> ModeSteps(InteractiveMode mode);
ModeAnswers LookupModeAnswers(InteractiveMode mode, std::int32_t sub_state);
// Answers a request (412, 416, 417, 419) from the table; false for other
// events and for requests the mode does not take in the sub-state.
bool AnswerFromModeTable(InteractiveMode mode, std::int32_t sub_state, GKT_Event& event);
// The table's prompt of the mode in the sub-state with each "%s" in turn
// replaced by the next text; empty when the mode has no prompt there.
std::string ModePromptWith(InteractiveMode mode, std::int32_t sub_state, std::initializer_list<std::string> texts);
