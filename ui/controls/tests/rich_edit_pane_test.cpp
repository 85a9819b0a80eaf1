#include "ui/controls/rich_edit_pane.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/info_document.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

TEST(PropertySummaryRtf, TheTitleIsBoldAndEachLineKeepsItsKind) {
    GKT_InfoSection lines(0);
    lines.add_line(GKT_InfoLineKind::small_text, "Normal Stiffness: 100000 MPa/m");
    lines.add_line(GKT_InfoLineKind::small_heading, "Properties changed in {Stage 2}");
    lines.indent_more();
    lines.add_line(GKT_InfoLineKind::small_text, "Friction angle: 35 \xC2\xB0 \\ back");
    CRichTextCtrl text;
    text.SetContent(PropertySummaryRtf("Joint 1", lines));
    const auto& paragraphs = text.paragraphs();
    ASSERT_GE(paragraphs.size(), 4u);
    EXPECT_EQ(text.GetText().substr(0, text.GetText().find('\n')), "Joint 1");
    const auto& title = paragraphs[0].runs.at(0).format;
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.half_points, 20);
    EXPECT_EQ(paragraphs[1].runs.at(0).format.half_points, 16) << "the property texts at 8 points";
    EXPECT_FALSE(paragraphs[1].runs.at(0).format.bold);
    EXPECT_TRUE(paragraphs[2].runs.at(0).format.underline);
    EXPECT_EQ(paragraphs[2].runs.at(0).text, "Properties changed in {Stage 2}") << "braces escaped";
    EXPECT_EQ(paragraphs[3].runs.at(0).text, "Friction angle: 35 \xC2\xB0 \\ back") << "UTF-8 and backslashes kept";
    EXPECT_EQ(paragraphs[3].format.left_indent, 360);
    EXPECT_EQ(paragraphs[1].format.left_indent, 0);
}

TEST(PropertySummaryRtf, AMessageTakesTheLinesPlace) {
    CRichTextCtrl text;
    text.SetContent(PropertySummaryRtf("Joint 2", "Identical stage numbers in two rows.\nFactors were defined above."));
    EXPECT_EQ(text.GetText().rfind("Joint 2\nIdentical stage numbers in two rows.\nFactors were defined above.", 0), 0u);
}

TEST(RichEditPane, ScrollsByParagraphsAndKeepsTheLastInView) {
    enum : int { IDD = 4510, IDC_PANE = 31 };
    plat::DialogTemplate t;
    t.id = IDD;
    t.size = {120, 80};
    t.add(plat::ControlKind::custom, IDC_PANE, "", 5, 5, 110, 70, plat::WS_TABSTOP);
    plat::Dialog dialog(t);
    CRichEditPane pane;
    ScriptedDialogRunner runner;
    runner.expect(IDD, [&](DialogDriver& d) {
        pane.SubclassDlgItem(IDC_PANE, &d.dialog());
        GKT_InfoSection lines(0);
        for (int i = 0; i < 30; ++i) lines.add_line(GKT_InfoLineKind::small_text, "line " + std::to_string(i));
        pane.SetContent(PropertySummaryRtf("Joint", lines));
        const plat::Image top = d.paint(IDC_PANE);
        d.key(IDC_PANE, plat::VK_NEXT);
        EXPECT_EQ(pane.first_paragraph(), 10);
        EXPECT_FALSE(d.paint(IDC_PANE).same_pixels(top));
        pane.ScrollParagraphs(1000);
        EXPECT_EQ(pane.first_paragraph(), int(pane.text().paragraphs().size()) - 1);
        d.key(IDC_PANE, plat::VK_HOME);
        EXPECT_EQ(pane.first_paragraph(), 0);
        EXPECT_TRUE(d.paint(IDC_PANE).same_pixels(top));
        pane.SetContent("plain text");
        EXPECT_EQ(pane.GetText(), "plain text");
        d.close();
    });
    dialog.DoModal();
}

}  // namespace
