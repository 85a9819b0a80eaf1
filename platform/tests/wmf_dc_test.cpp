/*
 * Records drawings with WmfDc and reads the metafile back in two independent ways. The first tests
 * split the bytes into records with a small parser, built on u16() and u32(), and compare header
 * fields, record counts and text. The last one hands a file to the external program wmf2svg and
 * looks for the shapes in its output. draw_sample() gives both ways the same picture, so the
 * counts expected in the first test depend on exactly what it draws.
 */
#include "plat/wmf_dc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"

extern char** environ;

namespace plat {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Low byte first: D7 CD reads as 0xCDD7. There is no bounds check, so at + 1 must lie inside the
// bytes.
std::uint16_t u16(const Bytes& b, std::size_t at) { return std::uint16_t(b[at] | (b[at + 1] << 8)); }
// The high half is widened to unsigned before the shift; as a plain int, a value with its top bit
// set would not fit.
std::uint32_t u32(const Bytes& b, std::size_t at) { return u16(b, at) | (std::uint32_t(u16(b, at + 2)) << 16); }

struct Rec {
    std::uint16_t function = 0;
    // The words after the size and the function number, kept signed because coordinates can be
    // negative.
    std::vector<std::int16_t> params;
};

// The records behind the placeable header and the metafile header; empty
// when the sizes do not add up to the file.
std::vector<Rec> records(const Bytes& b) {
    std::vector<Rec> out;
    // 22 bytes of placeable header, then 18 bytes (nine words) of metafile header.
    const std::size_t start = 22 + 18;
    if (b.size() < start) return out;
    std::size_t at = start;
    // Six bytes are the least a record can have: a four-byte size and a two-byte function number.
    while (at + 6 <= b.size()) {
        const std::size_t words = u32(b, at);
        // The size counts words and includes the record's own three leading ones. Anything smaller
        // is malformed, and a size of 0 would keep the loop on the same spot for ever.
        if (words < 3 || at + 2 * words > b.size()) return {};
        Rec r;
        r.function = u16(b, at + 4);
        // A record of five words gives two parameters, read at byte offsets 6 and 8 from its
        // start.
        for (std::size_t i = 3; i < words; ++i) r.params.push_back(std::int16_t(u16(b, at + 2 * i)));
        out.push_back(r);
        at += 2 * words;
        // Function 0 ends the metafile. Bytes after it leave at short of the end, and the result
        // is then empty.
        if (r.function == 0) break;
    }
    if (at != b.size()) return {};
    return out;
}

void draw_sample(Dc& dc) {
    dc.FillSolidRect({0, 0, 200, 100}, rgb(255, 255, 255));
    dc.SelectObject(Pen{PS_SOLID, 2, rgb(200, 0, 0)});
    dc.MoveTo(10, 10);
    dc.LineTo(190, 90);
    dc.SelectObject(Brush::solid(rgb(0, 0, 200)));
    const Point triangle[] = {{20, 80}, {60, 20}, {100, 80}};
    dc.Polygon(triangle, 3);
    dc.SelectObject(Pen{PS_SOLID, 1, rgb(0, 128, 0)});
    // With no brush the rectangle and the ellipse below are outlines only; this also makes the
    // third brush the counts expect.
    dc.SelectObject(Brush::null());
    dc.Rectangle(120, 20, 180, 60);
    dc.Ellipse(130, 30, 170, 50);
    dc.SetTextColor(rgb(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(Font{"Liberation Sans", -12});
    // The text is UTF-8, with an en dash in three bytes and a degree sign in two. In the file each
    // becomes one byte, 0x96 and 0xB0.
    dc.TextOut(10, 85, "Stage 1 \xE2\x80\x93 50\xC2\xB0");
}

TEST(WmfDc, RecordsTheDrawingBehindAPlaceableHeader) {
    WmfDc dc({200, 100});
    draw_sample(dc);
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(0, 0, 50, 50);
    Rect clip;
    dc.GetClipBox(clip);
    EXPECT_EQ(clip, (Rect{0, 0, 50, 50}));
    // Chosen inside the saved state, so RestoreDC() has to bring back the green pen along with the
    // full clip box.
    dc.SelectObject(Pen{PS_DOT, 1, rgb(1, 2, 3)});
    dc.LineTo(0, 0);
    EXPECT_TRUE(dc.RestoreDC(saved));
    dc.GetClipBox(clip);
    EXPECT_EQ(clip, (Rect{0, 0, 200, 100}));
    EXPECT_EQ(dc.GetPen(), (Pen{PS_SOLID, 1, rgb(0, 128, 0)}));
    const Bytes bytes = dc.close();
    EXPECT_TRUE(dc.is_closed());

    ASSERT_GE(bytes.size(), 40u);
    EXPECT_EQ(u32(bytes, 0), 0x9AC6CDD7u);
    EXPECT_EQ(u16(bytes, 10), 200u) << "the box's right";
    EXPECT_EQ(u16(bytes, 12), 100u) << "the box's bottom";
    EXPECT_EQ(u16(bytes, 14), 96u) << "pixels per inch";
    std::uint16_t checksum = 0;
    // The checksum is the XOR of the ten words before it, bytes 0 to 19.
    for (std::size_t i = 0; i < 20; i += 2) checksum ^= u16(bytes, i);
    EXPECT_EQ(u16(bytes, 20), checksum);
    EXPECT_EQ(u16(bytes, 22), 1u);
    EXPECT_EQ(u16(bytes, 24), 9u);
    EXPECT_EQ(u16(bytes, 26), 0x0300u);
    // The size field leaves out the 22 bytes of the placeable header, which is not part of the
    // metafile proper.
    EXPECT_EQ(u32(bytes, 28) * 2, bytes.size() - 22) << "the size in words";

    const std::vector<Rec> recs = records(bytes);
    ASSERT_FALSE(recs.empty()) << "the record sizes add up to the file";
    EXPECT_EQ(recs.back().function, 0) << "ends with EOF";
    std::map<std::uint16_t, int> count;
    for (const Rec& r : recs) ++count[r.function];
    // One line from the sample and one drawn while the clip was narrowed.
    EXPECT_EQ(count[0x0213], 2) << "two lines";
    EXPECT_EQ(count[0x0324], 1) << "the triangle";
    EXPECT_EQ(count[0x041B], 2) << "the fill and the rectangle";
    EXPECT_EQ(count[0x0418], 1) << "the ellipse";
    EXPECT_EQ(count[0x0521], 1) << "the text";
    EXPECT_EQ(count[0x001E], 1);
    EXPECT_EQ(count[0x0127], 1);
    // Four pens (the fill's null one among them), three brushes, one font:
    // each made once, never more slots than objects.
    EXPECT_EQ(count[0x02FA], 4);
    EXPECT_EQ(count[0x02FC], 3);
    EXPECT_EQ(count[0x02FB], 1);
    // 4 pens + 3 brushes + 1 font.
    EXPECT_EQ(u16(bytes, 32), 8u) << "the header's object count";
    for (const Rec& r : recs)
        if (r.function == 0x0521) {
            ASSERT_GE(r.params.size(), 1u);
            // The first parameter is the length in bytes. The characters follow two to a word, low
            // byte first: bytes 0 and 1 come from params[1], byte 2 from params[2].
            const std::size_t n = std::size_t(r.params[0]);
            std::string text;
            for (std::size_t i = 0; i < n; ++i)
                text += char(std::uint16_t(r.params[1 + i / 2]) >> (i % 2 ? 8 : 0) & 0xFF);
            EXPECT_EQ(text, "Stage 1 \x96 50\xB0") << "in Windows-1252";
        }
}

// The literal is split before each "B" and "C" because a hex escape takes every hex digit that
// follows, and those letters are hex digits.
TEST(WmfDc, WritesMalformedTextAsQuestionMarks) {
    WmfDc dc({50, 20});
    // An overlong "A", a lone continuation byte, a surrogate, a cut sequence.
    dc.TextOut(0, 0, "A\xC1\x81" "B\xED\xA0\x80" "C\xE2\x80");
    const Bytes bytes = dc.close();
    std::string text;
    for (const Rec& r : records(bytes))
        if (r.function == 0x0521) {
            ASSERT_GE(r.params.size(), 1u);
            const std::size_t n = std::size_t(r.params[0]);
            for (std::size_t i = 0; i < n; ++i)
                text += char(std::uint16_t(r.params[1 + i / 2]) >> (i % 2 ? 8 : 0) & 0xFF);
        }
    EXPECT_EQ(text, "A??B???C??") << "one mark per byte that starts no well-formed character";
}

TEST(WmfDc, AnIndependentPlayerDrawsTheFile) {
    TempFolder folder;
    const fs::path wmf = folder / "view.wmf";
    const fs::path svg = folder / "view.svg";
    {
        // Puts an older file in the way, which close_to_file() has to replace completely for the
        // player to read the result.
        std::ofstream(wmf) << "old";
        WmfDc dc({200, 100});
        draw_sample(dc);
        std::string error;
        ASSERT_TRUE(dc.close_to_file(wmf, &error)) << error;
    }
    ASSERT_EQ(RunProgram({"wmf2svg", "-o", svg.string(), wmf.string()}), 0)
        << "wmf2svg (Debian's libwmf-bin, scripts/install-deps) reads the file";
    std::ifstream in(svg);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("Stage 1"), std::string::npos) << "the text";
    EXPECT_NE(text.find("<polygon"), std::string::npos) << "the triangle";
    EXPECT_NE(text.find("<ellipse"), std::string::npos) << "the ellipse";
    EXPECT_NE(text.find("<line"), std::string::npos) << "the line";
    // The player's picture keeps the box's aspect, two wide to one high.
    const std::size_t w = text.find("width=\""), h = text.find("height=\"");
    ASSERT_NE(w, std::string::npos);
    ASSERT_NE(h, std::string::npos);
    // 7 and 8 are the lengths of the attribute names with their equals sign and quote; stod() then
    // stops at the first character that is not part of the number.
    const double width = std::stod(text.substr(w + 7)), height = std::stod(text.substr(h + 8));
    EXPECT_NEAR(width / height, 2.0, 0.05);

    // The folder does not exist, so opening the file fails: the call returns false and the
    // system's reason ends up in error.
    WmfDc refused({10, 10});
    std::string error;
    EXPECT_FALSE(refused.close_to_file(folder / "missing" / "x.wmf", &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

}  // namespace
}  // namespace plat
