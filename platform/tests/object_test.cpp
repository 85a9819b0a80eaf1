#include "plat/object.h"

#include <gtest/gtest.h>

namespace {

class Shape : public plat::Object {
    PLAT_DECLARE_DYNAMIC(Shape, plat::Object)

public:
    virtual double area() const = 0;
};

class Circle : public Shape {
    PLAT_DECLARE_DYNCREATE(Circle, Shape)

public:
    double area() const override { return 3.0 * radius * radius; }
    double radius = 2;
};

class Arc : public Circle {
    PLAT_DECLARE_DYNCREATE(Arc, Circle)
};

class Label : public plat::Object {
    PLAT_DECLARE_DYNCREATE(Label, plat::Object)
};

}  // namespace

TEST(Object, KindFollowsTheBaseChain) {
    struct Case {
        const plat::ClassInfo* cls;
        const plat::ClassInfo* of;
        bool kind;
    };
    const Case cases[] = {
        {&Arc::class_info, &Arc::class_info, true},
        {&Arc::class_info, &Circle::class_info, true},
        {&Arc::class_info, &Shape::class_info, true},
        {&Arc::class_info, &plat::Object::class_info, true},
        {&Circle::class_info, &Arc::class_info, false},
        {&Label::class_info, &Shape::class_info, false},
        {&plat::Object::class_info, &Label::class_info, false},
        {&Circle::class_info, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls->name) + " of " + (c.of ? c.of->name : "null"));
        EXPECT_EQ(c.cls->IsDerivedFrom(c.of), c.kind);
    }
    const Arc arc;
    const plat::Object& object = arc;
    EXPECT_EQ(object.GetRuntimeClass(), &Arc::class_info);
    EXPECT_TRUE(object.IsKindOf(&Circle::class_info));
    EXPECT_FALSE(object.IsKindOf(&Label::class_info));
}

TEST(Object, RecordsAreFoundByExactName) {
    EXPECT_EQ(plat::ClassInfo::FromName("Circle"), &Circle::class_info);
    EXPECT_EQ(plat::ClassInfo::FromName("Shape"), &Shape::class_info);
    EXPECT_EQ(plat::ClassInfo::FromName("CObject"), &plat::Object::class_info);
    EXPECT_EQ(Circle::class_info.base, &Shape::class_info);
    EXPECT_EQ(plat::Object::class_info.base, nullptr);
    EXPECT_EQ(Circle::class_info.schema, plat::ClassInfo::no_schema);
    EXPECT_EQ(plat::ClassInfo::FromName("circle"), nullptr);
    EXPECT_EQ(plat::ClassInfo::FromName("Circle "), nullptr);
    EXPECT_EQ(plat::ClassInfo::FromName(""), nullptr);
}

TEST(Object, CreatesDefaultObjectsOfCreatableClassesOnly) {
    const std::unique_ptr<plat::Object> arc = plat::ClassInfo::CreateObject("Arc");
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetRuntimeClass(), &Arc::class_info);
    EXPECT_EQ(static_cast<Circle*>(arc.get())->radius, 2);

    const std::unique_ptr<plat::Object> label = Label::class_info.CreateObject();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->IsKindOf(&Label::class_info));

    for (const char* name : {"Shape", "CObject", "NoSuchClass"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(plat::ClassInfo::CreateObject(name), nullptr);
    }
}

TEST(Object, SecondRecordOfOneNameIsRefused) {
    static constexpr plat::ClassInfo impostor{"Circle", &plat::Object::class_info, nullptr};
    EXPECT_FALSE(plat::register_class(impostor));
    EXPECT_TRUE(plat::register_class(Circle::class_info));
    EXPECT_EQ(plat::ClassInfo::FromName("Circle"), &Circle::class_info);
}
