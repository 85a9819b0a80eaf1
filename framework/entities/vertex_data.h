#pragma once

#include <array>
#include <cfloat>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/cobject.h"
#include "framework/core/point_list.h"

// One per-vertex (or per-segment) record of a data channel. What the values
// mean belongs to the class that creates the items; the framework only
// initialises, copies, moves and destroys them. Copies are deep: the owned
// object is copied by its run-time class.
class CVertexDataItem {
public:
    CVertexDataItem() = default;
    explicit CVertexDataItem(int kind) : kind(kind) {}

    GKT_ObjectHolder& holder() { return owned; }
    const GKT_ObjectHolder& holder() const { return owned; }
    int32_t* second_value_place() { return &second_value; }
    std::vector<uint8_t>* byte_list_place() { return &bytes; }

    int32_t kind = 0;
    int32_t first_value = 33023;
    int32_t second_value = INT32_MAX;
    uint8_t flag = 0;
    double numbers[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    CPointList points;
    std::vector<int32_t> integers;
    std::vector<double> reals;
    std::vector<uint8_t> bytes;
    GKT_ObjectHolder owned;
};

// Items kept in step with a polyline's vertices. A channel is active once its
// kind is non-zero; the kind and the index are set once.
class CVertexDataChannel {
public:
    static constexpr int kUnsetIndex = 40;

    int get_kind() const { return m_kind; }
    // Ignored once the kind is non-zero.
    void set_kind(int kind) {
        if (m_kind == 0) m_kind = kind;
    }
    int get_index() const { return m_index; }
    // Ignored once the index is set.
    void set_index(int index) {
        if (m_index == kUnsetIndex) m_index = index;
    }
    bool is_active() const { return m_kind != 0; }
    bool holds_segment_data() const { return m_segment_data != 0; }
    void set_segment_data(bool segment_data) { m_segment_data = segment_data ? 1 : 0; }

    std::size_t get_count() const { return m_items.size(); }
    CVertexDataItem& item(std::size_t i) { return m_items.at(i); }
    const CVertexDataItem& item(std::size_t i) const { return m_items.at(i); }
    std::vector<CVertexDataItem>& items() { return m_items; }
    const std::vector<CVertexDataItem>& items() const { return m_items; }

    // Items from index move up; past the end the array first grows with new
    // empty items of the channel's kind.
    void insert_item(std::size_t index, CVertexDataItem item);
    // Stores at index, growing with empty items or replacing the item there.
    void store_item(std::size_t index, CVertexDataItem item);
    // Nothing when the array does not reach the index.
    void remove_item(std::size_t index);
    // Vertex data follows its vertex; segment data follows its segment, which
    // after a reversal of the vertices ends at the other neighbour.
    void reverse();
    // Extra items are destroyed, missing ones made empty with the channel's kind.
    void resize(std::size_t count);
    // Room for count items, so that appending up to there moves none.
    void reserve(std::size_t count) { m_items.reserve(count); }
    // Settings and a deep copy of every item.
    void copy_from(const CVertexDataChannel& source);

private:
    std::vector<CVertexDataItem> m_items;
    int m_kind = 0;
    int m_index = kUnsetIndex;
    uint8_t m_segment_data = 0;
};

constexpr int kVertexDataChannelCount = 40;
using CVertexDataChannels = std::array<CVertexDataChannel, kVertexDataChannelCount>;
