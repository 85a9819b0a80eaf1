#include "app/quarvel_doc.h"

// Nothing is discretized or meshed before the meshing commands: no edit has
// a mesh to throw away.
bool CQuarvelDoc::ConfirmResetMesh() { return true; }

bool CQuarvelDoc::IsResetMeshPromptOn() { return true; }

void CQuarvelDoc::SetResetMeshPromptOn(bool) {}
