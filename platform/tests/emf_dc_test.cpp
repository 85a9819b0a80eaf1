/*
 * Draws through EmfDc, closes it and takes the resulting metafile apart with a small reader of its
 * own. walk splits the bytes into records, check_objects replays the object and state records, and
 * first, all, in_order and text_of pick out what a test compares. Numbers are little-endian and
 * sit at the fixed offsets of the EMF format, with each record starting with its type and its
 * size. Closing ends the recording, so a test does its measuring with the device before it calls
 * finish. The last tests write to a real folder and look at what is left there.
 */
#include "plat/emf_dc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace plat {
namespace {

namespace fs = std::filesystem;

// Type numbers as they stand in an EMF file. They belong to the file format, so they must not be
// renumbered; the order of the lines has no meaning.
enum : std::uint32_t {
    EMR_HEADER = 1,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_EOF = 14,
    EMR_SETROP2 = 20,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_LINETO = 54,
    EMR_MOVETOEX = 27,
    EMR_SETMITERLIMIT = 58,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_EXTCREATEPEN = 95,
};

using Bytes = std::vector<std::uint8_t>;

// Puts the number together byte by byte, so neither the machine's byte order nor the alignment of
// the offset matters. The shifts are done unsigned because a top byte of 0x80 or more would not
// fit a signed int. The caller makes sure that four bytes are there.
std::int32_t i32(const Bytes& b, std::size_t at) {
    return std::int32_t(std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
                        (std::uint32_t(b[at + 3]) << 24));
}
std::uint32_t u32(const Bytes& b, std::size_t at) { return std::uint32_t(i32(b, at)); }

// A record is kept as a place in the file, not as a copy, so its helpers need the same bytes it
// was found in.
struct Rec {
    std::uint32_t type = 0;
    std::size_t at = 0;  // offset in the file
    std::size_t size = 0;
    // Counts 32-bit fields after the 8 bytes of type and size: field 0 is at offset 8 of the
    // record, field 4 at offset 24.
    std::int32_t arg(const Bytes& b, int i) const { return i32(b, at + 8 + 4 * std::size_t(i)); }
};

// Walks the record chain as a player does; fails the test on a broken chain.
std::vector<Rec> walk(const Bytes& b) {
    std::vector<Rec> out;
    std::size_t at = 0;
    while (at < b.size()) {
        // Type and size take 8 bytes; with fewer left they cannot be read.
        if (b.size() - at < 8) {
            ADD_FAILURE() << "record cut off at " << at;
            break;
        }
        Rec r{u32(b, at), at, u32(b, at + 4)};
        // A size of 0 would keep the loop on the same record for ever. The size is compared with
        // what is left rather than added to the offset, so a huge value cannot overflow.
        if (r.size < 8 || r.size % 4 != 0 || r.size > b.size() - at) {
            ADD_FAILURE() << "record " << r.type << " at " << at << " has size " << r.size;
            break;
        }
        out.push_back(r);
        at += r.size;
        // Stops at the end record even if bytes follow, and the check after the loop then reports
        // them.
        if (r.type == EMR_EOF) break;
    }
    EXPECT_FALSE(out.empty());
    if (!out.empty()) {
        EXPECT_EQ(out.back().type, EMR_EOF);
        EXPECT_EQ(out.back().at + out.back().size, b.size()) << "bytes after the end-of-file record";
    }
    return out;
}

// Plays the object records: creation into a free slot, selection of a live or
// stock object, deletion only of an object no saved or current state selects.
std::string check_objects(const Bytes& b, const std::vector<Rec>& recs) {
    std::set<std::int32_t> live;
    // What one state of the device has selected, one handle for each kind of object.
    struct Sel {
        std::map<int, std::int32_t> by_kind;  // 0 pen, 1 brush, 2 font
    };
    std::map<std::int32_t, int> kind;
    // The last entry is the current state and those below it are the saved ones, so there is
    // always at least one.
    std::vector<Sel> stack(1);
    for (const Rec& r : recs) {
        switch (r.type) {
            case EMR_CREATEPEN:
            case EMR_EXTCREATEPEN:
            case EMR_CREATEBRUSHINDIRECT:
            case EMR_EXTCREATEFONTINDIRECTW: {
                const std::int32_t h = r.arg(b, 0);
                // The insertion fails if the handle is still in use. A handle that was deleted
                // before may be given out again.
                if (!live.insert(h).second) return "object " + std::to_string(h) + " created twice";
                // Written anew at each creation, since a reused handle may now stand for another
                // kind of object.
                kind[h] = r.type == EMR_CREATEBRUSHINDIRECT ? 1 : r.type == EMR_EXTCREATEFONTINDIRECTW ? 2 : 0;
                break;
            }
            case EMR_SELECTOBJECT: {
                const std::int32_t h = r.arg(b, 0);
                if (h < 0) {  // stock: brushes 0-5, pens 6-8, fonts above
                    // A stock handle has its top bit set, which makes it negative. Without that
                    // bit the index remains: 0x80000008 gives 8, a pen.
                    const int index = h & 0x7fffffff;
                    stack.back().by_kind[index <= 5 ? 1 : index <= 8 ? 0 : 2] = h;
                    break;
                }
                if (!live.count(h)) return "object " + std::to_string(h) + " selected but not alive";
                stack.back().by_kind[kind[h]] = h;
                break;
            }
            case EMR_DELETEOBJECT: {
                const std::int32_t h = r.arg(b, 0);
                if (!live.count(h)) return "object " + std::to_string(h) + " deleted but not alive";
                // Looks through the saved states as well, because a later restore would select the
                // object again.
                for (const Sel& s : stack)
                    for (const auto& [k, sel] : s.by_kind)
                        if (sel == h) return "object " + std::to_string(h) + " deleted while selected";
                live.erase(h);
                break;
            }
            case EMR_SAVEDC: stack.push_back(stack.back()); break;
            case EMR_RESTOREDC: {
                const int rel = r.arg(b, 0);
                // Only relative levels are accepted. With three entries, -2 goes back to the
                // first, while -3 would leave no state and is refused.
                if (rel >= 0 || -rel >= int(stack.size())) return "restore to a level never saved";
                stack.resize(stack.size() - std::size_t(-rel));
                break;
            }
            default: break;
        }
    }
    // An empty string means that no rule was broken.
    return {};
}

std::vector<std::uint32_t> types(const std::vector<Rec>& recs) {
    std::vector<std::uint32_t> t;
    for (const Rec& r : recs) t.push_back(r.type);
    return t;
}

// Each wanted type appears, in this order (other records may lie between).
bool in_order(const std::vector<Rec>& recs, const std::vector<std::set<std::uint32_t>>& wanted) {
    // Index of the type awaited next. One record can satisfy at most one entry, so a type wanted
    // twice needs two records.
    std::size_t w = 0;
    for (const Rec& r : recs)
        if (w < wanted.size() && wanted[w].count(r.type)) ++w;
    return w == wanted.size();
}

// Searches from the given index and returns null if there is none. The pointer leads into recs, so
// the vector must outlive it and stay unchanged.
const Rec* first(const std::vector<Rec>& recs, std::uint32_t type, std::size_t from = 0) {
    for (std::size_t i = from; i < recs.size(); ++i)
        if (recs[i].type == type) return &recs[i];
    return nullptr;
}

// Pointers into recs again, in file order; the same care about its lifetime applies.
std::vector<const Rec*> all(const std::vector<Rec>& recs, std::uint32_t type) {
    std::vector<const Rec*> out;
    for (const Rec& r : recs)
        if (r.type == type) out.push_back(&r);
    return out;
}

// The text of an EXTTEXTOUTW record and its advances.
struct TextRec {
    Point ref;
    std::uint32_t options = 0;
    Rect clip;
    std::u16string text;
    std::vector<int> dx;
};

TextRec text_of(const Bytes& b, const Rec& r) {
    // type, size, bounds(4), graphics mode, x scale, y scale, then EMRTEXT.
    const std::size_t t = r.at + 36;
    TextRec out;
    out.ref = {i32(b, t), i32(b, t + 4)};
    // The offsets of the string and of the advances count from the start of the record, not from
    // t, so r.at is added when they are used.
    const std::uint32_t n = u32(b, t + 8), off_string = u32(b, t + 12);
    out.options = u32(b, t + 16);
    out.clip = {i32(b, t + 20), i32(b, t + 24), i32(b, t + 28), i32(b, t + 32)};
    const std::uint32_t off_dx = u32(b, t + 36);
    for (std::uint32_t i = 0; i < n; ++i)
        out.text += char16_t(b[r.at + off_string + 2 * i] | (b[r.at + off_string + 2 * i + 1] << 8));
    // An offset of zero means that the record carries no advances, and dx stays empty.
    if (off_dx)
        for (std::uint32_t i = 0; i < n; ++i) out.dx.push_back(i32(b, r.at + off_dx + 4 * i));
    return out;
}

// Failure is reported here but a null pointer still comes back, so each caller asserts the result
// before drawing.
std::unique_ptr<EmfDc> make(Size pixels = {200, 150}) {
    std::string error;
    std::unique_ptr<EmfDc> dc = EmfDc::create(EmfDc::frame_of(pixels), "Orvexa", "Copy", &error);
    EXPECT_TRUE(dc) << error;
    return dc;
}

// Closes the device and hands over the file. A failed close fails the test and gives no bytes,
// which the size check or walk then trips over.
Bytes finish(EmfDc& dc) {
    std::string error;
    std::optional<Bytes> bytes = dc.close(&error);
    EXPECT_TRUE(bytes) << error;
    return bytes ? *bytes : Bytes{};
}

TEST(EmfDc, SmallDrawingGivesAWellFormedMetafile) {
    std::unique_ptr<EmfDc> dc = make();
    ASSERT_TRUE(dc);
    dc->SelectObject(Pen{PS_DASH, 1, rgb(255, 0, 0)});
    dc->MoveTo(10, 10);
    dc->LineTo(190, 10);
    dc->Polyline({{10, 20}, {50, 60}, {90, 20}});
    dc->SelectObject(Brush::hatched(HS_CROSS, rgb(0, 128, 0)));
    dc->Polygon({{20, 80}, {80, 80}, {50, 130}});
    dc->SelectObject(Brush::solid(rgb(0, 0, 255)));
    dc->Ellipse(100, 80, 180, 130);
    // The size is in tenths of a point, so 100 is a 10-point font.
    dc->SelectObject(point_font(100, "Arial", *dc));
    dc->SetTextColor(rgb(10, 20, 30));
    dc->SetBkMode(TRANSPARENT);
    dc->TextOut(12, 140, "Hi");
    // Measured while the font is still selected and the device open, for the comparison with the
    // recorded advances at the end.
    const int text_width = dc->GetTextExtent("Hi").cx;
    const Bytes b = finish(*dc);
    // The header fields read below sit at fixed offsets, so a shorter file must stop the test
    // here.
    ASSERT_GE(b.size(), 108u);

    // The header.
    EXPECT_EQ(u32(b, 0), EMR_HEADER);
    EXPECT_EQ(u32(b, 40), 0x464D4520u) << "signature \" EMF\"";
    EXPECT_EQ(u32(b, 48), b.size()) << "nBytes";
    const Rect frame = EmfDc::frame_of({200, 150});
    // At 96 dpi, 200 pixels are 200 * 2540 / 96 = 5291.7 hundredths of a millimetre and 150 are
    // 3968.8; both are rounded to the nearest whole number.
    EXPECT_EQ(frame, (Rect{0, 0, 5292, 3969}));
    EXPECT_EQ((Rect{i32(b, 24), i32(b, 28), i32(b, 32), i32(b, 36)}), frame) << "frame in 0.01 mm";
    EXPECT_EQ((Rect{i32(b, 8), i32(b, 12), i32(b, 16), i32(b, 20)}), (Rect{0, 0, 200, 150})) << "bounds in pixels";
    EXPECT_EQ((Size{i32(b, 72), i32(b, 76)}), (Size{1024, 768})) << "reference device";
    // 96 dpi: the frame and the drawing agree in scale.
    EXPECT_EQ((Size{i32(b, 80), i32(b, 84)}), (Size{271, 203}));
    const std::uint32_t n_description = u32(b, 60), off_description = u32(b, 64);
    // Six letters, a zero, four letters and two closing zeros make 13 characters.
    ASSERT_EQ(n_description, 13u);
    // The description has to lie inside the header record, whose size is at offset 4.
    ASSERT_LE(off_description + 2 * n_description, u32(b, 4));
    std::u16string description;
    for (std::uint32_t i = 0; i < n_description; ++i)
        description += char16_t(b[off_description + 2 * i] | (b[off_description + 2 * i + 1] << 8));
    // The length is given because the text contains zeros; without it the string would end after
    // the first name.
    EXPECT_EQ(description, std::u16string(u"Orvexa\0Copy\0\0", 13));

    // The chain.
    const std::vector<Rec> recs = walk(b);
    EXPECT_EQ(u32(b, 52), recs.size()) << "nRecords";
    // Run after walk, since it reads the fields of each record and relies on the offsets found
    // there.
    EXPECT_EQ(check_objects(b, recs), "");
    EXPECT_EQ(first(recs, EMR_SETMITERLIMIT), nullptr) << "a marker record was left in";
    EXPECT_TRUE(in_order(recs, {{EMR_HEADER},
                                {EMR_CREATEPEN},
                                {EMR_SELECTOBJECT},
                                {EMR_MOVETOEX},
                                {EMR_LINETO},
                                {EMR_POLYLINE16, EMR_POLYLINE},
                                {EMR_CREATEBRUSHINDIRECT},
                                {EMR_POLYGON16, EMR_POLYGON},
                                {EMR_CREATEBRUSHINDIRECT},
                                {EMR_ELLIPSE},
                                {EMR_EXTCREATEFONTINDIRECTW},
                                {EMR_EXTTEXTOUTW},
                                {EMR_EOF}}));

    // The dashed red pen, the green cross hatch, the 10-point font.
    const std::vector<const Rec*> pens = all(recs, EMR_CREATEPEN);
    ASSERT_FALSE(pens.empty());
    // The last one is taken because an earlier pen may have been written before the dashed one.
    const Rec& pen = *pens.back();
    EXPECT_EQ(pen.arg(b, 1), PS_DASH);
    // The colour follows the handle, the style and the two numbers of the width: 8 + 4 + 4 + 8 =
    // 24.
    EXPECT_EQ(u32(b, pen.at + 8 + 16), rgb(255, 0, 0));
    // The distance from the start of the vector is the pen's index, and starting there skips
    // brushes made before the pen. This works because pen refers to an element of recs itself.
    const Rec* hatch = first(recs, EMR_CREATEBRUSHINDIRECT, std::size_t(&pen - recs.data()));
    ASSERT_TRUE(hatch);
    EXPECT_EQ(hatch->arg(b, 1), 2) << "BS_HATCHED";
    EXPECT_EQ(u32(b, hatch->at + 16), rgb(0, 128, 0));
    EXPECT_EQ(hatch->arg(b, 3), HS_CROSS);
    const Rec* font = first(recs, EMR_EXTCREATEFONTINDIRECTW);
    ASSERT_TRUE(font);
    // 10 * 96 / 72 is 13.3, rounded to 13. The minus sign means the height of the characters
    // without the internal leading.
    EXPECT_EQ(font->arg(b, 1), -13) << "10 points at 96 dpi";
    const Rec* text = first(recs, EMR_EXTTEXTOUTW);
    ASSERT_TRUE(text);
    const TextRec t = text_of(b, *text);
    EXPECT_EQ(t.text, u"Hi");
    EXPECT_EQ(t.ref, (Point{12, 140}));
    ASSERT_EQ(t.dx.size(), 2u);
    EXPECT_GT(t.dx[0], 0);
    EXPECT_EQ(t.dx[0] + t.dx[1], text_width) << "advances add up to the measured width";
}

TEST(EmfDc, RecordsRop2ClippingChordPieAndBitmapsOfItsOwn) {
    std::unique_ptr<EmfDc> dc = make();
    ASSERT_TRUE(dc);
    // Returns the mode that was set before, here the default.
    EXPECT_EQ(dc->SetROP2(R2_XORPEN), R2_COPYPEN);
    dc->MoveTo(0, 0);
    dc->LineTo(50, 50);
    EXPECT_EQ(dc->SaveDC(), 1);
    // A geometric pen does not fit the plain pen record, so the extended one is expected below.
    dc->SelectObject(Pen{PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_FLAT, 4, rgb(0, 0, 255)});
    EXPECT_EQ(dc->IntersectClipRect(10, 20, 60, 70), SIMPLEREGION);
    Rect box;
    dc->GetClipBox(box);
    EXPECT_EQ(box, (Rect{10, 20, 60, 70}));
    dc->Chord({10, 10, 50, 50}, {50, 30}, {30, 10});
    dc->Pie({60, 10, 100, 50}, {100, 30}, {80, 10});
    EXPECT_TRUE(dc->RestoreDC(-1));
    // Leaving the saved state opens the clip to the whole 200 by 150 area again.
    dc->GetClipBox(box);
    EXPECT_EQ(box, (Rect{0, 0, 200, 150}));
    // The mode was set before SaveDC, so the restore keeps it.
    EXPECT_EQ(dc->GetROP2(), R2_XORPEN);
    dc->Rectangle(5, 5, 20, 20);
    Image image(3, 2, rgb(255, 255, 255));
    // Two opposite corners get different colours, so rows written in the wrong order or swapped
    // colour bytes would be noticed.
    image.set_pixel(0, 0, rgb(255, 0, 0));
    image.set_pixel(2, 1, rgb(0, 0, 255));
    dc->BitBlt(100, 100, 3, 2, image, 0, 0);
    const Bytes b = finish(*dc);

    const std::vector<Rec> recs = walk(b);
    EXPECT_EQ(u32(b, 48), b.size());
    EXPECT_EQ(u32(b, 52), recs.size());
    EXPECT_EQ(check_objects(b, recs), "");
    EXPECT_TRUE(in_order(recs, {{EMR_SETROP2},
                                {EMR_LINETO},
                                {EMR_SAVEDC},
                                {EMR_INTERSECTCLIPRECT},
                                {EMR_EXTCREATEPEN},
                                {EMR_CHORD},
                                {EMR_PIE},
                                {EMR_RESTOREDC},
                                {EMR_RECTANGLE},
                                {EMR_STRETCHDIBITS}}))
        << ::testing::PrintToString(types(recs));

    std::vector<int> rops;
    for (const Rec* r : all(recs, EMR_SETROP2)) rops.push_back(r->arg(b, 0));
    // Neither saving nor restoring writes the mode again, so there are exactly two records.
    EXPECT_EQ(rops, (std::vector<int>{R2_COPYPEN, R2_XORPEN})) << "the default, then the xor pen";
    const Rec* clip = first(recs, EMR_INTERSECTCLIPRECT);
    ASSERT_TRUE(clip);
    EXPECT_EQ((Rect{clip->arg(b, 0), clip->arg(b, 1), clip->arg(b, 2), clip->arg(b, 3)}), (Rect{10, 20, 60, 70}));
    const Rec* chord = first(recs, EMR_CHORD);
    ASSERT_TRUE(chord);
    // 8 bytes of type and size, then eight numbers: the box in fields 0 to 3, the start point in 4
    // and 5, the end point in 6 and 7.
    EXPECT_EQ(chord->size, 40u);
    EXPECT_EQ(chord->arg(b, 4), 50);
    EXPECT_EQ(chord->arg(b, 7), 10);
    const Rec* restore = first(recs, EMR_RESTOREDC);
    ASSERT_TRUE(restore);
    EXPECT_EQ(restore->arg(b, 0), -1);

    // The bitmap: 3 x 2 pixels at (100, 100), bottom-up 32-bit rows.
    const Rec* blit = first(recs, EMR_STRETCHDIBITS);
    ASSERT_TRUE(blit);
    EXPECT_EQ(blit->arg(b, 4), 100);
    EXPECT_EQ(blit->arg(b, 5), 100);
    EXPECT_EQ(blit->arg(b, 16), 3) << "destination width";
    EXPECT_EQ(blit->arg(b, 17), 2) << "destination height";
    // The record holds two offsets counted from its own start: the bitmap header's at 48 and the
    // pixels' at 56.
    const std::size_t bmi = blit->at + u32(b, blit->at + 48), bits = blit->at + u32(b, blit->at + 56);
    EXPECT_EQ(i32(b, bmi + 4), 3);
    EXPECT_EQ(i32(b, bmi + 8), 2);
    // 3 * 2 pixels of 4 bytes each make 24.
    ASSERT_LE(bits + 24, blit->at + blit->size);
    // Rows are stored from the bottom up, so the pixel at (2, 1) is the third one, at byte 8, and
    // the one at (0, 0) begins the second row at byte 12. Blue is the lowest byte here, the
    // reverse of what rgb gives.
    EXPECT_EQ(u32(b, bits + 8), 0x0000FFu) << "bottom row, right pixel: blue";
    EXPECT_EQ(u32(b, bits + 12), 0xFF0000u) << "top row, left pixel: red";
}

TEST(EmfDc, DrawTextLaysOutLinesAsTheScreenDoes) {
    std::unique_ptr<EmfDc> dc = make();
    ASSERT_TRUE(dc);
    Image image(200, 150);
    // A screen device with the same font answers the same questions, and the metafile has to agree
    // with it.
    CairoDc screen(image);
    const Font font = point_font(100, "Arial", *dc);
    dc->SelectObject(font);
    screen.SelectObject(font);
    // An alignment that does not suit DrawText, set to show that the layout does not depend on it
    // and that it is put back.
    dc->SetTextAlign(TA_BASELINE | TA_RIGHT);

    // The ampersand marks the letter after it and is not part of the text drawn, so the first
    // record below says "Open".
    const std::string text = "&Open\nSecond line";
    Rect calc{10, 10, 10, 10}, screen_calc = calc;
    EXPECT_EQ(dc->DrawText(text, calc, DT_CALCRECT), screen.DrawText(text, screen_calc, DT_CALCRECT));
    EXPECT_EQ(calc, screen_calc);

    Rect rect{10, 10, 190, 100};
    const int height = dc->DrawText(text, rect, DT_CENTER);
    Rect single{0, 100, 200, 140};
    dc->DrawText("Label", single, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOCLIP);
    EXPECT_EQ(dc->GetTextAlign(), unsigned(TA_BASELINE | TA_RIGHT));
    const int line = dc->GetTextExtent("").cy;
    EXPECT_EQ(height, 2 * line);
    const Bytes b = finish(*dc);

    const std::vector<Rec> recs = walk(b);
    const std::vector<const Rec*> texts = all(recs, EMR_EXTTEXTOUTW);
    // Two lines and the label. The call with DT_CALCRECT only measured and left no record.
    ASSERT_EQ(texts.size(), 3u);
    const TextRec first_line = text_of(b, *texts[0]), second_line = text_of(b, *texts[1]), label = text_of(b, *texts[2]);
    EXPECT_EQ(first_line.text, u"Open");
    EXPECT_EQ(second_line.text, u"Second line");
    // The rectangle is 180 wide, and half of what the text leaves free goes to the left of it.
    EXPECT_EQ(first_line.ref, (Point{10 + (180 - screen.GetTextExtent("Open").cx) / 2, 10}));
    EXPECT_EQ(second_line.ref, (Point{10 + (180 - screen.GetTextExtent("Second line").cx) / 2, 10 + line}));
    EXPECT_EQ(first_line.options & 0x4u, 0x4u) << "clipped to the rectangle";
    EXPECT_EQ(first_line.clip, rect);
    // Right-aligned to 200, and centred in a height of 40 by putting half the free space above.
    EXPECT_EQ(label.ref, (Point{200 - screen.GetTextExtent("Label").cx, 100 + (40 - line) / 2}));
    EXPECT_EQ(label.options & 0x4u, 0u) << "DT_NOCLIP";

    // The lines go out top-left aligned, and the caller's alignment is back after.
    std::vector<std::uint32_t> aligns;
    // 22 is the type of the record that sets the text alignment, with the flags as its one field.
    for (const Rec& r : recs)
        if (r.type == 22) aligns.push_back(u32(b, r.at + 8));
    ASSERT_GE(aligns.size(), 3u);
    EXPECT_EQ(aligns.back(), unsigned(TA_BASELINE | TA_RIGHT));
    // The last two records show the order: top-left for drawing, then the caller's setting again.
    EXPECT_EQ(aligns[aligns.size() - 2], unsigned(TA_LEFT | TA_TOP));
}

TEST(EmfDc, ObjectsLiveAsLongAsAStateSelectsThem) {
    std::unique_ptr<EmfDc> dc = make();
    ASSERT_TRUE(dc);
    const Pen red{PS_SOLID, 2, rgb(255, 0, 0)}, green{PS_DOT, 1, rgb(0, 255, 0)};
    dc->SelectObject(red);
    dc->LineTo(10, 10);
    // Two levels with the same red pen; the changes below happen above both of them.
    dc->SaveDC();
    dc->SaveDC();
    dc->SelectObject(green);
    dc->LineTo(20, 20);
    dc->SelectObject(Brush::null());
    dc->SelectObject(Pen{PS_NULL, 1, 0});
    dc->Rectangle(0, 0, 5, 5);
    // A positive number names a level, so this drops both saves at once. In the file it must
    // appear as a step back relative to the current level, because check_objects refuses anything
    // else.
    EXPECT_TRUE(dc->RestoreDC(1));
    EXPECT_EQ(dc->GetPen(), red);
    // Level 1 was used up by the restore, so a second try fails and must leave the red pen in
    // place.
    EXPECT_FALSE(dc->RestoreDC(1)) << "that level is gone";
    dc->LineTo(30, 30);
    // The green pen was dropped with its state and is asked for again, so it must be alive once
    // more before it is selected.
    dc->SelectObject(green);
    dc->LineTo(40, 40);
    const Bytes b = finish(*dc);
    const std::vector<Rec> recs = walk(b);
    EXPECT_EQ(check_objects(b, recs), "");
    // Back at the saved state the red pen is selected again without a new one.
    std::size_t red_pens = 0;
    // The colour is at offset 24 of the record, as for the dashed pen in the first test.
    for (const Rec* r : all(recs, EMR_CREATEPEN))
        if (u32(b, r->at + 24) == rgb(255, 0, 0)) ++red_pens;
    EXPECT_EQ(red_pens, 1u);
    EXPECT_FALSE(all(recs, EMR_DELETEOBJECT).empty()) << "the green pen goes when the state drops it";
}

TEST(EmfDc, AnswersAsA96DpiMetafileDevice) {
    std::unique_ptr<EmfDc> dc = make();
    ASSERT_TRUE(dc);
    // The sizes in millimetres follow from the pixels: 1024 * 25.4 / 96 is 270.9, so 271, and 768
    // gives 203.2, so 203.
    const struct {
        int index;
        int value;
    } cases[] = {{LOGPIXELSX, 96}, {LOGPIXELSY, 96}, {HORZRES, 1024}, {VERTRES, 768}, {HORZSIZE, 271}, {VERTSIZE, 203}};
    for (const auto& c : cases) EXPECT_EQ(dc->GetDeviceCaps(c.index), c.value) << c.index;
    EXPECT_TRUE(dc->IsMetafile());
    EXPECT_FALSE(dc->IsPrinting());
    // 8 points are 8 * 96 / 72 = 10.7 pixels, rounded to 11.
    EXPECT_EQ(point_font(80, "Arial", *dc).height, -11);
}

// Gives each test an empty folder of its own and removes it afterwards.
class EmfDcFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id is in the name so that test programs running at the same time do not
        // share the folder. One left over from an earlier run under the same id is removed first.
        dir_ = fs::temp_directory_path() / ("quarvel-emf-dc-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(EmfDcFileTest, WritesTheFileAndClosesOnce) {
    std::unique_ptr<EmfDc> dc = make({64, 48});
    ASSERT_TRUE(dc);
    dc->Rectangle(1, 1, 30, 20);
    const fs::path path = dir_ / "copy.emf";
    std::string error;
    ASSERT_TRUE(dc->close_to_file(path, &error)) << error;
    EXPECT_TRUE(dc->is_closed());
    std::ifstream in(path, std::ios::binary);
    const Bytes b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GE(b.size(), 108u);
    EXPECT_EQ(u32(b, 48), b.size());
    // The record count in the header covers each record of the chain, the header and the end
    // record included.
    EXPECT_EQ(u32(b, 52), walk(b).size());

    // A second close is refused with a message instead of writing another file.
    EXPECT_FALSE(dc->close(&error));
    EXPECT_EQ(error, "the metafile is already closed");
    dc->LineTo(5, 5);  // records nothing, harms nothing
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path());
    // The folder holds the finished file and nothing else, whatever was used on the way to it.
    EXPECT_EQ(left, std::vector<fs::path>{path}) << "no temporary file left behind";
}

TEST_F(EmfDcFileTest, FailedSaveLeavesTheOldFile) {
    // The parent folder does not exist, so the file cannot be created, and saving must not make
    // the folder up.
    const fs::path path = dir_ / "missing" / "copy.emf";
    std::unique_ptr<EmfDc> dc = make();
    ASSERT_TRUE(dc);
    std::string error;
    EXPECT_FALSE(dc->close_to_file(path, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(path));

    const fs::path old = dir_ / "old.emf";
    std::ofstream(old) << "old";
    // Without write permission on the folder no file in it can be created, renamed or removed,
    // though old.emf itself can still be read.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    std::unique_ptr<EmfDc> again = make();
    ASSERT_TRUE(again);
    const bool saved = again->close_to_file(old, &error);
    // Given back before the checks, since TearDown needs the permission to delete the folder.
    fs::permissions(dir_, fs::perms::owner_all);
    // Root is not held back by permissions, so its save may succeed and the checks apply to
    // ordinary users only.
    if (::geteuid() != 0) {
        EXPECT_FALSE(saved);
        std::ifstream in(old);
        std::string content;
        in >> content;
        EXPECT_EQ(content, "old");
    }
}

}  // namespace
}  // namespace plat
