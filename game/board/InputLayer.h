#pragma once
#include <vector>

#include "engine/scene/Layer.h"

namespace engine {
class EventListenerTouchAllAtOnce;
struct Touch;
}  // namespace engine

// An invisible full-window layer that turns a touch outside a dialog's buttons into a request
// to close the open dialog. Buttons swallow their touches before they reach it, so pressing a
// button never also dismisses its dialog.
class InputLayer : public engine::Layer {
public:
    static InputLayer* create();
    bool init() override;
    void onExit() override;

    // One dismiss step of the hub per touch that began; moves and lifts change nothing.
    void onTouchesBegan(const std::vector<engine::Touch*>& touches);

private:
    engine::EventListenerTouchAllAtOnce* _listener = nullptr;
};
