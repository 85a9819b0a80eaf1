#include "framework/entities/vertex_data.h"

#include <algorithm>
#include <utility>

void CVertexDataChannel::insert_item(std::size_t index, CVertexDataItem item) {
    if (index > m_items.size()) resize(index);
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

void CVertexDataChannel::store_item(std::size_t index, CVertexDataItem item) {
    if (index >= m_items.size()) resize(index + 1);
    m_items[index] = std::move(item);
}

void CVertexDataChannel::remove_item(std::size_t index) {
    if (index >= m_items.size()) return;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
}

void CVertexDataChannel::reverse() {
    if (m_items.size() < 2) return;
    // Item i belongs to the segment ending at vertex i; the closing segment's
    // item (0) must end up in front of the reversed run so that item i lands at
    // n - i, where that segment now ends.
    if (m_segment_data) std::rotate(m_items.begin(), m_items.begin() + 1, m_items.end());
    std::reverse(m_items.begin(), m_items.end());
}

void CVertexDataChannel::resize(std::size_t count) {
    if (count <= m_items.size()) {
        m_items.resize(count);
        return;
    }
    // Growing by at least half again keeps a run of appends linear.
    if (count > m_items.capacity()) m_items.reserve(std::max(count, m_items.capacity() + m_items.capacity() / 2));
    while (m_items.size() < count) m_items.emplace_back(m_kind);
}

void CVertexDataChannel::copy_from(const CVertexDataChannel& source) {
    if (this == &source) return;
    m_kind = source.m_kind;
    m_index = source.m_index;
    m_segment_data = source.m_segment_data;
    m_items = source.m_items;
}
