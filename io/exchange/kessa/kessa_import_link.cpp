/*
 * Puts the Kessa model, importer and groundwater mesh reader behind link interfaces, with the
 * concrete classes kept local. MakeKessaImport returns the entry object, whose Open loads a file
 * into a model and hands it to an importer for the given document. The mesh reader is made
 * separately and shares nothing with that importer.
 */
#include "io/exchange/kessa/kessa_import_link.h"

#include <utility>

#include "app/quarvel_doc.h"
#include "io/exchange/kessa/kessa_gw_mesh_reader.h"
#include "io/exchange/kessa/kessa_importer.h"
#include "io/exchange/kessa/kessa_model.h"
#include "mesh/model/stage_mesh.h"

namespace {

// Keeps the model alive for as long as the importer that works on it. The document is borrowed and
// must outlive this object.
class KessaImporter : public CKessaImporterLink {
public:
    KessaImporter(std::unique_ptr<CKessaModel> model, CQuarvelDoc& document, std::function<bool()> question)
        : model_(std::move(model)),
          importer_(document.get_entity_manager(), model_.get(), document.get_units(), &document) {
        importer_.SetLoadsExistQuestion(std::move(question));
    }

    bool Import(CStageMesh& mesh) override { return importer_.Import(&mesh); }
    bool HasLoads() const override { return importer_.HasLoads(); }
    bool AddLoadVertices(bool mesh_imported) override { return importer_.AddLoadVertices(mesh_imported); }
    bool GetGroundSurfacePoints(CPointList& points) const override { return importer_.GetGroundSurfacePoints(points); }
    bool GetLowerBoundaryPoints(CPointList& points) const override { return importer_.GetLowerBoundaryPoints(points); }
    void ApplyLoads(CStageMesh* mesh) override { importer_.ApplyLoads(mesh); }
    void ShowUnsupportedWarning(bool restraints_wait) override { importer_.ShowUnsupportedWarning(restraints_wait); }

private:
    // Must stay declared before importer_, which holds a plain pointer to this model: members are
    // destroyed in reverse order, so the importer goes first.
    std::unique_ptr<CKessaModel> model_;
    CKessaImporter importer_;
};

// The mesh is borrowed and must outlive the reader.
class GwMeshReader : public CKessaGwMeshReaderLink {
public:
    GwMeshReader(CStageMesh& mesh, bool add_midside_nodes) : reader_(&mesh, add_midside_nodes) {}
    bool Read(const std::filesystem::path& path) override { return reader_.Read(path); }
    void ApplyToMesh() override { reader_.ApplyToMesh(); }

private:
    CKessaGwMeshReader reader_;
};

class KessaImport : public CKessaImportLink {
public:
    explicit KessaImport(std::function<bool()> question) : question_(std::move(question)) {}

    // Uses a model of its own that is gone on return, so asking for the method leaves no state
    // behind. A file that cannot be opened gives -1.
    int ReadWaterMethod(const std::filesystem::path& path) override {
        CKessaModel model;
        return model.Open(path) ? model.ReadWaterMethod() : -1;
    }

    std::unique_ptr<CKessaImporterLink> Open(const std::filesystem::path& path, CQuarvelDoc& document) override {
        auto model = std::make_unique<CKessaModel>();
        if (!model->Open(path)) return nullptr;
        // The question is copied, not moved, so that Open can be called again for another file.
        return std::make_unique<KessaImporter>(std::move(model), document, question_);
    }

    std::unique_ptr<CKessaGwMeshReaderLink> MakeGwMeshReader(CStageMesh& mesh, bool add_midside_nodes) override {
        return std::make_unique<GwMeshReader>(mesh, add_midside_nodes);
    }

private:
    std::function<bool()> question_;
};

}  // namespace

std::unique_ptr<CKessaImportLink> MakeKessaImport(std::function<bool()> loads_exist_question) {
    return std::make_unique<KessaImport>(std::move(loads_exist_question));
}
