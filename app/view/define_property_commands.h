#pragma once

class CQuarvelApp;
class CQuarvelView;

// The Define commands of the property tables, and the context commands that
// open them on the property of the picked liner, joint or structural
// interface. Each dialog works on copies: OK writes back the tables it edits
// and the record selected last as one undo step; Cancel changes nothing.
// A command whose dialog the application has not installed is greyed.
void AddDefinePropertyCommands(CQuarvelView& view, CQuarvelApp* app);
