// Copy and Export Image File: the model view as a picture on the clipboard
// or in a file.
#include <string>

#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "app/view/view_image_exporter.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "plat/command.h"
#include "plat/image_export.h"
#include "plat/message_box.h"

void CQuarvelView::add_export_commands() {
    on_command(QV_CMD_EDIT_COPY, [this] { OnEditCopy(); });
    on_command(QV_CMD_EXPORT_IMAGE, [this] { OnExportImageFile(); });
    for (const unsigned id : {QV_CMD_EDIT_COPY, QV_CMD_EXPORT_IMAGE})
        on_update(id, [this](plat::CmdUI& ui) { ui.Enable(document() != nullptr); });
}

void CQuarvelView::OnEditCopy() {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    if (CMainFrame* frame = main_frame()) frame->OnCancelOperation();
    GKT_EntityManager& manager = doc->get_entity_manager();
    manager.set_clipboard_mode(kClipboardBitmap, 1);
    // The copy draws the entities as this view's pass shows them.
    MeshVisibility kept;
    prepare_pass(*doc, kept);
    const bool copied = manager.copy_to_clipboard(this, get_mapper());
    if (CMaterialMesh* mesh = doc->GetMaterialMesh()) mesh->set_visible(kept.material);
    if (CStageMesh* mesh = doc->GetStageMesh()) mesh->set_visible(kept.stage);
    if (!copied)
        plat::message_box("The view could not be copied to the clipboard.", std::string(),
                          plat::MB_OK | plat::MB_ICONWARNING);
}

void CQuarvelView::OnExportImageFile() {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    const plat::RegistryStore* store = app_ ? app_->registry_store() : nullptr;
    CViewImageExporter exporter(*this);
    if (store) exporter.ReadSettings(*store);
    if (exporter.AskFile() == CViewImageExporter::kNone) return;
    if (store) exporter.WriteSettings(*store);

    const plat::Rect client = GetClientRect();
    const plat::Size size =
        CViewImageExporter::OutputSize({client.width(), client.height()}, exporter.x_factor(), exporter.y_factor());
    // Refused before anything is drawn or allocated.
    std::string error;
    if (!plat::export_size_allowed(size.cx, size.cy, &error)) {
        plat::message_box(error, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        return;
    }
    GKT_ViewMapper& mapper = *get_mapper();
    GKT_EntityManager& manager = doc->get_entity_manager();
    mapper.save_view();
    mapper.set_device_size(size.cx, size.cy);
    manager.set_draw_cache_mode(kBufferDirect);
    exporter.Write();
    manager.set_draw_cache_mode(kBufferStale);
    mapper.restore_view();
    Invalidate(true);
}
