#pragma once

// The rules of a stage: the limits of its file, its turn target and the stars a clear earns.
//
// A stage has a par B ("best"). Its target, shown before and after playing, is B + 2 turns.
// Clearing it in B turns or fewer earns 3 stars, in B + 1 2 stars, in B + 2 1 star; more turns
// are a failure (0 stars), which costs a life.
class StageRules {
public:
    // Stages on the map, 1 to kStageCount; the best stage cleared is within 0..kStageCount.
    static constexpr int kStageCount = 100;
    // Largest board side of a stage file.
    static constexpr int kMaxSize = 20;
    // Far above any board's par; keeps B + 2 and the star rule far from overflow.
    static constexpr int kMaxBest = 1000;
    // Stars kept for a stage are within 0..kMaxStars.
    static constexpr int kMaxStars = 3;

    // The turns to aim for.
    static constexpr int targetTurns(int best) { return best + 2; }
    // Stars for a clear in turns; fewer turns than the par earn the most there are.
    static constexpr int starsForTurns(int best, int turns) {
        const int over = turns > best ? turns - best : 0;
        return over >= kMaxStars ? 0 : kMaxStars - over;
    }
    // The most turns that still earn the stars (1 to kMaxStars).
    static constexpr int turnsForStars(int best, int stars) { return best + kMaxStars - stars; }
};
