/*
 * Imports DXF text made in memory into a model document and checks which entities come out of it,
 * and what the user is shown when nothing does. The drawing is put together from polylines and
 * points on named layers, wrapped by file() and passed to import_text(), after which count() and
 * of_type() look the entities up by type code. One document serves a whole test, so a loop of
 * imports has to empty it with fresh_model() before each case. Dialogs and message boxes are
 * answered by script, and the answers have to be in place before the import starts.
 */
#include "exchange/dxf/model_dxf_exchange.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/tests/exchange_fixture.h"
#include "mesh/generator/mesh_options.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/analysis/dxf_import_error_dialog.h"

namespace {

using namespace dxf_text;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

// Offsets of real-world size: at(10, 20) is (500010, 4500020). Such values, and the halves used
// below, are exact in a double, so a coordinate can be compared with == after the import.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;

DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }
// A closed square of lines on the layer.
std::string square(const std::string& layer, double left, double bottom, double side) {
    // The true closes the ring, so the first corner is not repeated: four points are passed,
    // counter-clockwise from the lower left.
    return lwpolyline(layer, {at(left, bottom), at(left + side, bottom), at(left + side, bottom + side), at(left, bottom + side)}, true);
}
// The model every import below goes into: an external box of 100 around
// what the file holds.
std::string external() { return square("EXTERNAL", 0, 0, 100); }

class ModelDxfExchangeTest : public ExchangeFixture {
protected:
    ModelDxfExchangeTest() : ExchangeFixture("model_dxf_exchange") {}

    // What the import showed in the DXF Import Error dialog; empty when it
    // showed none.
    std::string error_shown(const std::string& text, const CDxfKinds& kinds = AllDxfKinds(), bool single = false) {
        std::string shown;
        ScriptedDialogRunner runner;
        runner.expect(CDXFImportErrorDialog::IDD, [&](DialogDriver& d) {
            shown = d.dialog().GetDlgItemText(CDXFImportErrorDialog::IDC_TEXT);
            d.click(plat::IDOK);
        });
        // The import first: the order the macro reads its two values in is
        // the compiler's (gcc reads the second first).
        const bool imported = import_text(text, kinds, single);
        // A refused import has to show a text, and a successful one none, so the callers need not
        // check the return value themselves.
        EXPECT_EQ(imported, shown.empty());
        return shown;
    }
    // Clears the settings along with the entities, so that neither an earlier case's boundaries
    // nor its settings reach the next import.
    void fresh_model() {
        doc().ResetEntities();
        *doc().GetSettings() = CProjectSettings();
    }
};

