#pragma once

// What the shell asks of the model's own document and view, which lie above
// it: the main frame reaches them through these interfaces when the active
// document and view implement them.

// The model document.
class CQuarvelDocLink {
public:
    virtual ~CQuarvelDocLink();
    // The document's part of ending an operation: the geometry as it was
    // when the command began, no mesh nodes selected, no mode, no marker,
    // no rubber band and no move target.
    virtual void ReturnToIdle() = 0;
    // After the interaction was reset: the edit's change flags are cleared.
    virtual void ClearChangeFlags() = 0;
};

// The model view.
class CQuarvelViewLink {
public:
    virtual ~CQuarvelViewLink();
    // Mode events the frame sends: Escape and Enter.
    static constexpr int kCancelEvent = 301;
    static constexpr int kFinishEvent = 302;
    // Offers the running mode the event; true when the mode took it.
    virtual bool DispatchModeEvent(int code) = 0;
    // Shows or hides the trace image (F11).
    virtual void OnHideImage() = 0;
};
