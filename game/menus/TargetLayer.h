#pragma once
#include <optional>
#include <vector>

#include "engine/scene/Layer.h"

namespace engine {
class MenuItem;
}

// The dialog between the stage map and the board: the stage, its turn target, the stars
// already earned and a play button; for a cleared stage the fewest turns it was cleared in,
// and while it lacks three stars a button that shows its best line. A tap anywhere else
// closes it.
class TargetLayer : public engine::Layer {
public:
    enum Tag { kTagFrame = 0, kTagMenu = 1, kTagLabel = 2, kTagStar = 3, kTagInput = 4, kTagBestLineMenu = 5 };

    static TargetLayer* create(int stage);
    virtual bool init(int stage);
    void initInterfaces(int stage);

    void closeTarget();
    // A tap outside: the dialog closes.
    void dismiss() { closeTarget(); }
    void playTapped();
    void bestLineTapped();
    engine::MenuItem* getMainButton() const;
    // The best line button, or nullptr when the dialog offers none.
    engine::MenuItem* getBestLineButton() const;

private:
    void addBestTurns(int stage, std::optional<int> par, float playTop, float starBottom);
    void addBestLineButton(int stage);

    std::vector<int> _bestLine;  // empty when the dialog offers no best line
};
