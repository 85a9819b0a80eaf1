#include "framework/cad/controls/markup_label.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/dialog.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/recording_dc.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using plat::rgb;

// What a paint drew: each text with its left edge, vertical offset and colour.
struct Drawn {
    std::string text;
    int left;
    int top;
    plat::Colour colour;
    friend bool operator==(const Drawn&, const Drawn&) = default;
};

std::ostream& operator<<(std::ostream& os, const Drawn& d) {
    return os << "('" << d.text << "' " << d.left << "," << d.top << " #" << std::hex << d.colour << std::dec << ")";
}

std::vector<Drawn> paint(CMarkupLabel& label, RecordingDc& dc) {
    dc.clear();
    label.draw(dc, {0, 0, 400, 30});
    std::vector<Drawn> out;
    for (std::size_t i : dc.find("DrawText"))
        out.push_back({dc.calls()[i].text, dc.calls()[i].args[0], dc.calls()[i].args[1], dc.calls()[i].colour});
    return out;
}

std::string describe(const std::vector<CMarkupLabel::Run>& runs) {
    std::string out;
    for (const CMarkupLabel::Run& r : runs) {
        out += r.kind == CMarkupLabel::tag_run ? "[" + r.text + (r.parameter.empty() ? "" : r.parameter + ">") + "]"
                                               : "'" + r.text + "'";
    }
    return out;
}

