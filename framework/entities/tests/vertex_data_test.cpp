/*
 * Checks the data items attached to vertices and the channel that keeps them in order. Items are
 * marked through first_value, so the helper firsts can show a channel's order as a plain list, in
 * which 33023 stands for an item nobody filled. The tests cover the defaults of an item, its deep
 * copy, and the channel's set-once settings, reversal, position handling and copying.
 */
#include "framework/entities/vertex_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An owned object whose copy can be told apart from its source.
class TagObject : public GKT_CObject {
    PLAT_DECLARE_DYNCREATE(TagObject, GKT_CObject)

public:
    // The cast is unchecked, so the source has to be a TagObject too.
    void copy_from(const GKT_CObject* source) override { tag = static_cast<const TagObject*>(source)->tag; }
    int tag = 0;
};

CVertexDataItem tagged(int first) {
    CVertexDataItem item(7);
    item.first_value = first;
    return item;
}

std::vector<int> firsts(const CVertexDataChannel& channel) {
    std::vector<int> out;
    for (const CVertexDataItem& item : channel.items()) out.push_back(item.first_value);
    return out;
}

}  // namespace

TEST(VertexDataItem, NewItemHasUndefinedValues) {
    const CVertexDataItem item(5);
    EXPECT_EQ(item.kind, 5);
    EXPECT_EQ(item.first_value, 33023);
    EXPECT_EQ(item.second_value, 2147483647);
    EXPECT_EQ(item.flag, 0);
    for (double v : item.numbers) EXPECT_EQ(v, DBL_MAX);
    EXPECT_TRUE(item.points.is_empty());
    EXPECT_EQ(item.holder().object(), nullptr);
}

TEST(VertexDataItem, CopyIsDeep) {
    CVertexDataItem source(1);
    // The holder creates the object from its runtime class and returns it as the base type, hence
    // the cast.
    static_cast<TagObject*>(source.holder().create(&TagObject::class_info))->tag = 3;
    source.points.append({1, 2});
    CVertexDataItem copy = source;
    ASSERT_NE(copy.holder().object(), nullptr);
    EXPECT_NE(copy.holder().object(), source.holder().object());
    // Changing the copy's object must leave the source's tag at 3, which fails if both share one
    // object.
    static_cast<TagObject*>(copy.holder().object())->tag = 9;
    EXPECT_EQ(static_cast<TagObject*>(source.holder().object())->tag, 3);
    EXPECT_EQ(copy.points.get_count(), 1u);
}

TEST(VertexDataChannel, KindAndIndexAreSetOnce) {
    CVertexDataChannel channel;
    EXPECT_FALSE(channel.is_active());
    EXPECT_EQ(channel.get_index(), 40);
    channel.set_kind(4);
    // The first value stays: later calls to set_kind and set_index have no effect. 40 is the index
    // of a channel that was not given one.
    channel.set_kind(9);
    channel.set_index(2);
    channel.set_index(5);
    EXPECT_EQ(channel.get_kind(), 4);
    EXPECT_EQ(channel.get_index(), 2);
}

TEST(VertexDataChannel, ReversalFollowsVertexOrSegment) {
    struct Case {
        const char* name;
        bool segment_data;
        std::vector<int> expected;
    };
    // Segment data keeps its first item and reverses the rest. That is the right order when item i
    // describes the segment ending at vertex i, as the first vertex has no segment before it.
    const Case cases[] = {
        {"vertex data", false, {4, 3, 2, 1}},
        {"segment data", true, {1, 4, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVertexDataChannel channel;
        channel.set_kind(7);
        channel.set_segment_data(c.segment_data);
        for (int i = 1; i <= 4; ++i) channel.store_item(channel.get_count(), tagged(i));
        channel.reverse();
        EXPECT_EQ(firsts(channel), c.expected);
    }
}

TEST(VertexDataChannel, InsertStoreAndRemoveKeepPositions) {
    CVertexDataChannel channel;
    channel.set_kind(7);
    channel.insert_item(2, tagged(5));  // grows with empty items first
    EXPECT_EQ(firsts(channel), (std::vector<int>{33023, 33023, 5}));
    channel.insert_item(0, tagged(1));
    // After the insertion at 0 the list is 1, 33023, 33023, 5. Storing at 1 overwrites an empty
    // item and moves nothing, whereas inserting would shift the rest.
    channel.store_item(1, tagged(2));  // replaces
    EXPECT_EQ(firsts(channel), (std::vector<int>{1, 2, 33023, 5}));
    channel.remove_item(2);
    channel.remove_item(10);  // beyond the array: nothing
    EXPECT_EQ(firsts(channel), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(channel.item(0).kind, 7);
}

TEST(VertexDataChannel, CopyTakesSettingsAndItems) {
    CVertexDataChannel source;
    source.set_kind(3);
    source.set_index(6);
    source.set_segment_data(true);
    source.store_item(1, tagged(8));
    CVertexDataChannel copy;
    copy.set_kind(1);
    // Copying goes past the set-once rule: kind 1 is already set and still becomes 3.
    copy.copy_from(source);
    EXPECT_EQ(copy.get_kind(), 3);
    EXPECT_EQ(copy.get_index(), 6);
    EXPECT_TRUE(copy.holds_segment_data());
    EXPECT_EQ(firsts(copy), (std::vector<int>{33023, 8}));
}
