#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/dpoint.h"
#include "exchange/dxf/dxf_file.h"
#include "plat/text.h"

// DXF text for the tests, written the way files come: a group code line
// and a value line per pair. Numbers are written in full.
namespace dxf_text {

inline std::string num(double v) { return plat::format_c("%.17g", v); }

// The pairs of one entity: "0" name, then (code, value) lines.
inline std::string entity(const std::string& name, std::initializer_list<std::pair<int, std::string>> groups) {
    std::string text = "  0\n" + name + "\n";
    for (const auto& [code, value] : groups) text += plat::format_c("%3d\n", code) + value + "\n";
    return text;
}

inline std::string line(const std::string& layer, DPoint a, DPoint b) {
    return entity("LINE", {{8, layer}, {10, num(a.x)}, {20, num(a.y)}, {30, "0.0"}, {11, num(b.x)}, {21, num(b.y)},
                           {31, "0.0"}});
}

inline std::string point(const std::string& layer, DPoint p) {
    return entity("POINT", {{8, layer}, {10, num(p.x)}, {20, num(p.y)}, {30, "0.0"}});
}

// An LWPOLYLINE; bulges[i] follows vertex i (0: none written).
inline std::string lwpolyline(const std::string& layer, const std::vector<DPoint>& points, bool closed,
                              const std::vector<double>& bulges = {}) {
    std::string text = "  0\nLWPOLYLINE\n";
    if (!layer.empty()) text += "  8\n" + layer + "\n";
    text += plat::format_c(" 90\n%d\n 70\n%d\n", int(points.size()), closed ? 1 : 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        text += " 10\n" + num(points[i].x) + "\n 20\n" + num(points[i].y) + "\n";
        if (i < bulges.size() && bulges[i] != 0.0) text += " 42\n" + num(bulges[i]) + "\n";
    }
    return text;
}

// A 2D POLYLINE with its VERTEX entities and SEQEND; bulges as above.
inline std::string polyline(const std::string& layer, const std::vector<DPoint>& points, bool closed,
                            const std::vector<double>& bulges = {}) {
    std::string text = entity("POLYLINE", {{8, layer}, {66, "1"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"},
                                           {70, closed ? "1" : "0"}});
    for (std::size_t i = 0; i < points.size(); ++i) {
        text += entity("VERTEX", {{8, layer}, {10, num(points[i].x)}, {20, num(points[i].y)}, {30, "0.0"}});
        if (i < bulges.size() && bulges[i] != 0.0) text += " 42\n" + num(bulges[i]) + "\n";
        text += " 70\n0\n";
    }
    return text + entity("SEQEND", {{8, layer}});
}

inline std::string arc(const std::string& layer, DPoint centre, double radius, double start, double end) {
    return entity("ARC", {{8, layer}, {10, num(centre.x)}, {20, num(centre.y)}, {30, "0.0"}, {40, num(radius)},
                          {50, num(start)}, {51, num(end)}});
}

inline std::string circle(const std::string& layer, DPoint centre, double radius) {
    return entity("CIRCLE", {{8, layer}, {10, num(centre.x)}, {20, num(centre.y)}, {30, "0.0"}, {40, num(radius)}});
}

// A whole file: a header, the entities, the end.
inline std::string file(const std::string& entities) {
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nENTITIES\n" +
           entities + "  0\nENDSEC\n  0\nEOF\n";
}

// The text in a temporary file, open for reading; closed with the object.
class TextFile {
public:
    explicit TextFile(const std::string& text) : file_(std::tmpfile()) {
        if (file_) {
            std::fwrite(text.data(), 1, text.size(), file_);
            std::rewind(file_);
        }
    }
    ~TextFile() {
        if (file_) std::fclose(file_);
    }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    std::FILE* get() const { return file_; }

private:
    std::FILE* file_;
};

struct Chain {
    std::vector<DPoint> points;
    std::string layer;
    bool closed = false;
};

struct Read {
    std::vector<Chain> chains;
    std::string error;
};

// Every chain of the text, as a caller walks them: a building call, then
// the release at the end.
inline Read read(const std::string& text, int arc_segments = CDxfFile::kDefaultArcSegments,
                 double eps = CDxfFile::kDefaultTolerance) {
    TextFile stored(text);
    CDxfFile file(stored.get());
    file.SetArcSegments(arc_segments);
    file.SetTolerance(eps);
    Read out;
    const DPoint* points = nullptr;
    int segments = 0;
    std::string* layer = nullptr;
    bool closed = false;
    bool build = true;
    while (file.ReadNextChain(points, segments, layer, closed, build)) {
        build = false;
        out.chains.push_back({std::vector<DPoint>(points, points + segments + 1), *layer, closed});
    }
    out.error = file.GetReadError();
    file.ReleaseChains();
    return out;
}

}  // namespace dxf_text
