#pragma once

class CQuarvelApp;
class CQuarvelView;

// The commands of a model window that edit the model-wide settings in a
// dialog: "Pro&ject Settings...", "Field &Stress...", "L&oad Split..." and
// "&Water Pressure Grid...". Each dialog works on copies; OK writes them
// back, carries out what the new settings mean for the model and records
// one undo step, Cancel changes nothing. A command whose dialog the
// application has not installed is greyed.
void AddProjectSettingsCommands(CQuarvelView& view, CQuarvelApp* app);
