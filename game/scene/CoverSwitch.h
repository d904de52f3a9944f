#pragma once
#include <functional>
#include <vector>

namespace engine {
class Node;
}

// The covered switch between the stage map and the board: a black cover fades in, the steps
// run behind it, and it fades out again.
class CoverSwitch {
public:
    // Adds the cover, clear, to the hub under the tag. A touch that no control took while a
    // switch runs calls touched.
    void addTo(engine::Node* hub, int tag, std::function<void()> touched);
    // Fades the cover in, runs the steps, fades it out and calls ended. A switch still running
    // is cut short.
    void run(const std::vector<std::function<void()>>& steps, std::function<void()> ended);

private:
    engine::Node* _cover = nullptr;
    bool _running = false;
};
