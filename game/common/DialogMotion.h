#pragma once
#include <functional>

namespace engine {
class Node;
}

// How every dialog leaves the screen: it slides down by the window height and is removed
// halfway through the slide.
class DialogMotion {
public:
    static constexpr float kSlideDuration = 0.3f;

    // Starts the slide on the dialog and calls `closed` after half of it.
    static void slideOut(engine::Node* dialog, std::function<void()> closed);
    // Stops the dialog's actions, drops its children and removes it from its parent.
    static void remove(engine::Node* dialog);
};
