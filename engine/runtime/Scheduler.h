#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

class ActionManager;

// Timers keyed by (target, key). A timer with interval 0 fires every frame; otherwise it
// fires each time its interval has passed (within 1e-4 s), keeping the remainder.
// Timers of paused targets wait. update() also steps the action manager.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    void schedule(std::function<void(float)> callback, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;
    void setTimeScale(float scale) { _timeScale = scale; }

    ActionManager* getActionManager() const { return _actionManager; }
    void update(float dt);
    size_t timerCount() const;
    // Seconds of update time until the next timer of a running target fires: 0 when one fires
    // every frame, infinity when none is waiting.
    double secondsToNextTimer() const;
    // Removes every timer and forgets paused targets (the director's reset).
    void unscheduleAll();

    static constexpr unsigned REPEAT_FOREVER = ~0u;

private:
    struct Timer;
    std::vector<Timer*> _timers;
    std::vector<const void*> _pausedTargets;
    bool _needsCompaction = false;
    Timer* find(const std::string& key, const void* target) const;
    void compact();
    ActionManager* _actionManager;
    float _timeScale = 1;
    bool _updating = false;
};

}  // namespace engine
