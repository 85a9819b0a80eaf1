#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/model_importers.h"
#include "exchange/dxf/dxf_file.h"

class CPolyLine;
class CQuarvelDoc;
class GKT_ViewMapper;

// The model's geometry in and out of a DXF file. Each chain's layer name
// says what it becomes: an excavation, external, stage or material
// boundary, a joint or structural interface with the end condition its name
// gives, a piezometric line or a bolt; an export writes each kind back on
// the layer of its name.
class CModelDxfExchange : public CDxfFile {
public:
    static constexpr const char* kNoGeometryText =
        "File opened successfully, but geometry was not read. This can be due to one of the following problems:\n\n"
        "1. External or excavation polyline is not closed\n"
        "2. Layer naming is incorrect or lines making up the polyline are not in the right layer\n"
        "3. Polylines are not on 2D XY plane.\n"
        "4. User Coordinate System is used instead of World Coordinate System";
    static constexpr const char* kTooManyPiezoLines = "Only maximum of 20 piezo lines is allowed.";
    static constexpr const char* kSecondExternal = "The model already has an External Boundary; it can have only one.";

    // The file open for reading (an import) or writing (an export); the
    // mapper gives an export's extents. Neither is owned.
    CModelDxfExchange(std::FILE* file, CQuarvelDoc* document, GKT_ViewMapper* mapper);
    ~CModelDxfExchange() override;

    void SetKinds(const CDxfKinds& kinds) { kinds_ = kinds; }
    // Chains on layers of no known name are imported as the one kind chosen.
    void SetSingleKind(bool on) { single_kind_ = on; }
    // The 0-based stage imported bolts are installed at.
    void SetInstallStage(int stage) { install_stage_ = stage; }

    // The chosen kinds, pass by pass (excavations, then, unless the mesh is
    // radial, stages, external boundaries, materials, joints, structural
    // interfaces, piezometric lines and bolts). A chain that makes the model
    // invalid is taken out again and the user asked whether to go on. True
    // when something was imported and the user did not stop; the DXF Import
    // Error dialog when the file gave nothing.
    bool Import() override;
    // The header with the model's extents, the tables and the chosen kinds
    // on their layers; nothing at all for a model without boundaries,
    // piezometric lines and bolts.
    bool Export(const std::filesystem::path& path);
    bool ExportToDialogPath(const std::filesystem::path& chosen) override { return Export(chosen); }
    void WriteEntitiesByLayer();

    // Whether the layer name, upper-cased in place, is one the import knows.
    static bool GetLayerKind(std::string& name);
    // Some chain of the file lies on a known layer.
    bool HasKnownLayers();
    // The question after a chain made the model invalid: true on Yes.
    bool AskContinue(const std::string& message, const std::string& kind);

    // One chain of k segments (points holds k + 1); false when the user
    // chose to stop.
    bool ImportExcavation(const DPoint* points, int segments);
    bool ImportStage(const DPoint* points, int segments);
    bool ImportExternal(const DPoint* points, int segments);
    bool ImportMaterial(const DPoint* points, int segments);
    bool ImportJoint(const DPoint* points, int segments, int end_condition);
    bool ImportStructural(const DPoint* points, int segments, int end_condition);
    bool ImportPiezometricLine(const DPoint* points, int segments);
    bool ImportBolt(const DPoint* points, int segments);

    // What the last import brought in.
    int imported_count() const { return imported_; }

private:
    bool import_boundary(std::unique_ptr<CPolyLine> entity, const DPoint* points, int count, const char* kind,
                         bool counter_clockwise, bool external);
    void show_import_error(const std::string& text);

    CQuarvelDoc* document_;
    GKT_ViewMapper* mapper_;
    CDxfKinds kinds_;
    bool single_kind_ = false;
    int install_stage_ = 0;
    int imported_ = 0;
    bool piezo_numbers_ran_out_ = false;
};
