#pragma once
#include "engine/scene/Layer.h"
#include "game/rules/CalendarDate.h"

namespace engine {
class MenuItem;
}

// The day's puzzle's dialog, opened from the stage map: today's date, its turn target, the
// stars of today's counted play and the streaks, a play button, and under the board the past
// days' puzzles, each a pin with its day of the month, to play again as practice. A tap
// anywhere else closes it.
class DailyLayer : public engine::Layer {
public:
    enum Tag { kTagFrame = 0, kTagMenu = 1, kTagLabel = 2, kTagStar = 3, kTagInput = 4, kTagPastMenu = 5 };
    // The past days offered, yesterday first.
    static constexpr int kPastDays = 7;

    static DailyLayer* create(const CalendarDate& today);
    virtual bool init(const CalendarDate& today);

    void closeDaily();
    // A tap outside: the dialog closes.
    void dismiss() { closeDaily(); }
    void playTapped();
    // daysAgo 1..kPastDays.
    void pastDayTapped(int daysAgo);
    engine::MenuItem* getMainButton() const;
    engine::MenuItem* getPastDayButton(int daysAgo) const;

private:
    void initInterfaces();
    float addTitleAndTarget(const engine::Rect& frame);
    float addStars(const engine::Rect& frame);
    void addStreaks(float playTop, float starBottom);
    void addPastDays(const engine::Rect& frame);
    void play(const CalendarDate& day);

    CalendarDate _today{1970, 1, 1};
};
