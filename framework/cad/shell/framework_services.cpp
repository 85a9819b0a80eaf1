#include "framework/cad/shell/framework_services.h"

#include <unistd.h>

#include <system_error>
#include <utility>

#include "framework/cad/controls/hyperlink_static.h"
#include "framework/cad/controls/qx_menu.h"
#include "plat/common_dialogs.h"
#include "plat/frame_host.h"
#include "plat/resources.h"
#include "plat/system.h"
#include "plat/window.h"

namespace {

constexpr int kOpened = 42;
constexpr int kFileNotFound = 2;
constexpr int kAccessDenied = 5;
constexpr int kNoAssociation = 31;

bool is_address(const std::string& target) {
    return target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0;
}

}  // namespace

bool IsMiddleButtonDown() { return (plat::mouse_buttons_down() & plat::MK_MBUTTON) != 0; }

void MakeToolbarDropDown(plat::FrameHost* host, int toolbar, unsigned command) {
    if (!host || toolbar < 0) return;
    host->set_toolbar_dropdown(toolbar, command);
}

int ShellOpenCode(const std::string& target) {
    if (target.empty()) return kFileNotFound;
    if (!is_address(target)) {
        std::error_code ec;
        if (!std::filesystem::exists(target, ec)) return kFileNotFound;
        if (::access(target.c_str(), R_OK) != 0) return kAccessDenied;
    }
    return plat::shell_open(target) ? kOpened : kNoAssociation;
}

void UseResourceChainForImageButtons(const plat::ResourceChain& chain) {
    CImageButton::Resources resources;
    resources.load_icon = [&chain](int icon_id) -> CButtonIconPtr {
        if (icon_id < 0) return nullptr;
        plat::Loaded<plat::Image> bitmap = chain.load_bitmap(static_cast<unsigned>(icon_id));
        if (!bitmap) return nullptr;
        auto icon = std::make_shared<CButtonIcon>();
        icon->colour = std::move(*bitmap.value);
        const int w = icon->colour.width(), h = icon->colour.height();
        icon->mask = plat::Image(w, h, plat::rgb(0, 0, 0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (icon->colour.pixel(x, y) == plat::kResourceMaskColour)
                    icon->mask.set_pixel(x, y, plat::rgb(255, 255, 255));
        icon->hot_spot = {w / 2, h / 2};
        return icon;
    };
    resources.load_toolbar = [&chain](int toolbar_id, CToolbarStrip& strip) {
        if (toolbar_id < 0) return false;
        plat::Loaded<plat::ToolbarSpec> spec = chain.load_toolbar(static_cast<unsigned>(toolbar_id));
        if (!spec) return false;
        strip.commands.assign(spec.value->buttons.begin(), spec.value->buttons.end());
        strip.bitmap = std::move(spec.value->images);
        return true;
    };
    resources.load_string = [&chain](int string_id) {
        return string_id < 0 ? std::string() : chain.string_or_empty(static_cast<unsigned>(string_id));
    };
    CImageButton::SetResources(std::move(resources));
}

void SetDropDownMenu(CImageButton& button, std::shared_ptr<const QXMenu> menu, CImageButton::CommandPost post) {
    if (!menu) {
        button.SetDropDown({}, {});
        return;
    }
    CImageButton* const target = &button;
    button.SetDropDown([target, menu](plat::Point screen) { return target->TrackPopupMenu(menu->ToMenu(), screen); },
                       std::move(post));
}

void InstallFrameworkServices(const plat::ResourceChain& chain) {
    QXMenu::SetResourceChain(&chain);
    UseResourceChainForImageButtons(chain);
    CHyperLinkStatic::SetOpener(ShellOpenCode);
}
