#pragma once
#include <optional>

// The judgement of a finished play of a stage: its stars and what the save keeps of it.
class PlayJudgement {
public:
    struct Play {
        int stage;
        int turns;
        int best;             // the stage's par
        int storedStars;      // stars kept for the stage before this play
        int storedBestStage;  // the highest stage cleared before this play
        int storedBestTurns;  // the fewest turns the stage was cleared in before; 0 (or less): none
    };

    struct Verdict {
        int stars;  // 0: a failure, which costs a life
        // What to store: set only where a clear improves on what is kept.
        std::optional<int> bestStageToStore;
        std::optional<int> starsToStore;
        std::optional<int> bestTurnsToStore;
        bool failed() const { return stars == 0; }
    };

    static Verdict judge(const Play& play);
};
