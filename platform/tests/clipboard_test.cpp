/*
 * Tests the recording clipboard that stands in for the system's one. A table of puts, one each for
 * image, metafile and text, runs through the same checks: what a successful put leaves behind, and
 * what a failing one reports and keeps. The recorder holds one content, replaced by each
 * successful put, and a list of attempts that also takes the failed ones.
 */
#include "plat/clipboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plat/image.h"
#include "platform/testing/recording_clipboard.h"

namespace plat {
namespace {

const std::vector<std::uint8_t> kEmf = {1, 0, 0, 0, 108, 0, 0, 0};

// A way to fill the clipboard, with the format the recorder must then report. The error pointer
// handed to put may be null.
struct Put {
    const char* name;
    std::string_view format;
    std::function<bool(Clipboard&, std::string*)> put;
};

// The order matters: KeepsWhatEachPutPlaced takes entries 0, 1 and 2 as image, metafile and text.
std::vector<Put> puts() {
    return {
        {"image", kClipboardPng,
         [](Clipboard& c, std::string* e) {
             Image image(4, 3, rgb(0, 0, 255));
             image.set_pixel(1, 2, rgb(255, 0, 0));
             return c.put_image(image, e);
         }},
        {"metafile", kClipboardEmf, [](Clipboard& c, std::string* e) { return c.put_emf(kEmf, e); }},
        {"text", kClipboardText, [](Clipboard& c, std::string* e) { return c.put_text("Länge 1,5 m", e); }},
    };
}

TEST(RecordingClipboard, KeepsWhatEachPutPlaced) {
    for (const Put& p : puts()) {
        SCOPED_TRACE(p.name);
        RecordingClipboard clipboard;
        std::string error;
        ASSERT_TRUE(p.put(clipboard, &error));
        EXPECT_EQ(error, "");
        ASSERT_TRUE(clipboard.content());
        EXPECT_EQ(clipboard.content()->format, p.format);
        ASSERT_EQ(clipboard.attempts().size(), 1u);
        EXPECT_TRUE(clipboard.attempts()[0].succeeded);
    }
    RecordingClipboard clipboard;
    puts()[0].put(clipboard, nullptr);
    // The reference leads into the recorder's content, so it is read before the next put replaces
    // that content.
    const Image& image = clipboard.content()->image;
    EXPECT_EQ(image.width(), 4);
    EXPECT_EQ(image.pixel(1, 2), rgb(255, 0, 0));
    puts()[1].put(clipboard, nullptr);
    EXPECT_EQ(clipboard.content()->bytes, kEmf);
    EXPECT_EQ(clipboard.content()->format, "image/x-emf");
    puts()[2].put(clipboard, nullptr);
    EXPECT_EQ(clipboard.content()->text, "Länge 1,5 m");
    EXPECT_TRUE(clipboard.content()->bytes.empty()) << "a put replaces the whole content";
}

TEST(RecordingClipboard, FailedPutSaysSoAndKeepsTheOldContent) {
    for (const Put& p : puts()) {
        SCOPED_TRACE(p.name);
        RecordingClipboard clipboard;
        ASSERT_TRUE(clipboard.put_text("before"));
        clipboard.set_failing(true, "clipboard busy");
        std::string error;
        EXPECT_FALSE(p.put(clipboard, &error));
        EXPECT_EQ(error, "clipboard busy");
        ASSERT_TRUE(clipboard.content());
        EXPECT_EQ(clipboard.content()->text, "before");
        // The text put is attempt 0 and the refused one attempt 1, which records its format
        // although nothing was placed.
        ASSERT_EQ(clipboard.attempts().size(), 2u);
        EXPECT_EQ(clipboard.attempts()[1].format, p.format);
        EXPECT_FALSE(clipboard.attempts()[1].succeeded);

        clipboard.set_failing(false);
        EXPECT_TRUE(p.put(clipboard, nullptr));
        EXPECT_EQ(clipboard.content()->format, p.format);
    }
}

TEST(RecordingClipboard, RefusesAnEmptyImageOrMetafile) {
    RecordingClipboard clipboard;
    std::string error;
    EXPECT_FALSE(clipboard.put_image(Image(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(clipboard.put_emf({}, nullptr));
    // No put has succeeded on this recorder yet, so there is no content at all rather than an
    // empty one.
    EXPECT_EQ(clipboard.content(), nullptr);
    EXPECT_TRUE(clipboard.put_text("", nullptr)) << "empty text is still text";
}

}  // namespace
}  // namespace plat
