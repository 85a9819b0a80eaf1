#pragma once

// A recorded view of a small model for the drawing tests: a mapper with the
// view's display record in hook 0 and settings in hook 1 onto a recording DC,
// and what a person would see read off the recorded calls.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/units.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/tests/settings_hook.h"
#include "platform/testing/recording_dc.h"

namespace model_mesh_test {

constexpr plat::Colour kMeshGrey = plat::rgb(160, 160, 164);
constexpr plat::Colour kPureRed = plat::rgb(255, 0, 0);
constexpr plat::Colour kPureBlue = plat::rgb(0, 0, 255);
constexpr plat::Colour kDarkGreen = plat::rgb(0, 128, 0);

// A 200 x 200 pixel view of the model window 0..20 x 0..20 placed at the
// origin: model point (x, y) lands on pixel (10 x, 200 - 10 y).
struct RecordedView {
    explicit RecordedView(bool printing = false, int dpi = 96, DPoint at = {0.0, 0.0})
        : dc({200, 200}, dpi), origin(at) {
        dc.set_printing(printing);
        mapper.attach(nullptr, &units, nullptr, nullptr, "Test");
        mapper.set_world_origin(origin.x, origin.y + 20.0);
        mapper.set_world_size(20.0, 20.0);
        mapper.set_device_origin(0, 0);
        mapper.set_device_size(200, 200);
        mapper.set_hook(&options, 0, true);
        mapper.set_hook(&hook, 1, true);
    }

    DPoint World(double x, double y) const { return {origin.x + x, origin.y + y}; }
    static plat::Point Device(double x, double y) { return {int(std::lround(10 * x)), int(std::lround(200 - 10 * y))}; }
    int Node(QXMesh& mesh, double x, double y, bool boundary = false) {
        return mesh.AddNode(origin.x + x, origin.y + y, boundary, false);
    }

    std::vector<RecordingDc::Call> Calls(const std::string& name) const {
        std::vector<RecordingDc::Call> out;
        for (const RecordingDc::Call& c : dc.calls()) {
            if (c.name == name) out.push_back(c);
        }
        return out;
    }
    // The calls of the name drawn in the colour.
    int Count(const std::string& name, plat::Colour colour) const {
        int n = 0;
        for (const RecordingDc::Call& c : dc.calls()) n += c.name == name && c.colour == colour;
        return n;
    }
    // The brush selected when the call of the name and index was made.
    plat::Brush BrushAt(const std::string& name, int index) const {
        plat::Brush brush;
        int seen = 0;
        for (const RecordingDc::Call& c : dc.calls()) {
            if (c.name == "SelectBrush") brush = {plat::Brush::Kind(c.args[0]), c.colour, c.args[1]};
            if (c.name == name && seen++ == index) return brush;
        }
        return {};
    }
    plat::Pen PenAt(const std::string& name, int index) const {
        plat::Pen pen;
        int seen = 0;
        for (const RecordingDc::Call& c : dc.calls()) {
            if (c.name == "SelectPen") pen = {c.args[0], c.args[1], c.colour};
            if (c.name == name && seen++ == index) return pen;
        }
        return {};
    }
    // Where each text's top-left corner went.
    std::vector<std::pair<std::string, plat::Point>> Texts() const {
        std::vector<std::pair<std::string, plat::Point>> out;
        for (const RecordingDc::Call& c : dc.calls()) {
            if (c.name == "TextOut" || c.name == "DrawText") out.push_back({c.text, {c.args[0], c.args[1]}});
        }
        return out;
    }

    RecordingDc dc;
    GKT_Units units{kUnitsMetricMPa};
    GKT_ViewMapper mapper;
    CModelDisplayOptions options;
    settings_test::SettingsHook hook;
    DPoint origin;
};

inline std::vector<int> Flat(const std::vector<plat::Point>& points) {
    std::vector<int> out;
    for (const plat::Point& p : points) {
        out.push_back(p.x);
        out.push_back(p.y);
    }
    return out;
}

// A text of n characters centred on the point, as the recording DC measures it.
inline plat::Point CentredAt(plat::Point centre, const std::string& text) {
    return {centre.x - int(text.size()) * 7 / 2, centre.y - 7};
}

}  // namespace model_mesh_test
