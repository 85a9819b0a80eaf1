#include "framework/core/info_document.h"

#include <algorithm>

GKT_InfoSection::GKT_InfoSection(int32_t id) : id_(id) {}

void GKT_InfoSection::clear() {
    paragraphs_.clear();
    indent_level_ = 0;
}

int32_t GKT_InfoSection::indent_less() {
    if (indent_level_ > 0) --indent_level_;
    return indent_level_;
}

void GKT_InfoSection::new_paragraph() { paragraphs_.emplace_back(); }

void GKT_InfoSection::add_line(GKT_InfoLineKind kind, const std::string& text) {
    if (paragraphs_.empty()) new_paragraph();
    paragraphs_.back().add_line(GKT_InfoLine{kind, indent_level_, text});
}

void GKT_InfoSection::add_wrapped_text(GKT_InfoLineKind kind, const std::string& text) {
    ForEachInfoLine(text, [&](const std::string& line) { add_line(kind, line); });
}

void ForEachInfoLine(const std::string& text, const std::function<void(const std::string& line)>& take) {
    if (text.empty()) return;
    // Each line is the stretch between two line feeds; a missing feed at either
    // end counts as present.
    std::string::size_type start = text.front() == '\n' ? 1 : 0;
    while (start <= text.size()) {
        const std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) {
            if (start < text.size()) take(text.substr(start));
            break;
        }
        take(text.substr(start, end - start));
        start = end + 1;
    }
}

const GKT_InfoParagraph* GKT_InfoSection::get_paragraph(int index) const {
    if (index < 0 || index > last_paragraph_index()) return nullptr;
    return &paragraphs_[static_cast<std::size_t>(index)];
}

GKT_InfoDocument::GKT_InfoDocument(GKT_Units& units, GKT_NumberFormats& number_formats)
    : units_(units), number_formats_(number_formats) {}

GKT_InfoDocument::~GKT_InfoDocument() = default;

GKT_InfoSection* GKT_InfoDocument::insert_section(std::unique_ptr<GKT_InfoSection> section) {
    if (!section) return nullptr;
    const int32_t id = section->get_id();
    const auto at = std::upper_bound(sections_.begin(), sections_.end(), id,
                                     [](int32_t value, const std::unique_ptr<GKT_InfoSection>& s) {
                                         return value < s->get_id();
                                     });
    return sections_.insert(at, std::move(section))->get();
}

GKT_InfoSection* GKT_InfoDocument::find_section(int32_t id) const {
    const auto at = std::lower_bound(sections_.begin(), sections_.end(), id,
                                     [](const std::unique_ptr<GKT_InfoSection>& s, int32_t value) {
                                         return s->get_id() < value;
                                     });
    return at != sections_.end() && (*at)->get_id() == id ? at->get() : nullptr;
}

GKT_InfoSection* GKT_InfoDocument::get_section(int index) const {
    if (index < 0 || index > last_index()) return nullptr;
    return sections_[static_cast<std::size_t>(index)].get();
}

GKT_InfoIndentScope::GKT_InfoIndentScope(GKT_InfoSection* section) : section_(section) {
    if (section_) section_->indent_more();
}

GKT_InfoIndentScope::~GKT_InfoIndentScope() {
    if (section_) section_->indent_less();
}
