#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "plat/docview.h"

namespace {

class CountingView : public plat::View {
public:
    void OnUpdate(plat::Wnd* sender, long hint, plat::Object* object) override {
        senders.push_back(sender);
        hints.push_back(hint);
        objects.push_back(object);
    }
    std::vector<plat::Wnd*> senders;
    std::vector<long> hints;
    std::vector<plat::Object*> objects;
};

TEST(Document, UpdatesEveryViewButTheSender) {
    plat::Document doc;
    CountingView a, b;
    doc.AddView(&a);
    doc.AddView(&b);
    doc.AddView(&a);  // once only
    EXPECT_EQ(doc.GetViews().size(), 2u);
    EXPECT_EQ(a.GetDocument(), &doc);

    plat::Document hint;
    doc.UpdateAllViews(&a, 7, &hint);
    EXPECT_TRUE(a.hints.empty());
    ASSERT_EQ(b.hints.size(), 1u);
    EXPECT_EQ(b.hints[0], 7);
    EXPECT_EQ(b.objects[0], &hint);
    EXPECT_EQ(b.senders[0], &a);

    doc.RemoveView(&b);
    EXPECT_EQ(b.GetDocument(), nullptr);
    doc.UpdateAllViews(nullptr, 0, nullptr);
    EXPECT_EQ(a.hints.size(), 1u);
    EXPECT_EQ(b.hints.size(), 1u);
}

TEST(Document, ViewsAndDocumentsLetGoOfEachOther) {
    auto view = std::make_unique<CountingView>();
    {
        plat::Document doc;
        {
            CountingView short_lived;
            doc.AddView(&short_lived);
            doc.AddView(view.get());
        }
        EXPECT_EQ(doc.GetViews().size(), 1u);
        // Moving a view to another document takes it out of the first.
        plat::Document other;
        other.AddView(view.get());
        EXPECT_TRUE(doc.GetViews().empty());
        EXPECT_EQ(view->GetDocument(), &other);
    }
    EXPECT_EQ(view->GetDocument(), nullptr);
}

TEST(Document, PathTitleAndModifiedFlag) {
    plat::Document doc;
    EXPECT_FALSE(doc.IsModified());
    doc.SetPathName("/models/Bridge.fea");
    EXPECT_EQ(doc.GetTitle(), "Bridge.fea");
    doc.SetPathName("/models/Other.fea", false);
    EXPECT_EQ(doc.GetTitle(), "Bridge.fea");
    doc.SetModifiedFlag();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.GetPathName().empty());
    EXPECT_STREQ(doc.GetRuntimeClass()->name, "CDocument");
}

}  // namespace
