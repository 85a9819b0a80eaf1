#pragma once

#include "mesh/generator/mesh.h"

// The mesh's element array for as long as the scope lasts: one that is
// current stays as the caller had it; one built here is freed again on
// every way out.
class CElementArrayScope {
public:
    explicit CElementArrayScope(QXMesh& mesh) : mesh_(mesh) {
        count_ = mesh.GetElementArrayCount();
        if (count_ == 0) {
            count_ = mesh.BuildElementArray();
            built_ = true;
        }
    }
    ~CElementArrayScope() {
        if (built_) mesh_.FreeElementArray();
    }
    CElementArrayScope(const CElementArrayScope&) = delete;
    CElementArrayScope& operator=(const CElementArrayScope&) = delete;

    // The number of entries.
    int GetCount() const { return count_; }

private:
    QXMesh& mesh_;
    int count_ = 0;
    bool built_ = false;
};