TEST(MarkupLabel, SplitsItsTextIntoTextAndTagRuns) {
    struct Case {
        const char* name;
        const char* text;
        bool ignore_case;
        const char* runs;
    };
    const Case cases[] = {
        {"tags between texts", "a<b>b</b>c", true, "'a'[<b>]'b'[</b>]'c'"},
        {"a parameter runs to the next >", "<color=red>Red</color> more", true, "[<color=red>]'Red'[</color>]' more'"},
        {"capitals keep their case", "<B>Bold</B>", true, "[<B>]'Bold'[</B>]"},
        {"capitals are text when case counts", "<B>Bold</B>", false, "'<B>Bold</B>'"},
        {"no closing > leaves the tag as text", "x<size=12 y", true, "'x''<size=12 y'"},
        {"later tags are found only in text", "<face=<b>>z", true, "[<face=<b>]'>z'"},
        {"an empty text has no runs", "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMarkupLabel label;
        label.set_ignore_case(c.ignore_case);
        label.SetWindowText(c.text);
        EXPECT_EQ(describe(label.runs()), c.runs);
    }
}

// RecordingDc measures 7 pixels a character.
TEST(MarkupLabel, PaintsTheRunsOneAfterTheOther) {
    const plat::Colour saved = rgb(1, 2, 3);
    struct Case {
        const char* name;
        const char* text;
        std::vector<Drawn> drawn;
    };
    const Case cases[] = {
        {"a colour and back", "<color=red>Red</color> more",
         {{"Red", 0, 0, rgb(255, 0, 0)}, {" more", 21, 0, saved}}},
        {"a colour by its parts", "<color=0,128,255>x", {{"x", 0, 0, rgb(0, 128, 255)}}},
        {"one comma is a name, refused, painted as written", "<color=12,34>rest",
         {{"<color=12,34>", 0, 0, saved}, {"rest", 91, 0, saved}}},
        {"an unknown name is refused", "<color=puce>p", {{"<color=puce>", 0, 0, saved}, {"p", 84, 0, saved}}},
        {"a size of 0 is refused", "<size=0>a", {{"<size=0>", 0, 0, saved}, {"a", 56, 0, saved}}},
        {"a size of 500 is refused", "<size=500>a", {{"<size=500>", 0, 0, saved}, {"a", 70, 0, saved}}},
        {"a tag without > paints as text", "x<up=5", {{"x", 0, 0, saved}, {"<up=5", 7, 0, saved}}},
        // The typical height is 14: two thirds of it is 9.
        {"raised and lowered text", "a<sup>2</sup>b<sub>i</sub>", {{"a", 0, 0, saved}, {"2", 7, -9, saved},
                                                                    {"b", 14, 0, saved}, {"i", 21, 9, saved}}},
        {"moves by a percentage of the typical height", "<up=50>u<down=100>d",
         {{"u", 0, -7, saved}, {"d", 7, 7, saved}}},
        {"colour tables without the entry give magenta", "<color_object=2>o<color_global=0>g",
         {{"o", 0, 0, rgb(255, 0, 255)}, {"g", 7, 0, rgb(255, 0, 255)}}},
        {"an empty text paints nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMarkupLabel label;
        label.SetWindowText(c.text);
        RecordingDc dc;
        dc.SetTextColor(saved);
        EXPECT_EQ(paint(label, dc), c.drawn);
        EXPECT_EQ(dc.GetTextColor(), saved) << "the colour is put back";
    }
}

TEST(MarkupLabel, TagsChangeTheFontOfWhatFollows) {
    CMarkupLabel label;
    plat::Font window;
    window.face = "MS Shell Dlg";
    window.height = -11;
    label.SetFont(window);
    label.colour_table() = {rgb(10, 20, 30)};
    label.SetWindowText("<b>b</b><i>i<sym>s</sym><face=Courier>c<std><size=+3>p<size=*2>q<sup>r<color_object=0>o");
    RecordingDc dc({800, 600}, 96);
    paint(label, dc);
    std::vector<std::string> fonts;
    for (std::size_t i : dc.find("SelectFont")) {
        const RecordingDc::Call& call = dc.calls()[i];
        fonts.push_back(call.text + " " + std::to_string(call.args[0]) + " " + std::to_string(call.args[3]));
    }
    // The window's font, then one per painted run, then the window's again.
    const std::vector<std::string> expected = {
        "MS Shell Dlg -11 400", "MS Shell Dlg -11 700", "MS Shell Dlg -11 400", "Symbol -11 400",
        "Courier -11 400",      "MS Shell Dlg -15 400", "MS Shell Dlg -30 400", "MS Shell Dlg -34 400",
        "MS Shell Dlg -34 400", "Arial 0 400"};
    EXPECT_EQ(fonts, expected);
    EXPECT_EQ(dc.calls()[dc.find("DrawText").back()].colour, rgb(10, 20, 30));
    EXPECT_EQ(dc.GetFont(), plat::Font{}) << "the context's font is put back";
}

TEST(MarkupLabel, TheTagTableHoldsTheTagsInOrder) {
    CMarkupLabel::RegisterTags();
    const std::vector<CMarkupLabel::Run>& tags = CMarkupLabel::tags();
    ASSERT_EQ(tags.size(), 24u);
    EXPECT_EQ(tags[0].text, "<face=");
    EXPECT_EQ(tags[0].second, "Font Face Name");
    EXPECT_EQ(tags[7].text, "<center>");
    EXPECT_EQ(tags[23].text, "</color>");
    CMarkupLabel::AddTag("<hl>", "Highlight");
    EXPECT_EQ(CMarkupLabel::tags().back().second, "Highlight");
    {
        // A tag without a meaning here is painted as written.
        CMarkupLabel label;
        label.SetWindowText("<hl>x");
        RecordingDc dc;
        EXPECT_EQ(paint(label, dc).front().text, "<hl>");
    }
    CMarkupLabel::RegisterTags();
    EXPECT_EQ(CMarkupLabel::tags().size(), 24u);
}

// A colour legend of four labels, as a dialog places them.
class LegendDialog : public plat::Dialog {
public:
    enum : int { IDD = 4310, IDC_FIRST = 20, IDC_WRAPPED = 30 };
    static constexpr const char* texts[] = {"<color=red>Red</color>", "<color=yellow>Yellow</color>",
                                            "<color=green>Green</color>", "<color=orange>Orange</color>"};

    LegendDialog()
        : plat::Dialog([] {
              plat::DialogTemplate t;
              t.id = IDD;
              t.size = {200, 120};
              for (int i = 0; i < 4; ++i) CMarkupLabel::add_to(t, IDC_FIRST + i, texts[i], 10, 10 + 14 * i, 60, 10);
              CMarkupLabel::add_to(t, IDC_WRAPPED, "<wordbreak>one two three four", 100, 10, 30, 40);
              return t;
          }()) {}

    bool OnInitDialog() override {
        plat::Dialog::OnInitDialog();
        for (int i = 0; i < 4; ++i) labels[i].SubclassDlgItem(IDC_FIRST + i, this);
        wrapped.SubclassDlgItem(IDC_WRAPPED, this);
        return true;
    }

    CMarkupLabel labels[4];
    CMarkupLabel wrapped;
};

TEST(MarkupLabel, PaintsAsADialogsControl) {
    const plat::Colour colours[] = {rgb(255, 0, 0), rgb(255, 255, 0), rgb(0, 255, 0), rgb(255, 104, 32)};
    plat::fake::ScriptedDialogRunner runner;
    LegendDialog dialog;
    runner.expect(LegendDialog::IDD, [&](plat::fake::DialogDriver& driver) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(LegendDialog::texts[i]);
            ASSERT_EQ(driver.item(LegendDialog::IDC_FIRST + i)->class_name(), CMarkupLabel::class_name);
            EXPECT_EQ(dialog.labels[i].GetWindowText(), LegendDialog::texts[i]) << "the control's text is the label's";
            EXPECT_EQ(dialog.labels[i].GetFont(), plat::dialog_font());
            const plat::Image image = driver.paint(LegendDialog::IDC_FIRST + i);
            const plat::Rect word = plat::fake::extent_of(image, colours[i]);
            EXPECT_FALSE(word.is_empty()) << "the word in its colour";
            // Only the word is painted: no tag text in the saved colour.
            EXPECT_EQ(plat::fake::count_colour(image, rgb(0, 0, 0), image.bounds()), 0);
        }

        // The text set on the label is the control's, and paints anew.
        dialog.labels[0].SetWindowText("<color=blue>Blue</color>");
        EXPECT_EQ(driver.item(LegendDialog::IDC_FIRST)->GetWindowText(), "<color=blue>Blue</color>");
        const plat::Image blue = driver.paint(LegendDialog::IDC_FIRST);
        EXPECT_FALSE(plat::fake::extent_of(blue, rgb(0, 0, 255)).is_empty());
        EXPECT_TRUE(plat::fake::extent_of(blue, rgb(255, 0, 0)).is_empty());

        // <wordbreak> wraps the words to the label's width.
        const plat::Image wrapped = driver.paint(LegendDialog::IDC_WRAPPED);
        const plat::Rect ink = plat::fake::extent_of(wrapped, rgb(0, 0, 0));
        EXPECT_GT(ink.height(), -2 * plat::dialog_font().height) << "more than two lines";
        EXPECT_LE(ink.right, wrapped.width());
    });
    dialog.DoModal();
}

}  // namespace
