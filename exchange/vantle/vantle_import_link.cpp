#include "exchange/vantle/vantle_import_link.h"

#include "exchange/vantle/vantle_file.h"
#include "exchange/vantle/vantle_importer.h"

namespace {

class VantleImporter : public CVantleImporterLink {
public:
    VantleImporter(std::unique_ptr<CVantleFile> file, CQuarvelDoc& document)
        : file_(std::move(file)), importer_(*file_, &document) {}
    bool Import() override { return importer_.Import(); }

private:
    std::unique_ptr<CVantleFile> file_;
    CVantleImporter importer_;
};

class VantleImport : public CVantleImportLink {
public:
    std::unique_ptr<CVantleImporterLink> Open(const std::filesystem::path& path, CQuarvelDoc& document,
                                              std::string& error) override {
        auto file = std::make_unique<CVantleFile>();
        if (!file->Open(path)) {
            error = file->get_error_text();
            return nullptr;
        }
        return std::make_unique<VantleImporter>(std::move(file), document);
    }
};

}  // namespace

std::unique_ptr<CVantleImportLink> MakeVantleImport() { return std::make_unique<VantleImport>(); }
