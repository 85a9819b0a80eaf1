#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plat/image.h"
#include "plat/print.h"
#include "plat/types.h"
#include "plat/window.h"

// Commands of the print preview and the toolbar bitmap its buttons and menu
// take their images from.
enum : unsigned {
    GKT_ID_FILE_PAGE_SETUP = 57605,
    GKT_ID_FILE_PRINT = 57607,
    GKT_ID_PREVIEW_CLOSE = 58112,
    GKT_ID_PREVIEW_NUMPAGE = 58113,  // one page or two
    GKT_ID_PREVIEW_NEXT = 58114,
    GKT_ID_PREVIEW_PREV = 58115,
    GKT_ID_PREVIEW_PRINT = 58116,
    GKT_ID_PREVIEW_ZOOMIN = 58117,
    GKT_ID_PREVIEW_ZOOMOUT = 58118,
};
enum : int { GKT_IDR_PREVIEW_IMAGES = 22023 };

// A preview toolbar button and the command whose image it shows.
struct GKT_PreviewButtonImage {
    unsigned button = 0;
    unsigned image_command = 0;
    friend bool operator==(const GKT_PreviewButtonImage&, const GKT_PreviewButtonImage&) = default;
};

// An item of the preview's context menu; id 0 is a separator.
struct GKT_PreviewMenuItem {
    unsigned id = 0;
    std::string text;
    friend bool operator==(const GKT_PreviewMenuItem&, const GKT_PreviewMenuItem&) = default;
};

// The print preview's view: the current page, or two side by side, of a
// printable view on the application's printer, painted off-screen in one
// step. It reads the printer again when the page set-up changed the paper.
class GKT_PreviewView : public plat::Wnd {
public:
    static constexpr plat::Colour background = plat::rgb(128, 128, 128);
    static constexpr int gap = 8;  // around and between the pages, in pixels

    // Neither is owned; both must outlive the view.
    GKT_PreviewView(plat::Printable& printable, plat::PageSetup& printer);
    ~GKT_PreviewView() override;

    // The images the preview toolbar's buttons take from bitmap 22023;
    // buttons the toolbar does not have are left out.
    static std::vector<GKT_PreviewButtonImage> button_images(const std::vector<unsigned>& toolbar_buttons);
    // "Page Set&up...", "&Print...", a separator and "&Close", with images
    // from bitmap 22023; the parent frame takes their commands.
    static std::vector<GKT_PreviewMenuItem> context_menu();

    // The preview's printer context follows the application's printer when
    // the paper's width changed; the pages are then drawn again. True then.
    bool OnPrepareDC();
    const plat::PageInfo& printer_page() const { return page_; }

    int current_page() const { return current_; }
    // Counted by the last drawing; 0 before it.
    int page_count() const { return count_; }
    bool two_pages() const { return two_pages_; }
    void set_two_pages(bool two);
    // 0: the pages fit the window; 1: a page at its size on the screen
    // (96 pixels an inch); 2: twice that. A page larger than the window shows
    // its top-left part first and scrolls (wheel, Shift+wheel, arrow and page
    // keys); a new zoom starts at the top-left again.
    int zoom() const { return zoom_; }
    void set_zoom(int zoom);
    // Moves the pages under the window by pixels, kept within the pages.
    void scroll_by(int dx, int dy);
    plat::Point scroll_position() const { return scroll_; }
    void on_wheel(const plat::WheelInput& wheel) override;
    void on_key(const plat::KeyInput& key) override;
    // Scroll bars show how far the pages reach beyond the window and where
    // it stands; moving one scrolls the pages with it.
    bool has_scroll_bars() const override { return true; }
    void on_scroll(plat::ScrollBar bar, int position) override;
    void next_page();
    // The pages are printed again at the next paint: their layout changed.
    void refresh();
    void prev_page();

    // The client area: the background, the pages with their frames, drawn
    // into one image and copied in one step.
    void on_paint(plat::Dc& dc) override;
    // The background is drawn with the pages, never erased on its own.
    bool OnEraseBkgnd() { return false; }
    plat::Image render(plat::Size client);
    // Where each shown page lies in the client area.
    const std::vector<plat::Rect>& page_rects() const { return shown_rects_; }
    const std::string& last_error() const { return error_; }

    // Where the context menu's command goes (the frame, or the preview's
    // controller); empty: the menu is not shown.
    void set_command_target(std::function<void(unsigned)> target) { command_target_ = std::move(target); }
    void on_context_menu(plat::Point screen) override;

private:
    void run_preview(plat::Size client);
    // The scroll position kept within what the pages leave beyond the client.
    void clamp_scroll(plat::Size client);
    // The client size the pages were laid out for, else the window's.
    plat::Size shown_size() const;
    // Hands the bars the pages' size, the client's and the position when
    // they changed.
    void update_scroll_bars(plat::Size client);

    plat::Printable& printable_;
    plat::PageSetup& printer_;
    plat::PageInfo page_;
    int current_ = 1;
    int count_ = 0;
    bool two_pages_ = false;
    int zoom_ = 0;
    bool stale_ = true;
    plat::Size rendered_for_;
    std::vector<plat::Image> pages_;
    // The pages in the unscrolled row, and where they showed at the last render.
    std::vector<plat::Rect> rects_;
    std::vector<plat::Rect> shown_rects_;
    // The size of the pages with their gaps, and how far they are scrolled.
    plat::Size content_;
    plat::Point scroll_;
    plat::ScrollState bars_[2];
    bool bars_set_ = false;
    std::string error_;
    std::function<void(unsigned)> command_target_;
};
