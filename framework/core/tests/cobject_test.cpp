/*
 * Checks that data objects can be created from their run-time class records, and how a holder
 * owns, copies and replaces the one object it keeps. The small load classes serve as data, and
 * their shared counter live_loads shows whether objects were left alive or freed too early. The
 * tests compare that counter with absolute numbers, so a test that left an object alive would
 * upset the counts of later ones in the same process.
 */
#include "framework/core/cobject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int live_loads = 0;

class VertexLoad : public GKT_CObject {
    PLAT_DECLARE_DYNCREATE(VertexLoad, GKT_CObject)

public:
    VertexLoad() { ++live_loads; }
    ~VertexLoad() override { --live_loads; }
    // The cast is unchecked, so source must be a VertexLoad or a class derived from it.
    void copy_from(const GKT_CObject* source) override {
        const auto* s = static_cast<const VertexLoad*>(source);
        magnitude = s->magnitude;
        count = s->count;
    }
    double magnitude = 0;
    int count = 0;
};

class SpringLoad : public VertexLoad {
    PLAT_DECLARE_DYNCREATE(SpringLoad, VertexLoad)

public:
    void copy_from(const GKT_CObject* source) override {
        // The base part needs this call: without it a copied SpringLoad would keep magnitude and
        // count at 0.
        VertexLoad::copy_from(source);
        stiffness = static_cast<const SpringLoad*>(source)->stiffness;
    }
    double stiffness = 0;
};

// The pure virtual kind() makes it impossible to instantiate, so a holder asked for this class has
// to refuse.
class AbstractData : public GKT_CObject {
    PLAT_DECLARE_DYNAMIC(AbstractData, GKT_CObject)

public:
    virtual int kind() const = 0;
};

// Can be created at run time, but does not derive from GKT_CObject, so a holder must refuse it
// too.
class Unrelated : public plat::Object {
    PLAT_DECLARE_DYNCREATE(Unrelated, plat::Object)
};

// The holder keeps ownership: the returned pointer is good only until the holder replaces or
// destroys its object.
SpringLoad* make_spring(GKT_ObjectHolder& holder, double magnitude, double stiffness) {
    auto* spring = static_cast<SpringLoad*>(holder.create(&SpringLoad::class_info));
    spring->magnitude = magnitude;
    spring->count = 3;
    spring->stiffness = stiffness;
    return spring;
}

}  // namespace

TEST(CObject, RecordIsCreatableAndBasedOnTheRoot) {
    EXPECT_EQ(plat::ClassInfo::FromName("GKT_CObject"), &GKT_CObject::class_info);
    EXPECT_EQ(GKT_CObject::class_info.base, &plat::Object::class_info);
    EXPECT_EQ(GKT_CObject::class_info.schema, plat::ClassInfo::no_schema);
    const std::unique_ptr<plat::Object> made = plat::ClassInfo::CreateObject("GKT_CObject");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), &GKT_CObject::class_info);
}

TEST(ObjectHolder, StartsEmptyWithTheRootDataClass) {
    const GKT_ObjectHolder holder;
    EXPECT_EQ(holder.runtime_class(), &GKT_CObject::class_info);
    EXPECT_EQ(holder.object(), nullptr);
    const GKT_ObjectHolder copy(holder);
    EXPECT_EQ(copy.object(), nullptr);
}

TEST(ObjectHolder, EmptySourceCarriesItsClassIntoACopyButNotIntoAnAssignment) {
    GKT_ObjectHolder source;
    make_spring(source, 1, 2);
    source.assign(GKT_ObjectHolder());
    EXPECT_EQ(source.object(), nullptr);
    EXPECT_EQ(source.runtime_class(), &SpringLoad::class_info);
    EXPECT_EQ(live_loads, 0);

    const GKT_ObjectHolder copy(source);
    EXPECT_EQ(copy.object(), nullptr);
    EXPECT_EQ(copy.runtime_class(), &SpringLoad::class_info);

    GKT_ObjectHolder target;
    target.create(&VertexLoad::class_info);
    // Assigning an empty holder drops the VertexLoad but keeps its class, whereas the copy
    // constructor above took over SpringLoad.
    target = source;
    EXPECT_EQ(target.object(), nullptr);
    EXPECT_EQ(target.runtime_class(), &VertexLoad::class_info);
    EXPECT_EQ(live_loads, 0);
}

