// The desktop's clipboard behind plat::Clipboard: what a copy puts there is
// what another program pastes, one item at a time, and a refused put leaves
// the clipboard as it was.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plat/clipboard.h"
#include "plat/image.h"
#include "platform/src/wx/dialog_runner.h"
#include "platform/src/wx/wx_clipboard.h"
#include "platform/testing/display_checks.h"

namespace {

using plat::fake::check;

// The steps share the one desktop clipboard and build on what the step before left there, so their
// order matters: the image must be up before the refused put, and the metafile before the text
// that replaces it. Puts go through plat::Clipboard, while most reads go through the wx helpers,
// by format name or as raw bytes. The count of failed checks decides the exit code at the end, 0
// for none and 1 otherwise.
int run() {
    plat::Clipboard& clipboard = *plat::wx::wx_clipboard();

    // Width and height differ and the coloured pixels sit without symmetry, so a mirrored paste,
    // or one with red and blue swapped, fails the comparison.
    plat::Image picture(4, 3, plat::rgb(255, 255, 255));
    picture.set_pixel(0, 0, plat::rgb(255, 0, 0));
    picture.set_pixel(3, 0, plat::rgb(0, 128, 0));
    picture.set_pixel(1, 2, plat::rgb(0, 0, 255));
    std::string error;
    check(clipboard.put_image(picture, &error), "an image goes on the clipboard");
    check(plat::wx::wx_clipboard_offers("image/png"), "the image is offered as PNG");
    std::string no_text = "unchanged";
    check(!clipboard.get_text(no_text) && no_text == "unchanged", "a clipboard holding an image gives no text");
    plat::Image pasted;
    check(plat::wx::wx_clipboard_image(pasted), "the image can be pasted");
    // The size is settled first and both loops stop once same is false, so no pixel is read
    // outside a smaller pasted image.
    bool same = pasted.width() == 4 && pasted.height() == 3;
    for (int y = 0; same && y < 3; ++y)
        for (int x = 0; same && x < 4; ++x) same = pasted.pixel(x, y) == picture.pixel(x, y);
    check(same, "the pasted image has the copied pixels");

    check(!clipboard.put_image(plat::Image(), &error) && !error.empty(), "an empty image is refused with a reason");
    check(plat::wx::wx_clipboard_offers("image/png"), "a refused put leaves the image");

    // The second byte is already zero, so a path that took the data for a C string would lose all
    // but the first.
    const std::vector<std::uint8_t> metafile{1, 0, 0, 0, 0x6C, 0, 0, 0, 0x20, 0x45, 0x4D, 0x46, 0, 255};
    check(clipboard.put_emf(metafile, &error), "a metafile goes on the clipboard");
    std::vector<std::uint8_t> bytes;
    check(plat::wx::wx_clipboard_bytes("image/x-emf", bytes) && bytes == metafile,
          "the metafile is pasted byte for byte");

    check(clipboard.put_text("Spacing 2,5 m \xC3\xBC", &error), "text goes on the clipboard");
    std::string text;
    check(plat::wx::wx_clipboard_text(text) && text == "Spacing 2,5 m \xC3\xBC", "the text is pasted as UTF-8");
    check(!plat::wx::wx_clipboard_offers("image/x-emf"), "a put replaces what the clipboard held");

    // A table copied from a spreadsheet, as a grid's paste reads it.
    const std::string table = "1\t2,5\r\n3e+06\t-4\r\n";
    check(clipboard.put_text(table, &error), "a table goes on the clipboard");
    std::string read;
    // Earlier get_text was only seen to fail; this is its successful read, through the same
    // interface as the put.
    check(clipboard.get_text(read) && read == table, "the clipboard's text is read back whole, line ends and all");
    return plat::fake::failed_checks() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A hung display must not hang the suite.
    alarm(60);
    const int code = plat::run_with_wx_dialogs(argc, argv, [] { return run(); });
    if (code == 0) std::printf("clipboard display: all passed\n");
    return code;
}
