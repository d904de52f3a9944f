#pragma once
#include <functional>

// The browser's back (a phone's back gesture or button) as Esc on the desktop: while going back
// would close something (the open dialog that a tap outside closes, or the best line), the page
// holds a history entry of its own, and going back from it closes that instead of leaving;
// otherwise back leaves the page as usual. The page keeps the entry (web/page/page.js); this
// tells it when one is wanted and closes what back closes.
class BrowserBack {
public:
    // `wake`: asks for a step, for the frames that closing runs.
    explicit BrowserBack(std::function<void()> wake);
    ~BrowserBack();

    // Tells the page whether back closes something now (only when that changed).
    void update();
    // Called by the page when the player went back from its entry; whether back still closes
    // something (a help overlay that takes no taps yet stays).
    bool goBack();

private:
    std::function<void()> _wake;
    bool _told = false;
};
