#pragma once
#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "game/rules/CalendarDate.h"
#include "game/save/DailyProgress.h"

namespace engine {
class MenuItem;
}

// The result of a finished play of the day's puzzle, as it was stored when the board was
// judged: the day, the turns against its par, the stars, the streaks (or that the play was
// practice), a button that shares the result as text and one back to the map. It costs and
// shows no life.
class DailyResultLayer : public engine::Layer {
public:
    enum Tag { kTagFrame = 0, kTagMenu = 1, kTagLabel = 2, kTagStar = 3 };

    struct Finished {
        CalendarDate day;
        int turns;
        int par;
        std::vector<int> taps;
        DailyProgress::Verdict verdict;
    };

    static DailyResultLayer* create(const Finished& finished);
    virtual bool init(const Finished& finished);

    void backTapped();
    void shareTapped();
    engine::MenuItem* getMainButton() const;
    engine::MenuItem* getShareButton() const;
    int getStarCount() const { return _finished.verdict.stars; }
    // What the share button hands over.
    std::string shareText() const;

private:
    void addTexts(const engine::Rect& frame);
    void addStars(const engine::Rect& frame);
    void addButtons(const engine::Rect& frame);

    Finished _finished{CalendarDate(1970, 1, 1), 0, 0, {}, {}};
};
