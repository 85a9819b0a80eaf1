#pragma once

#include <string>

#include "framework/cad/print/print_settings.h"
#include "plat/types.h"

class GKT_PrintVariables;
class GKT_Registry;

// A header or footer: one line of left, centre and right texts in one font,
// with "$" variables filled in when it draws.
class GKT_HeaderFooterText : public GKT_PrintBand {
public:
    // The platform's limit for a font's face name.
    static constexpr std::size_t max_face_length = 31;

    GKT_HeaderFooterText();
    ~GKT_HeaderFooterText() override;

    // Texts empty, 8-point Tahoma in black; the variables stay.
    void reset();
    // A longer face name is cut to max_face_length characters. size in points.
    void set_font(const std::string& name, int size, bool bold, bool italic, int char_set, plat::Colour colour);
    void get_font(std::string& name, int& size, bool& bold, bool& italic, int& char_set, plat::Colour& colour) const;

    void set_left_text(const std::string& text) { left_ = text; }
    void set_center_text(const std::string& text) { center_ = text; }
    void set_right_text(const std::string& text) { right_ = text; }
    const std::string& get_left_text() const { return left_; }
    const std::string& get_center_text() const { return center_; }
    const std::string& get_right_text() const { return right_; }

    // Not owned; null: the texts are drawn as they are.
    void set_variables(GKT_PrintVariables* variables) { variables_ = variables; }
    GKT_PrintVariables* get_variables() const { return variables_; }

    // Reads or writes (by the registry's direction) under its current key;
    // values missing when reading keep the current ones.
    void serialize_registry(GKT_Registry& registry);

    void draw(plat::Dc& dc, const plat::Rect& rect, plat::PrintInfo& info, GKT_PrintSettings& settings) override;

private:
    std::string left_;
    std::string center_;
    std::string right_;
    std::string face_ = "Tahoma";
    int size_ = 8;
    bool bold_ = false;
    bool italic_ = false;
    unsigned char char_set_ = 1;
    plat::Colour colour_ = 0;
    GKT_PrintVariables* variables_ = nullptr;
};
