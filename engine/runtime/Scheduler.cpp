/*
 * Keeps timers in the order they were added and advances them in update, which then steps the
 * action manager. Each timer gathers scaled time in elapsed and fires once its delay or interval
 * is reached. Callbacks may schedule, unschedule or pause while update walks the list, so removal
 * during the walk only marks a timer, and compact deletes the marked ones afterwards. Pausing is
 * recorded per target in a separate list, so it covers all timers of that target.
 */
#include "engine/runtime/Scheduler.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/actions/ActionManager.h"

namespace engine {

namespace {
// Lets a timer fire slightly early, so that rounding in summed frame times does not put it off by
// a whole frame.
constexpr double kIntervalTolerance = 1e-4;
// A frame far longer than the interval fires a timer several times, but not without end.
constexpr int kMaxFiringsPerFrame = 1000;
}  // namespace

struct Scheduler::Timer {
    // Shared so that a firing keeps the callback alive (and its captured state intact)
    // even when the callback reschedules its own key.
    std::shared_ptr<std::function<void(float)>> callback;
    void* target = nullptr;
    std::string key;
    double interval = 0;
    double delay = 0;
    double elapsed = 0;
    unsigned repeat = 0;  // extra firings after the first; REPEAT_FOREVER for no end
    unsigned timesExecuted = 0;
    // Set until the first firing, which waits for delay instead of interval.
    bool useDelay = false;
    bool removed = false;
};

Scheduler::Scheduler() : _actionManager(new ActionManager()) {}

Scheduler::~Scheduler() {
    unscheduleAll();
    compact();
    delete _actionManager;
}

Scheduler::Timer* Scheduler::find(const std::string& key, const void* target) const {
    for (Timer* timer : _timers) {
        if (!timer->removed && timer->target == target && timer->key == key) return timer;
    }
    return nullptr;
}

void Scheduler::schedule(std::function<void(float)> callback, void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    if (!callback) return;
    bool targetHasTimers = false;
    for (Timer* timer : _timers) {
        if (!timer->removed && timer->target == target) {
            targetHasTimers = true;
            break;
        }
    }
    // The paused state belongs to the target: the first timer of a target sets it.
    if (!targetHasTimers) {
        // When the target already has live timers, the paused argument is ignored and its current
        // state stays.
        auto it = std::find(_pausedTargets.begin(), _pausedTargets.end(), target);
        if (paused && it == _pausedTargets.end()) _pausedTargets.push_back(target);
        if (!paused && it != _pausedTargets.end()) _pausedTargets.erase(it);
    }
    // Elapsed time, firing count, delay and repeat of the existing timer are kept; the delay and
    // repeat passed in have no effect here.
    if (Timer* existing = find(key, target)) {
        // Scheduling a key again changes its interval (and what it calls).
        existing->interval = interval > 0 ? interval : 0;
        existing->callback = std::make_shared<std::function<void(float)>>(std::move(callback));
        return;
    }
    auto* timer = new Timer();
    timer->callback = std::make_shared<std::function<void(float)>>(std::move(callback));
    timer->target = target;
    timer->key = key;
    timer->interval = interval > 0 ? interval : 0;
    timer->delay = delay > 0 ? delay : 0;
    timer->useDelay = delay > 0;
    timer->repeat = repeat;
    _timers.push_back(timer);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* timer = find(key, target)) {
        // find skips marked timers, so the same key can be scheduled anew at once, even from its
        // own callback.
        timer->removed = true;
        _needsCompaction = true;
    }
    if (!_updating) compact();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (Timer* timer : _timers) {
        if (timer->target == target && !timer->removed) {
            timer->removed = true;
            _needsCompaction = true;
        }
    }
    auto it = std::find(_pausedTargets.begin(), _pausedTargets.end(), target);
    if (it != _pausedTargets.end()) _pausedTargets.erase(it);
    if (!_updating) compact();
}

