#pragma once

#include <memory>

#include "plat/object.h"

// Root of the small data objects that are created from their run-time class and
// copied polymorphically (the per-vertex and per-segment data records).
class GKT_CObject : public plat::Object {
    PLAT_DECLARE_DYNCREATE(GKT_CObject, plat::Object)

public:
    GKT_CObject() = default;

    // Copies the contents of source, an object of the same class. Every derived
    // class copies all of its own fields; the root has none.
    virtual void copy_from(const GKT_CObject* source);
};

// Owns one GKT_CObject and copies it deeply by its run-time class, so that a
// container of holders copies without knowing the classes it holds. Two holders
// never share an object.
class GKT_ObjectHolder {
public:
    GKT_ObjectHolder();
    // Takes the source's run-time class even when the source holds nothing.
    GKT_ObjectHolder(const GKT_ObjectHolder& source);
    // Moving hands the object over; the source keeps its class and holds nothing.
    GKT_ObjectHolder(GKT_ObjectHolder&& source) noexcept;
    GKT_ObjectHolder& operator=(const GKT_ObjectHolder& source);
    GKT_ObjectHolder& operator=(GKT_ObjectHolder&& source) noexcept;
    virtual ~GKT_ObjectHolder();

    // Replaces the held object by a copy of the source's. From a holder that holds
    // nothing, this one ends up empty and keeps its own run-time class.
    void assign(const GKT_ObjectHolder& source);

    // Holds a new default object of the class and returns it; an object held
    // before is deleted. Null, and the holder unchanged, when the class is not a
    // GKT_CObject class that can be created from its record.
    GKT_CObject* create(const plat::ClassInfo* runtime_class);

    const plat::ClassInfo* runtime_class() const { return runtime_class_; }
    // The held object; null when there is none.
    GKT_CObject* object() const { return object_.get(); }

private:
    const plat::ClassInfo* runtime_class_;
    std::unique_ptr<GKT_CObject> object_;
};
