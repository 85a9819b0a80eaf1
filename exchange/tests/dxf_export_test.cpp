// The model's geometry written to DXF files and read back.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/dxf/dxf_exchange_link.h"
#include "exchange/tests/exchange_fixture.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The kinds of the model below, in the order they were made.
struct Piece {
    int type;
    std::vector<DPoint> points;
    int end_condition = -1;
};

class DxfExportTest : public ExchangeFixture {
protected:
    DxfExportTest() : ExchangeFixture("dxf_export") {}

    std::vector<Piece> pieces() const {
        std::vector<Piece> out;
        for (CEntity* e : manager().entities()) {
            const int type = e->get_type_code();
            if (type < kTypeExcavation || type > kTypePiezometricLine || type == kTypeMaterialMesh ||
                type == kTypeStageMesh)
                continue;
            const auto* line = dynamic_cast<const CPolyLine*>(e);
            if (!line) continue;
            Piece piece{type, vertices(*line)};
            if (const auto* joint = dynamic_cast<const CBound_Joint*>(e)) piece.end_condition = joint->GetEndCondition();
            if (const auto* piezo = dynamic_cast<const CPiezometricLineEntity*>(e)) piece.end_condition = piezo->GetNumber();
            out.push_back(piece);
        }
        return out;
    }
    bool export_to(const fs::path& path, const CDxfKinds& kinds = AllDxfKinds()) {
        CDxfExchangeLink::Options options;
        options.kinds = kinds;
        int error = 0;
        return MakeDxfExchange()->Export(path, doc(), mapper(), options, error);
    }
    void fresh_model() {
        doc().ResetEntities();
        *doc().GetSettings() = CProjectSettings();
    }

    TempFolder files{"dxf_export"};
};

// Every kind on its layer and in its colour, closed kinds with their first
// vertex again; the file byte for byte, CRLF line ends included.
TEST_F(DxfExportTest, WritesEveryKindOnItsLayer) {
    build_model({500000.0, 4500000.0});
    const fs::path path = files / "model.dxf";
    ASSERT_TRUE(export_to(path));
    const fs::path golden = fs::path(QUARVEL_TEST_DATA) / "every_kind.dxf";
    if (const char* update = std::getenv("QUARVEL_UPDATE_FIXTURES"); update && *update == '1')
        fs::copy_file(path, golden, fs::copy_options::overwrite_existing);
    EXPECT_EQ(contents(path), contents(golden));
}

TEST_F(DxfExportTest, WritesOnlyTheKindsChosenAndNothingForAnEmptyModel) {
    const fs::path path = files / "empty.dxf";
    ASSERT_TRUE(export_to(path));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(contents(path), "");

    build_model({0, 0});
    CDxfKinds bolts;
    bolts.bolts = true;
    const fs::path only = files / "bolts.dxf";
    ASSERT_TRUE(export_to(only, bolts));
    const std::string text = contents(only);
    EXPECT_NE(text.find("  0\r\nLINE\r\n  8\r\nBOLTS\r\n 62\r\n     5\r\n"), std::string::npos);
    EXPECT_EQ(text.find("POLYLINE"), std::string::npos);
    // Written over an existing file, which a failed write would have kept.
    ASSERT_TRUE(export_to(only));
    EXPECT_NE(contents(only).find("JOINT_SECOND_CLOSED"), std::string::npos);
    int error = 0;
    CDxfExchangeLink::Options options;
    options.kinds = AllDxfKinds();
    EXPECT_FALSE(MakeDxfExchange()->Export(files / "no such folder" / "a.dxf", doc(), mapper(), options, error));
    EXPECT_EQ(error, ENOENT);
}

// Exported and imported into an empty model, the model comes back: the
// same boundaries with their vertices in order (areas counter-clockwise),
// end conditions, piezometric numbers and bolts, every coordinate to the bit.
TEST_F(DxfExportTest, ComesBackWhenImportedIntoAnEmptyModel) {
    for (const DPoint origin : {DPoint{0.0, 0.0}, DPoint{500000.0, 4500000.0}, DPoint{1e6 + 0.1, -1e6 / 3.0}}) {
        SCOPED_TRACE(origin.x);
        fresh_model();
        build_model(origin);
        // As a model is after its edits: lines counter-clockwise, crossings
        // made vertices.
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Build the model"));
        std::vector<Piece> before = pieces();
        const fs::path path = files / "round.dxf";
        ASSERT_TRUE(export_to(path));
        fresh_model();
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        CDxfExchangeLink::Options options;
        options.kinds = AllDxfKinds();
        EXPECT_TRUE(MakeDxfExchange()->Import(file, doc(), options));
        std::fclose(file);
        std::vector<Piece> after = pieces();
        // The import brings the kinds in pass by pass.
        const auto by_type = [](const Piece& a, const Piece& b) { return a.type < b.type; };
        std::stable_sort(before.begin(), before.end(), by_type);
        std::stable_sort(after.begin(), after.end(), by_type);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(before[i].type);
            EXPECT_EQ(after[i].type, before[i].type);
            // Material and stage lines come in counter-clockwise as areas do,
            // which turns an open line of no area round.
            std::vector<DPoint> expected = before[i].points;
            if (before[i].type == kTypeMaterial || before[i].type == kTypeStage)
                if (!SamePoints(after[i].points, expected)) std::reverse(expected.begin(), expected.end());
            EXPECT_TRUE(SamePoints(after[i].points, expected));

            EXPECT_EQ(after[i].end_condition, before[i].end_condition);
        }
    }
}

}  // namespace