void Scheduler::unscheduleAll() {
    for (Timer* timer : _timers) timer->removed = true;
    _needsCompaction = true;
    _pausedTargets.clear();
    if (!_updating) compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const { return find(key, target) != nullptr; }

void Scheduler::pauseTarget(void* target) {
    if (std::find(_pausedTargets.begin(), _pausedTargets.end(), target) == _pausedTargets.end())
        _pausedTargets.push_back(target);
}

void Scheduler::resumeTarget(void* target) {
    auto it = std::find(_pausedTargets.begin(), _pausedTargets.end(), target);
    if (it != _pausedTargets.end()) _pausedTargets.erase(it);
}

bool Scheduler::isTargetPaused(const void* target) const {
    return std::find(_pausedTargets.begin(), _pausedTargets.end(), target) != _pausedTargets.end();
}

size_t Scheduler::timerCount() const {
    size_t count = 0;
    for (Timer* timer : _timers) {
        if (!timer->removed) ++count;
    }
    return count;
}

double Scheduler::secondsToNextTimer() const {
    double next = std::numeric_limits<double>::infinity();
    for (const Timer* timer : _timers) {
        if (timer->removed || isTargetPaused(timer->target)) continue;
        // With 0.3 elapsed of an interval of 0.5, 0.2 is left; at a time scale of 2 that passes in
        // 0.1 s. A scale of 0 or less never gets there, hence infinity.
        double due = timer->useDelay ? timer->delay : timer->interval;
        next = std::min(next, std::max(0.0, due - timer->elapsed));
    }
    return _timeScale > 0 ? next / _timeScale : std::numeric_limits<double>::infinity();
}

// Must not run while update walks the list: it deletes timers that the loop still points to and
// shifts the others forward, keeping their order.
void Scheduler::compact() {
    if (!_needsCompaction) return;
    size_t out = 0;
    for (Timer* timer : _timers) {
        if (timer->removed) {
            delete timer;
        } else {
            _timers[out++] = timer;
        }
    }
    _timers.resize(out);
    _needsCompaction = false;
}

void Scheduler::update(float dt) {
    dt *= _timeScale;
    if (!_updating) {
        _updating = true;
        // Timers made during this update start counting on the next one.
        const size_t count = _timers.size();
        // Indexing survives a callback that schedules and so makes _timers reallocate; the Timer
        // objects themselves do not move.
        for (size_t i = 0; i < count; ++i) {
            Timer* timer = _timers[i];
            if (timer->removed || isTargetPaused(timer->target)) continue;
            timer->elapsed += dt;
            auto fire = [&](float value) {
                // The callback may unschedule or reschedule this timer: hold it while it runs.
                auto callback = timer->callback;
                (*callback)(value);
                // A repeat of 0 ends the timer after one firing, 2 after three; the delayed firing
                // counts too.
                ++timer->timesExecuted;
                if (timer->repeat != REPEAT_FOREVER && timer->timesExecuted > timer->repeat && !timer->removed) {
                    timer->removed = true;
                    _needsCompaction = true;
                }
            };
            if (timer->useDelay) {
                if (timer->elapsed < timer->delay - kIntervalTolerance) continue;
                timer->useDelay = false;
                // With a delay of 1 and 1.7 elapsed, the callback gets 1, and 0.7 counts towards
                // the interval from the next update on.
                timer->elapsed -= timer->delay;
                if (timer->elapsed < 0) timer->elapsed = 0;
                fire(static_cast<float>(timer->delay));
                continue;
            }
            if (timer->interval <= 0) {
                float value = static_cast<float>(timer->elapsed);
                timer->elapsed = 0;
                fire(value);
                continue;
            }
            // An interval of 0.5 with 1.2 elapsed fires twice and keeps 0.2. Removal and pausing
            // are checked before each firing because the callback may cause either; time left over
            // at the cap carries into the next update.
            for (int n = 0; n < kMaxFiringsPerFrame && !timer->removed && !isTargetPaused(timer->target) &&
                            timer->elapsed >= timer->interval - kIntervalTolerance;
                 ++n) {
                timer->elapsed -= timer->interval;
                // Firing at 0.49995 for an interval of 0.5 would leave a negative remainder.
                if (timer->elapsed < 0) timer->elapsed = 0;
                fire(static_cast<float>(timer->interval));
            }
        }
        _updating = false;
        compact();
    }
    // Also reached by an update called from within a callback, which skips the timers.
    _actionManager->update(dt);
}

}  // namespace engine
