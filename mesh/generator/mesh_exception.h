#pragma once

#include <exception>
#include <new>

// Codes of CMeshException.
enum : int {
    kMeshAllocationFailure = 0,  // a record could not be allocated
    kMeshCancelled = 32767,      // the user cancelled from the progress display
};

// The one failure the generator raises out of its operations; only the
// generator's callers catch it.
class CMeshException : public std::exception {
public:
    explicit CMeshException(int code) : code_(code) {}

    int GetCode() const { return code_; }
    const char* what() const noexcept override;

private:
    int code_;
};

// Runs fn and turns a failed allocation inside it into the generator's own code.
template <class Fn>
decltype(auto) MeshGuardAllocation(Fn&& fn) {
    try {
        return fn();
    } catch (const std::bad_alloc&) {
        throw CMeshException(kMeshAllocationFailure);
    }
}
