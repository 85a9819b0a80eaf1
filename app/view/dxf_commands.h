#pragma once

class CQuarvelApp;
class CQuarvelView;

// "Import &DXF..." and "Export &DXF...": the DXF Options dialog, the file,
// then the program's DXF exchange. An import that brings nothing in, or
// that the user stops, leaves the model as it was and records no step; a
// good one is one undo step. Both are greyed while the program provides no
// exchange or dialog.
void AddDxfCommands(CQuarvelView& view, CQuarvelApp* app);
