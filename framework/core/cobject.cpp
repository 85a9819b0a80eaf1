#include "framework/core/cobject.h"

#include <cassert>
#include <utility>

void GKT_CObject::copy_from(const GKT_CObject*) {}

namespace {

std::unique_ptr<GKT_CObject> make_object(const plat::ClassInfo* runtime_class) {
    if (!runtime_class || !runtime_class->IsDerivedFrom(&GKT_CObject::class_info)) return nullptr;
    std::unique_ptr<plat::Object> made = runtime_class->CreateObject();
    // Derived from GKT_CObject by its record, so the object is one.
    return std::unique_ptr<GKT_CObject>(static_cast<GKT_CObject*>(made.release()));
}

}  // namespace

GKT_ObjectHolder::GKT_ObjectHolder() : runtime_class_(&GKT_CObject::class_info) {}

GKT_ObjectHolder::GKT_ObjectHolder(const GKT_ObjectHolder& source) : runtime_class_(source.runtime_class_) {
    assign(source);
}

GKT_ObjectHolder::GKT_ObjectHolder(GKT_ObjectHolder&& source) noexcept
    : runtime_class_(source.runtime_class_), object_(std::move(source.object_)) {}

GKT_ObjectHolder& GKT_ObjectHolder::operator=(const GKT_ObjectHolder& source) {
    assign(source);
    return *this;
}

GKT_ObjectHolder& GKT_ObjectHolder::operator=(GKT_ObjectHolder&& source) noexcept {
    if (this != &source) {
        runtime_class_ = source.runtime_class_;
        object_ = std::move(source.object_);
    }
    return *this;
}

GKT_ObjectHolder::~GKT_ObjectHolder() = default;

void GKT_ObjectHolder::assign(const GKT_ObjectHolder& source) {
    // Emptying first would lose the object when a holder is assigned to itself.
    if (this == &source) return;
    object_.reset();
    if (!source.object_) return;
    std::unique_ptr<GKT_CObject> copy = make_object(source.runtime_class_);
    assert(copy && "a held object's class must be creatable");
    if (!copy) return;
    runtime_class_ = source.runtime_class_;
    copy->copy_from(source.object_.get());
    object_ = std::move(copy);
}

GKT_CObject* GKT_ObjectHolder::create(const plat::ClassInfo* runtime_class) {
    std::unique_ptr<GKT_CObject> made = make_object(runtime_class);
    if (!made) return nullptr;
    runtime_class_ = runtime_class;
    object_ = std::move(made);
    return object_.get();
}
