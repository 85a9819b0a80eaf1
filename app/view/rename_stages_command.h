#pragma once

class CQuarvelApp;
class CQuarvelView;

// "&Rename..." of the stage tabs (also a double click on a tab): the
// stages' names edited in the application's dialog. OK gives the project
// the new names and every model window of the document the new tab labels,
// as one undo step.
void AddRenameStageTabsCommand(CQuarvelView& view, CQuarvelApp* app);
