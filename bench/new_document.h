#pragma once

// A new model document of the benchmarks' own: its registry and undo files
// in a temporary folder that goes with it.
#include <memory>
#include <string>

#include "app/quarvel_doc.h"
#include "bench/temp_folder.h"
#include "framework/cad/drawing/offscreen_buffer.h"
#include "plat/registry_store.h"

namespace bench_document {

struct NewDocument {
    explicit NewDocument(const std::string& folder) : temp(folder), store(temp.path / "registry") {
        undo.temp_folder = temp.path / "undo";
        undo.recovery_key = "Software\\Orvexa\\Bench\\";
        undo.settings_key = "Software\\Orvexa\\Bench\\Preferences";
        services.undo_settings = &undo;
        services.store = &store;
        services.shared_buffer = &buffer;
        doc = std::make_unique<CQuarvelDoc>(services);
        doc->OnNewDocument();
    }

    TempFolder temp;
    plat::RegistryStore store;
    GKT_UndoSettings undo;
    GKT_DocServices services;
    GKT_OffscreenBuffer buffer;
    std::unique_ptr<CQuarvelDoc> doc;
};

}  // namespace bench_document
