#include "plat/object.h"

#include <cassert>
#include <string_view>
#include <unordered_map>

namespace plat {

namespace {

// Filled while the program starts, read afterwards. A function-local store, so
// that records of any translation unit may register whatever the start-up order.
std::unordered_map<std::string_view, const ClassInfo*>& class_registry() {
    static std::unordered_map<std::string_view, const ClassInfo*> registry;
    return registry;
}

}  // namespace

bool ClassInfo::IsDerivedFrom(const ClassInfo* other) const {
    for (const ClassInfo* info = this; info; info = info->base)
        if (info == other) return true;
    return false;
}

std::unique_ptr<Object> ClassInfo::CreateObject() const {
    if (!factory) return nullptr;
    std::unique_ptr<Object> object(factory());
    assert(!object || object->GetRuntimeClass() == this);
    return object;
}

const ClassInfo* ClassInfo::FromName(std::string_view name) {
    const auto& registry = class_registry();
    const auto hit = registry.find(name);
    return hit == registry.end() ? nullptr : hit->second;
}

std::unique_ptr<Object> ClassInfo::CreateObject(std::string_view name) {
    const ClassInfo* info = FromName(name);
    return info ? info->CreateObject() : nullptr;
}

bool register_class(const ClassInfo& info) {
    const auto [slot, added] = class_registry().try_emplace(info.name, &info);
    return added || slot->second == &info;
}

ClassRegistrar::ClassRegistrar(const ClassInfo& info) {
    [[maybe_unused]] const bool registered = register_class(info);
    assert(registered && "two run-time classes share one name");
}

void Object::Serialize(Archive&) {}

}  // namespace plat
