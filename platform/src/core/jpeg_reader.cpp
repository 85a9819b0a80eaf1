#include "picture_readers.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h: its messages depend on the library version.
#include <jerror.h>

namespace plat::picture_detail {
namespace {

// A progressive file may hold any number of scans; real ones have a dozen.
constexpr int max_scans = 1000;
constexpr long max_decoder_memory = 1L << 30;

// libjpeg's own handler calls exit(): ours jumps back into the step that
// called the library, which answers false.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void on_error(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

void on_message(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    // The library patches over missing or damaged entropy data with grey and
    // only warns: a picture with grey holes must not pass for a good one.
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC || code == JWRN_HUFF_BAD_CODE ||
        code == JWRN_ARITH_BAD_CODE || code == JWRN_NOT_SEQUENTIAL)
        on_error(cinfo);
    ++cinfo->err->num_warnings;
}

void on_progress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > max_scans) {
        std::snprintf(reinterpret_cast<ErrorManager*>(cinfo->err)->message, JMSG_LENGTH_MAX, "more than %d scans",
                      max_scans);
        std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
    }
}

// Each step sets its own jump point; nothing with a destructor lives in them.
bool step_create(jpeg_decompress_struct* d, ErrorManager* e) {
    if (setjmp(e->jump)) return false;
    jpeg_create_decompress(d);
    return true;
}

bool step_read_header(jpeg_decompress_struct* d, ErrorManager* e, const unsigned char* data, unsigned long size) {
    if (setjmp(e->jump)) return false;
    jpeg_mem_src(d, data, size);
    return jpeg_read_header(d, TRUE) == JPEG_HEADER_OK;
}

bool step_start(jpeg_decompress_struct* d, ErrorManager* e) {
    if (setjmp(e->jump)) return false;
    return jpeg_start_decompress(d) != 0;
}

bool step_read_row(jpeg_decompress_struct* d, ErrorManager* e, JSAMPROW row) {
    if (setjmp(e->jump)) return false;
    return jpeg_read_scanlines(d, &row, 1) == 1;
}

struct Decompressor {
    jpeg_decompress_struct d{};
    ErrorManager e{};
    jpeg_progress_mgr progress{};
    bool created = false;
    ~Decompressor() {
        if (created) jpeg_destroy_decompress(&d);
    }
};

}  // namespace

Picture read_jpeg(std::span<const std::uint8_t> data) {
    Decompressor j;
    j.d.err = jpeg_std_error(&j.e.pub);
    j.e.pub.error_exit = on_error;
    j.e.pub.emit_message = on_message;
    j.e.message[0] = 0;
    if (!step_create(&j.d, &j.e)) throw PictureError(std::string("cannot start the JPEG decoder: ") + j.e.message);
    j.created = true;
    j.d.mem->max_memory_to_use = max_decoder_memory;
    j.progress.progress_monitor = on_progress;
    j.d.progress = &j.progress;

    auto where = [&] {
        const std::size_t left = j.d.src ? j.d.src->bytes_in_buffer : 0;
        return " at byte " + std::to_string(data.size() - left);
    };
    auto failure = [&](const char* what) {
        return PictureError(std::string(what) + where() + ": " + (j.e.message[0] ? j.e.message : "no picture"));
    };
    if (!step_read_header(&j.d, &j.e, data.data(), static_cast<unsigned long>(data.size())))
        throw failure("the JPEG header is damaged");
    check_picture_size(j.d.image_width, j.d.image_height, "JPEG");

    const bool cmyk = j.d.jpeg_color_space == JCS_CMYK || j.d.jpeg_color_space == JCS_YCCK;
    j.d.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    if (!step_start(&j.d, &j.e)) throw failure("the JPEG data is corrupt or truncated");

    const int w = int(j.d.output_width), h = int(j.d.output_height);
    const int components = j.d.output_components;
    if ((cmyk && components != 4) || (!cmyk && components != 3))
        throw PictureError("unexpected JPEG output of " + std::to_string(components) + " components");
    check_picture_size(w, h, "JPEG");
    // Adobe writes CMYK inverted.
    const bool inverted = cmyk && j.d.saw_Adobe_marker;

    std::vector<JSAMPLE> row(std::size_t(w) * std::size_t(components));
    Image image(w, h);
    {
        PixelRows out(image);
        while (j.d.output_scanline < j.d.output_height) {
            const int y = int(j.d.output_scanline);
            if (!step_read_row(&j.d, &j.e, row.data())) {
                throw PictureError("the JPEG data is corrupt or truncated" + where() + " in row " +
                                   std::to_string(y + 1) + " of " + std::to_string(h) + ": " +
                                   (j.e.message[0] ? j.e.message : "no data"));
            }
            std::uint32_t* px = out.row(y);
            const JSAMPLE* in = row.data();
            if (!cmyk) {
                for (int x = 0; x < w; ++x, in += 3) px[x] = native_rgb(in[0], in[1], in[2]);
            } else {
                for (int x = 0; x < w; ++x, in += 4) {
                    const unsigned c = inverted ? in[0] : 255u - in[0], m = inverted ? in[1] : 255u - in[1];
                    const unsigned yy = inverted ? in[2] : 255u - in[2], k = inverted ? in[3] : 255u - in[3];
                    px[x] = native_rgb(c * k / 255, m * k / 255, yy * k / 255);
                }
            }
        }
    }
    return Picture(PictureFormat::jpeg, std::move(image));
}

}  // namespace plat::picture_detail
