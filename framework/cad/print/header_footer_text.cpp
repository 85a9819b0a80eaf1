#include "framework/cad/print/header_footer_text.h"

#include "framework/cad/print/print_variables.h"
#include "framework/core/registry.h"
#include "framework/core/text_utils.h"
#include "plat/gdi.h"
#include "plat/print.h"

GKT_HeaderFooterText::GKT_HeaderFooterText() = default;

GKT_HeaderFooterText::~GKT_HeaderFooterText() = default;

void GKT_HeaderFooterText::reset() {
    left_.clear();
    center_.clear();
    right_.clear();
    face_ = "Tahoma";
    size_ = 8;
    bold_ = false;
    italic_ = false;
    char_set_ = 1;
    colour_ = 0;
}

void GKT_HeaderFooterText::set_font(const std::string& name, int size, bool bold, bool italic, int char_set,
                                    plat::Colour colour) {
    face_ = cut_to_characters(name, max_face_length);
    size_ = size;
    bold_ = bold;
    italic_ = italic;
    char_set_ = static_cast<unsigned char>(char_set & 0xFF);
    colour_ = colour;
}

void GKT_HeaderFooterText::get_font(std::string& name, int& size, bool& bold, bool& italic, int& char_set,
                                    plat::Colour& colour) const {
    name = face_;
    size = size_;
    bold = bold_;
    italic = italic_;
    char_set = char_set_;
    colour = colour_;
}

void GKT_HeaderFooterText::serialize_registry(GKT_Registry& registry) {
    registry.exchange_string("Font Name", face_);
    face_ = cut_to_characters(face_, max_face_length);
    registry.exchange_long("Font Size", size_);
    registry.exchange_bool("Bold", bold_);
    registry.exchange_bool("Italic", italic_);
    int char_set = char_set_;
    registry.exchange_long("Character Set", char_set);
    char_set_ = static_cast<unsigned char>(char_set & 0xFF);
    registry.exchange_color("Color", colour_);
    registry.exchange_string("Left Text", left_);
    registry.exchange_string("Center Text", center_);
    registry.exchange_string("Right Text", right_);
}

void GKT_HeaderFooterText::draw(plat::Dc& dc, const plat::Rect& rect, plat::PrintInfo& info, GKT_PrintSettings&) {
    const std::string texts[3] = {
        variables_ ? variables_->expand(left_, info) : left_,
        variables_ ? variables_->expand(center_, info) : center_,
        variables_ ? variables_->expand(right_, info) : right_,
    };
    plat::Font font = plat::point_font(size_ * 10, face_, dc);
    font.weight = bold_ ? plat::FW_BOLD : plat::FW_NORMAL;
    font.italic = italic_;
    const plat::Font old_font = dc.SelectObject(font);
    const plat::Colour old_colour = dc.SetTextColor(colour_);
    const int old_mode = dc.SetBkMode(plat::TRANSPARENT);
    const unsigned aligns[3] = {plat::DT_LEFT, plat::DT_CENTER, plat::DT_RIGHT};
    for (int i = 0; i < 3; ++i) {
        if (texts[i].empty()) continue;
        plat::Rect r = rect;
        dc.DrawText(texts[i], r, aligns[i] | plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_NOPREFIX);
    }
    dc.SelectObject(old_font);
    dc.SetTextColor(old_colour);
    dc.SetBkMode(old_mode);
}
