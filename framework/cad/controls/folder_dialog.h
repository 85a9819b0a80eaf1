#pragma once

#include <filesystem>
#include <string>

#include "plat/object.h"

// Lets the user pick a folder through the desktop's folder chooser.
class CFolderDialog : public plat::Object {
    PLAT_DECLARE_DYNAMIC(CFolderDialog, plat::Object)

public:
    // Browse flag: only folders of the file system.
    static constexpr unsigned BIF_RETURNONLYFSDIRS = 0x1;

    // initial_folder null or empty: the chooser's own start.
    CFolderDialog(const char* title, const char* initial_folder = nullptr, unsigned flags = BIF_RETURNONLYFSDIRS);
    ~CFolderDialog() override;

    // IDOK with a folder chosen; IDCANCEL when the choice is no folder of
    // the file system; -1 when the user cancelled. A folder that does not
    // exist asks whether to go on: No shows the chooser again, Yes ends
    // without a folder (IDCANCEL).
    virtual int DoModal();
    const std::filesystem::path& GetPathName() const { return path_; }

protected:
    // The user chose a folder that is not there; true keeps the chooser open.
    virtual bool OnValidateFailed(const std::filesystem::path& folder);

private:
    std::string title_;
    std::filesystem::path initial_;
    unsigned flags_;
    std::filesystem::path path_;
};
