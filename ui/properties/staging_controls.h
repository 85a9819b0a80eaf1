#pragma once

#include "mesh/generator/staged_values.h"

namespace plat {
class DataExchange;
class Dialog;
struct DialogTemplate;
}  // namespace plat

// The install and removal stages of the Add dialogs: "I&nstall at stage:"
// with its edit and spin and, where things can be removed, "&Remove at
// stage:" with its own. Stages are 0-based here and shown 1-based.
class CStagingControls {
public:
    enum : int {
        IDC_GROUP = 16750,
        IDC_INSTALL_LABEL = 16413,
        IDC_INSTALL = 16734,
        IDC_INSTALL_SPIN = 16735,
        IDC_REMOVE = 16736,
        IDC_REMOVE_STAGE = 16737,
        IDC_REMOVE_SPIN = 16738,
    };

    // The group at (x, y) in dialog units, with the removal row when asked.
    // Answers the group's bottom.
    static int AddTo(plat::DialogTemplate& t, int x, int y, int width, bool removal, const char* caption = "Staging");

    int stage_count = 1;
    int install = 0;
    // kStageCount: never removed.
    int remove = kStageCount;
    bool removing = false;

    // Before the controls are filled: an install stage past the model's
    // becomes the first; a removal that is off, not after the installation
    // or past the model's stages shows as the last stage.
    void Normalize();
    // After they are filled: the spins' ranges, the check and the enabling;
    // a model of one stage has every staging control disabled.
    void Init(plat::Dialog& dialog, bool removal);
    // The stages read back 1-based within the model's stages (the class
    // library's integer prompts) and stored 0-based; the check.
    void Exchange(plat::DataExchange* pDX, bool removal);
    // The removal edit and spin follow the check.
    void UpdateRemoval(plat::Dialog& dialog) const;
    // With several stages and the removal on, the removal must come after
    // the installation: false after saying so.
    bool CheckOrder() const;

private:
    bool removal_ = false;
};
