/*
 * Gives each failure code its fixed English message; a code without a case reads as a general
 * failure.
 */
#include "mesh/generator/mesh_exception.h"

const char* CMeshException::what() const noexcept {
    switch (code_) {
        case kMeshAllocationFailure:
            return "mesh generation ran out of memory";
        case kMeshCancelled:
            return "mesh generation cancelled";
        default:
            return "mesh generation failed";
    }
}
