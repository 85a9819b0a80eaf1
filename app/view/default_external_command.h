#pragma once

class CQuarvelApp;
class CQuarvelView;

// "D&efault External...": the external boundary condition the analysis
// mesh has by default, fixed/pinned or infinite elements, chosen in the
// application's dialog. A change makes or removes the mesh's infinite
// elements as one undo step; the same choice again records none.
void AddDefaultExternalCommand(CQuarvelView& view, CQuarvelApp* app);
