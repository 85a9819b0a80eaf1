#pragma once

#include <memory>

#include "plat/image.h"
#include "plat/types.h"

namespace plat {
class Dc;
}

// The screen path's drawing buffer: a memory device context over an image.
// One buffer serves every document's views; a preview keeps its own. States
// (entity_manager.h): 62 draw directly, 63 stale, 64 valid.
class GKT_OffscreenBuffer {
public:
    GKT_OffscreenBuffer();
    ~GKT_OffscreenBuffer();
    GKT_OffscreenBuffer(const GKT_OffscreenBuffer&) = delete;
    GKT_OffscreenBuffer& operator=(const GKT_OffscreenBuffer&) = delete;

    // Makes a memory dc with the device's resolution over an image of the
    // size; state 64, or 62 (draw directly) when either cannot be made. The
    // image of the last recreate() is taken again when its size is asked:
    // every paint fills its clip before it draws, so its old picture is
    // never shown.
    bool create(const plat::Dc& device, int width, int height);
    // Frees the memory dc and the image; the state is kept.
    void release();
    // Frees the memory dc and leaves the buffer empty and stale (63); the
    // image is kept aside for the next create().
    void recreate();

    int get_state() const { return state_; }
    void set_state(int code) { state_ = code; }

    // The memory dc exists (creation succeeded since the last release).
    bool has_dc() const { return dc_ != nullptr; }
    // Null until created.
    plat::Dc* get_dc() const { return dc_.get(); }
    const plat::Image& get_image() const { return image_; }
    plat::Size get_size() const { return {image_.width(), image_.height()}; }

private:
    // The dc draws into image_: it goes first and is made last.
    plat::Image image_;
    plat::Image spare_;
    std::unique_ptr<plat::Dc> dc_;
    int state_;
};