TEST(ObjectHolder, CopiesAreOfTheDerivedClassFilledByItsCopyFrom) {
    GKT_ObjectHolder source;
    SpringLoad* original = make_spring(source, 4.5, 1e6);

    const GKT_ObjectHolder constructed(source);
    GKT_ObjectHolder assigned;
    // Starting with a VertexLoad makes the assignment change the class as well as free the old
    // object.
    assigned.create(&VertexLoad::class_info);
    assigned = source;
    const GKT_ObjectHolder* copies[] = {&constructed, &assigned};
    for (const GKT_ObjectHolder* copy : copies) {
        ASSERT_NE(copy->object(), nullptr);
        EXPECT_NE(copy->object(), original);
        EXPECT_EQ(copy->runtime_class(), &SpringLoad::class_info);
        EXPECT_EQ(copy->object()->GetRuntimeClass(), &SpringLoad::class_info);
        auto* spring = static_cast<SpringLoad*>(copy->object());
        EXPECT_EQ(spring->magnitude, 4.5);
        EXPECT_EQ(spring->count, 3);
        EXPECT_EQ(spring->stiffness, 1e6);
        // Changing the copy and then reading the original would expose storage shared between
        // them.
        spring->stiffness = 0;
        EXPECT_EQ(original->stiffness, 1e6);
    }
    // The source and the two copies: the object that assigned held before is gone.
    EXPECT_EQ(live_loads, 3);
}

TEST(ObjectHolder, ContainersOfHoldersCopyDeeplyAndGrowWithoutCopying) {
    std::vector<GKT_ObjectHolder> vertices(3);
    make_spring(vertices[0], 1, 10);
    vertices[1].create(&VertexLoad::class_info);
    const GKT_CObject* first = vertices[0].object();
    // Growing from 3 to 103 elements makes the vector relocate its holders. For a copyable type
    // std::vector moves them only if the move constructor is noexcept; otherwise it copies, and
    // the address kept in first would no longer match.
    for (int i = 0; i < 100; ++i) vertices.emplace_back();
    EXPECT_EQ(vertices[0].object(), first);

    const std::vector<GKT_ObjectHolder> copy = vertices;
    ASSERT_EQ(copy.size(), vertices.size());
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copy[i].runtime_class(), vertices[i].runtime_class());
        EXPECT_EQ(copy[i].object() == nullptr, vertices[i].object() == nullptr);
        if (copy[i].object()) {
            EXPECT_NE(copy[i].object(), vertices[i].object());
        }
    }
    EXPECT_EQ(static_cast<const SpringLoad*>(copy[0].object())->stiffness, 10);
    vertices.clear();
    // What remains is the copy's own SpringLoad and VertexLoad; its other holders are empty.
    EXPECT_EQ(live_loads, 2);
}

TEST(ObjectHolder, AssignmentToItselfKeepsTheObject) {
    GKT_ObjectHolder holder;
    SpringLoad* spring = make_spring(holder, 2, 3);
    GKT_ObjectHolder& same = holder;
    holder = same;
    // The address must match, not just the values: freeing the old object before copying would
    // have destroyed the source.
    EXPECT_EQ(holder.object(), spring);
    EXPECT_EQ(spring->stiffness, 3);
}

TEST(ObjectHolder, CreateReplacesTheObjectAndRefusesClassesItCannotHold) {
    GKT_ObjectHolder holder;
    holder.create(&VertexLoad::class_info);
    GKT_CObject* spring = holder.create(&SpringLoad::class_info);
    EXPECT_EQ(live_loads, 1);
    // No class, a class above GKT_CObject, an abstract one and an unrelated one. A refusal must
    // leave the held object and its class as they were.
    const plat::ClassInfo* refused[] = {nullptr, &plat::Object::class_info, &AbstractData::class_info,
                                        &Unrelated::class_info};
    for (const plat::ClassInfo* cls : refused) {
        SCOPED_TRACE(cls ? cls->name : "null");
        EXPECT_EQ(holder.create(cls), nullptr);
        EXPECT_EQ(holder.object(), spring);
        EXPECT_EQ(holder.runtime_class(), &SpringLoad::class_info);
    }
}
