/*
 * Defines the mesh's liner clearing with an empty body, so calling it changes nothing.
 */
#include "mesh/generator/mesh.h"

void QXMesh::ClearLinerData() {}
