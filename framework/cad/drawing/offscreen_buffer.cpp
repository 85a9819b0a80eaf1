#include "framework/cad/drawing/offscreen_buffer.h"

#include <new>

#include "framework/cad/drawing/entity_manager.h"
#include "plat/gdi.h"

GKT_OffscreenBuffer::GKT_OffscreenBuffer() : state_(kBufferStale) {}

GKT_OffscreenBuffer::~GKT_OffscreenBuffer() { release(); }

bool GKT_OffscreenBuffer::create(const plat::Dc& device, int width, int height) {
    release();
    try {
        plat::Image image(width, height);
        if (image.empty()) {
            state_ = kBufferDirect;
            return false;
        }
        image_ = std::move(image);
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
}

void GKT_OffscreenBuffer::recreate() {
    release();
    state_ = kBufferStale;
}
