#pragma once

#include <memory>
#include <string_view>

// Run-time classes: each class of the object family has one record with its name,
// its base class's record and, when it can be made from its record, a factory.
// Records are found by name once the translation unit of the class's header is
// linked into the program (a header included nowhere registers nothing).
namespace plat {

class Archive;
class Object;

struct ClassInfo {
    // No archive schema: the class is not read from archives by schema.
    static constexpr unsigned no_schema = 0xFFFF;

    const char* name;        // static storage
    const ClassInfo* base;   // null for the root
    Object* (*factory)();    // null when the class cannot be created from its record
    unsigned schema = no_schema;

    // True for this record and for every record that has it as a base.
    bool IsDerivedFrom(const ClassInfo* other) const;
    // A new default object of the class; null when it has no factory.
    std::unique_ptr<Object> CreateObject() const;

    // The record registered under the name (exact, case-sensitive), or null.
    static const ClassInfo* FromName(std::string_view name);
    // A new default object of the named class; null when the name is unknown or
    // the class has no factory.
    static std::unique_ptr<Object> CreateObject(std::string_view name);
};

// Adds the record to the name registry. False when another record already holds
// the name; the first one stays.
bool register_class(const ClassInfo& info);

// Registers a record while the program starts.
struct ClassRegistrar {
    explicit ClassRegistrar(const ClassInfo& info);
};

}  // namespace plat

// Declares the run-time class of cls, derived from base_cls, once, at the start
// of the class body (access is public after it). DYNCREATE classes are created
// from their record and need a default constructor; DYNAMIC ones (abstract
// classes) only answer GetRuntimeClass and IsKindOf.
#define PLAT_DECLARE_DYNAMIC(cls, base_cls) PLAT_CLASS_RECORD_(cls, base_cls, nullptr)
#define PLAT_DECLARE_DYNCREATE(cls, base_cls)                                  \
public:                                                                        \
    static ::plat::Object* plat_create_object_() { return new cls; }          \
    PLAT_CLASS_RECORD_(cls, base_cls, &cls::plat_create_object_)

#define PLAT_CLASS_RECORD_(cls, base_cls, make)                                      \
public:                                                                              \
    static constexpr ::plat::ClassInfo class_info{#cls, &base_cls::class_info, make}; \
    const ::plat::ClassInfo* GetRuntimeClass() const override { return &class_info; } \
                                                                                     \
private:                                                                             \
    inline static const ::plat::ClassRegistrar plat_class_registrar_{class_info};    \
                                                                                     \
public:

namespace plat {

// The root of the object family ("CObject" by its run-time name).
class Object {
public:
    static constexpr ClassInfo class_info{"CObject", nullptr, nullptr};

    virtual ~Object() = default;

    virtual const ClassInfo* GetRuntimeClass() const { return &class_info; }
    // Reads or writes the object; the root has nothing to exchange.
    virtual void Serialize(Archive& archive);
    virtual void AssertValid() const {}

    bool IsKindOf(const ClassInfo* info) const { return GetRuntimeClass()->IsDerivedFrom(info); }

protected:
    Object() = default;
    // Copies only through derived classes, so that nothing is sliced to the root.
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;

private:
    inline static const ClassRegistrar plat_class_registrar_{class_info};
};

}  // namespace plat