// Each kind by the names of its layers, upper-cased first and compared on
// their first characters.
TEST_F(ModelDxfExchangeTest, ImportsEachKindByItsLayerName) {
    struct Case {
        const char* layer;
        int type;
        // -1 leaves the check of the end condition out.
        int end_condition;  // joints and interfaces
    };
    // Case does not count, nor does a tail such as the S of EXCAVATIONS or the _2. The ends given
    // in the name set the end condition: 0 for free, 1 for both closed, 2 for the second closed
    // and 3 for the first; a pinned joint gets 1 as well.
    const Case cases[] = {
        {"EXCAVATIONS", kTypeExcavation, -1},
        {"Excavations", kTypeExcavation, -1},
        {"EXCAVATION_2", kTypeExcavation, -1},
        {"STAGE", kTypeStage, -1},
        {"materials", kTypeMaterial, -1},
        {"JOINTS", kTypeJoint, 0},
        {"AJOINTS", kTypeJoint, 0},
        {"JOINT_FIRST_CLOSED", kTypeJoint, 3},
        {"JOINT_SECOND_CLOSED", kTypeJoint, 2},
        {"PINNED_JOINTS", kTypeJoint, 1},
        {"STRUCTURAL_FREE", kTypeStructuralInterface, 0},
        {"STRUCTURAL_BOTH_CLOSED", kTypeStructuralInterface, 1},
        {"STRUCTURAL_SECOND_CLOSED", kTypeStructuralInterface, 2},
        {"PIEZOS", kTypePiezometricLine, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        fresh_model();
        const bool area = c.type == kTypeExcavation;
        const std::string shape = area ? square(c.layer, 40, 40, 10)
                                       : lwpolyline(c.layer, {at(10, 20), at(50, 20), at(90, 25)}, false);
        ASSERT_TRUE(import_text(file(external() + shape)));
        EXPECT_EQ(count(kTypeExternal), 1);
        ASSERT_EQ(count(c.type), 1);
        const CPolyLine& made = *of_type(c.type)[0];
        if (c.end_condition >= 0) EXPECT_EQ(end_condition(made), c.end_condition);
        if (area) {
            // The ring's four corners, counter-clockwise.
            EXPECT_EQ(made.get_vertex_count(), 4);
        } else {
            // The line's points as the file has them.
            EXPECT_TRUE(SamePoints(vertices(made), {at(10, 20), at(50, 20), at(90, 25)}));
        }
        if (c.type == kTypePiezometricLine)
            EXPECT_EQ(dynamic_cast<const CPiezometricLineEntity&>(made).GetNumber(), 1);
    }
}

// Only the first segment of the chain becomes a bolt: (10, 50) to (30, 50) is kept and (40, 60)
// dropped. The exchange is built here by hand, so that its install stage can be set before
// Import(). The remove stage comes out as 4, the number of stages set in the project, while the
// install stage is the 2 given to the exchange.
TEST_F(ModelDxfExchangeTest, ABoltComesFromAChainsFirstTwoPointsAtTheInstallStage) {
    doc().GetSettings()->analysis().SetNumStages(4);
    const std::string bolts = lwpolyline("BOLTS", {at(10, 50), at(30, 50), at(40, 60)}, false) +
                              point("BOLT", at(20, 20));  // no length: left out
    dxf_text::TextFile stored(file(external() + bolts));
    CModelDxfExchange exchange(stored.get(), &doc(), &mapper());
    exchange.SetKinds(AllDxfKinds());
    exchange.SetInstallStage(2);
    ASSERT_TRUE(exchange.Import());
    ASSERT_EQ(count(kTypeBolt), 1);
    const auto& bolt = dynamic_cast<const CSupport_Bolts&>(*of_type(kTypeBolt)[0]);
    EXPECT_TRUE(SamePoints(vertices(bolt), {at(10, 50), at(30, 50)}));
    EXPECT_EQ(bolt.GetInstallStage(), 2);
    EXPECT_EQ(bolt.GetRemoveStage(), 4);
}

TEST_F(ModelDxfExchangeTest, ShowsTheErrorDialogWhenTheFileGivesNothing) {
    const std::string explanation = CModelDxfExchange::kNoGeometryText;
    // rfind() from position 0 can match only at the start, so this tests the prefix without
    // looking through the text.
    EXPECT_EQ(explanation.rfind("File opened successfully, but geometry was not read.", 0), 0u);
    // The causes are numbered from 1.
    EXPECT_NE(explanation.find("\n\n1. External or excavation polyline is not closed\n2."), std::string::npos);
    EXPECT_NE(explanation.find("\n4. User Coordinate System"), std::string::npos);
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    // Where the file reads but yields nothing, the text is the plain explanation. The malformed
    // number 1..2 puts its line in front of that, and a binary file gets a message of its own
    // instead.
    const Case cases[] = {
        {"an open excavation alone", file(lwpolyline("EXCAVATIONS", {at(0, 0), at(10, 0), at(10, 10)}, false)),
         explanation},
        {"an unknown layer", file(square("WALLS", 0, 0, 10)), explanation},
        // Recognised as a joint layer, but no pass takes it.
        {"a pinned joint of another name", file(lwpolyline("PINNED_JOINTS_A", {at(0, 0), at(10, 0)}, false)),
         explanation},
        {"no entities", "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n", explanation},
        {"a line that is not DXF", file(external() + "  0\nLINE\n  8\nEXCAVATIONS\n 10\n1..2\n"),
         "Line 44 of the file is not valid DXF.\n\n" + explanation},
        {"a binary file", "AutoCAD Binary DXF\r\n", "Only ASCII DXF files can be imported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_model();
        EXPECT_EQ(error_shown(c.text), c.shown);
        // A file that cannot be read brings in nothing, not even its external boundary.
        EXPECT_EQ(count(kTypeExternal), 0);
    }
}

// Chains on layers of no known name are taken as the kind when it is the
// only one chosen, and only when the file has no known layer.
TEST_F(ModelDxfExchangeTest, TakesUnknownLayersAsTheOnlyKindChosen) {
    CDxfKinds materials;
    materials.materials = true;
    CDxfKinds materials_and_stages = materials;
    materials_and_stages.stages = true;
    const std::string walls = lwpolyline("WALLS", {at(10, 10), at(50, 10)}, false);
    struct Case {
        const char* name;
        std::string text;
        CDxfKinds kinds;
        bool single;
        int materials;
    };
    // WALLS lies at y = 10 and MATERIALS at y = 30. With two kinds chosen nothing says which of
    // them the unknown layer is, so nothing is made. Beside a known layer the unknown one is left
    // out, and one material results, not two.
    const Case cases[] = {
        {"materials only", file(walls), materials, true, 1},
        {"materials and stages", file(walls), materials_and_stages, false, 0},
        {"beside a known layer", file(walls + lwpolyline("MATERIALS", {at(10, 30), at(50, 30)}, false)), materials,
         true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_model();
        const std::string shown = error_shown(c.text, c.kinds, c.single);
        EXPECT_EQ(count(kTypeMaterial), c.materials);
        EXPECT_EQ(shown.empty(), c.materials > 0);
        if (c.materials) {
            // The y of the first point tells which of the two lines was taken: 30 when the file
            // has the MATERIALS layer, else 10.
            const double y = c.text.find("MATERIALS") != std::string::npos ? kY0 + 30 : kY0 + 10;
            EXPECT_EQ(of_type(kTypeMaterial)[0]->get_vertex_point(0).y, y);
        }
    }
    // The single kind's end condition: both ends closed.
    fresh_model();
    CDxfKinds joints;
    joints.joints = true;
    ASSERT_TRUE(import_text(file(walls), joints, true));
    ASSERT_EQ(count(kTypeJoint), 1);
    EXPECT_EQ(end_condition(*of_type(kTypeJoint)[0]), 1);
}

// The mesh type in the document's settings decides, so it is set before the import. The material
// line and the external box are left out without an error: the import still returns true, with the
// one excavation made.
TEST_F(ModelDxfExchangeTest, ARadialMeshTakesExcavationsOnly) {
    doc().GetSettings()->model_data().mesh_type = kSettingsMeshRadial;
    ASSERT_TRUE(import_text(file(square("EXCAVATIONS", 40, 40, 10) + lwpolyline("MATERIALS", {at(0, 0), at(9, 9)}, false) +
                                 external())));
    EXPECT_EQ(count(kTypeExcavation), 1);
    EXPECT_EQ(count(kTypeMaterial), 0);
    EXPECT_EQ(count(kTypeExternal), 0);
}

// A chain that breaks the model is taken out again; the user says whether
// the rest of the file comes in.
TEST_F(ModelDxfExchangeTest, AsksWhetherToGoOnAfterAChainThatBreaksTheModel) {
    const std::string material = lwpolyline("MATERIALS", {at(0, 50), at(100, 50)}, false);
    struct Case {
        const char* name;
        std::string text;
        const char* kind;
        int type;
        int shown;  // of the type while the question is up
    };
    // The square of 20 at (90, 40) reaches x = 110, past the box's right side at 100. The second
    // external boundary lies clear of the first, from x = 200 to 250, and is refused all the same.
    const Case cases[] = {
        // Into a model whose external box is there already.
        {"an excavation across the external boundary", file(material + square("EXCAVATIONS", 90, 40, 20)),
         "Excavation", kTypeExcavation, 1},
        {"a second external boundary", file(external() + square("EXTERNAL", 200, 0, 50) + material),
         "External Boundary", kTypeExternal, 1},
    };
    for (const Case& c : cases) {
        for (const bool go_on : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (go_on ? ", yes" : ", no"));
            fresh_model();
            // The first case's text has no external boundary of its own, so the box has to be
            // imported beforehand.
            if (c.type == kTypeExcavation) ASSERT_TRUE(import_text(file(external())));
            boxes.clear();
            boxes.answer_next(go_on ? plat::IDYES : plat::IDNO);
            std::vector<int> shown;
            // Runs while the question is open, the one moment when the refused chain can still be
            // counted.
            boxes.while_shown([&](const auto&) { shown.push_back(count(c.type)); });
            EXPECT_EQ(import_text(c.text), go_on);
            // The callback holds a reference to shown, which ends with this pass of the loop, so
            // it has to be taken off.
            boxes.while_shown(nullptr);
            ASSERT_EQ(boxes.boxes().size(), 1u);
            const std::string& question = boxes.boxes()[0].text;
            EXPECT_EQ(question.rfind(std::string("Error occurred while importing ") + c.kind + ":\n\n", 0), 0u)
                << question;
            // 26 is the length of the closing question with its two line feeds.
            EXPECT_EQ(question.substr(question.size() - 26), "\n\nContinue importing file?");
            EXPECT_EQ(boxes.boxes()[0].flags & plat::MB_YESNO, unsigned(plat::MB_YESNO));
            // What the chain made is on screen while the user decides, gone after.
            EXPECT_EQ(shown, std::vector<int>{c.shown});
            EXPECT_EQ(count(kTypeExcavation), 0);
            EXPECT_EQ(count(kTypeExternal), 1);
            // No leaves the material out in both cases, even in the first, where its line stands
            // before the excavation in the file.
            EXPECT_EQ(count(kTypeMaterial), go_on ? 1 : 0);
        }
    }
}

// In a model without boundaries the snapshot the exchange takes before a
// chain holds nothing: put back, it still takes the refused chain away.
TEST_F(ModelDxfExchangeTest, AChainRefusedInAModelWithoutBoundariesIsTakenAway) {
    // Marked closed but with two corners only, which enclose no area, so the external boundary
    // itself is the chain that is refused.
    const std::string two_points = file(lwpolyline("EXTERNAL", {at(0, 0), at(100, 0)}, true));
    for (const bool go_on : {true, false}) {
        SCOPED_TRACE(go_on ? "yes" : "no");
        fresh_model();
        boxes.clear();
        boxes.answer_next(go_on ? plat::IDYES : plat::IDNO);
        std::vector<int> shown;
        boxes.while_shown([&](const auto&) { shown.push_back(count(kTypeExternal)); });
        std::string error;
        {
            ScriptedDialogRunner runner;
            runner.expect(CDXFImportErrorDialog::IDD, [&](DialogDriver& d) {
                error = d.dialog().GetDlgItemText(CDXFImportErrorDialog::IDC_TEXT);
                d.click(plat::IDOK);
            });
            EXPECT_FALSE(import_text(two_points));
        }
        boxes.while_shown(nullptr);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text.rfind("Error occurred while importing External Boundary:\n\n", 0), 0u);
        EXPECT_EQ(shown, std::vector<int>{1});
        // After Yes nothing is left in the file to import, so the error dialog follows; No ends
        // the import with no dialog after the question. The import returns false either way.
        EXPECT_EQ(error.empty(), !go_on) << error;
        EXPECT_EQ(count(kTypeExternal), 0);
        EXPECT_EQ(doc().GetExternalBoundary(), nullptr);
    }
}

TEST_F(ModelDxfExchangeTest, NumbersPiezometricLinesUntilTheNumbersRunOut) {
    std::string lines;
    // Line i runs from y = i to i + 0.5, so no two of the 22 meet. The two for which no number is
    // left are dropped, and the import still returns true.
    for (int i = 0; i < 22; ++i) lines += lwpolyline("PIEZOS", {at(0, i), at(100, i + 0.5)}, false);
    ASSERT_TRUE(import_text(file(external() + lines)));
    const std::vector<CPolyLine*> made = of_type(kTypePiezometricLine);
    ASSERT_EQ(made.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(dynamic_cast<CPiezometricLineEntity&>(*made[std::size_t(i)]).GetNumber(), i + 1);
    // Said once, at the end.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Only maximum of 20 piezo lines is allowed.");
}

TEST_F(ModelDxfExchangeTest, RecognisesTheLayerNamesOfEveryKind) {
    struct Case {
        const char* name;
        bool known;
        const char* upper;
    };
    // Names are matched by their beginning: EXCAVATIO, one letter short, fails and EXCAVATION_2
    // passes. For the pinned joints ten characters are enough, while STRUCTURAL_FREE takes no
    // further character.
    const Case cases[] = {
        {"excavation_2", true, "EXCAVATION_2"}, {"EXCAVATIO", false, "EXCAVATIO"}, {"Stage", true, "STAGE"},
        {"STAG", false, "STAG"},                {"Material", true, "MATERIAL"},   {"pinned_joi", true, "PINNED_JOI"},
        {"JOINT_FREE", true, "JOINT_FREE"},     {"STRUCTURAL_FREEX", false, "STRUCTURAL_FREEX"},
        {"Piezo", true, "PIEZO"},               {"bolt", true, "BOLT"},           {"WALLS", false, "WALLS"},
    };
    for (const Case& c : cases) {
        // A copy, because GetLayerKind() writes the upper-cased name back into its argument; the
        // second check reads it after the call.
        std::string name = c.name;
        EXPECT_EQ(CModelDxfExchange::GetLayerKind(name), c.known) << c.name;
        EXPECT_EQ(name, c.upper);
    }
}

}  // namespace
