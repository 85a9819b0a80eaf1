#include "framework/cad/drawing/offscreen_buffer.h"

#include <new>

#include "framework/cad/drawing/entity_manager.h"
#include "plat/gdi.h"

GKT_OffscreenBuffer::GKT_OffscreenBuffer() : state_(kBufferStale) {}

GKT_OffscreenBuffer::~GKT_OffscreenBuffer() { release(); }

bool GKT_OffscreenBuffer::create(const plat::Dc& device, int width, int height) {
    plat::Image kept = std::move(spare_);
    release();
    try {
        // Reusing the image saves making and clearing megabytes per redraw
        // after every change of the model.
        if (kept.empty() || kept.width() != width || kept.height() != height) {
            kept = plat::Image();
            kept = plat::Image(width, height);
        }
        if (kept.empty()) {
            state_ = kBufferDirect;
            return false;
        }
        image_ = std::move(kept);
        int dpi = device.GetDeviceCaps(plat::LOGPIXELSX);
        if (dpi <= 0) dpi = 96;
        dc_ = std::make_unique<plat::CairoDc>(image_, dpi);
    } catch (const std::bad_alloc&) {
        release();
        state_ = kBufferDirect;
        return false;
    }
    state_ = kBufferValid;
    return true;
}

void GKT_OffscreenBuffer::release() {
    dc_.reset();
    image_ = plat::Image();
    spare_ = plat::Image();
}

void GKT_OffscreenBuffer::recreate() {
    dc_.reset();
    // A buffer made stale again, before it was made anew, keeps its spare.
    if (!image_.empty()) spare_ = std::move(image_);
    state_ = kBufferStale;
}
