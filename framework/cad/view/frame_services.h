#pragma once

#include <string>

// What a CAD view asks of the main frame that holds it. The main frame
// implements it; a view finds it through its frames (or is given one).
class GKT_FrameServices {
public:
    virtual ~GKT_FrameServices();

    // The status bar's coordinates pane; an empty text clears it.
    virtual void set_coordinates_text(const std::string& text) = 0;
};
