/*
 * Checks what finishing a stage earns and which records it changes. Each row pairs a play and the
 * records stored before it with the expected stars and up to three values to store. The three are
 * decided separately, so a replay can improve the turns while stars and best stage stay as they
 * are. An empty optional means that the stored value must be left alone.
 */
#include <gtest/gtest.h>

#include <optional>

#include "game/rules/PlayJudgement.h"

namespace {

struct JudgementCase {
    const char* name;
    PlayJudgement::Play play;  // stage, turns, best, stored stars, stored best stage, stored best turns
    int stars;
    std::optional<int> bestStageToStore;
    std::optional<int> starsToStore;
    std::optional<int> bestTurnsToStore;
};

// Seven turns against a best of 6 earn two stars. Stored turns of zero or less count as no record,
// so any clear replaces them, while a failure stores nothing even then.
TEST(PlayJudgement, StoresOnlyWhatAClearImproves) {
    const JudgementCase cases[] = {
        {"first clear of the newest stage", {4, 6, 6, 0, 3, 0}, 3, 4, 3, 6},
        {"clear far ahead", {10, 7, 6, 0, 3, 0}, 2, 10, 2, 7},
        {"better replay of an old stage", {2, 5, 4, 1, 3, 6}, 2, std::nullopt, 2, 5},
        {"worse replay keeps the stars", {2, 6, 4, 3, 3, 4}, 1, std::nullopt, std::nullopt, std::nullopt},
        {"equal replay stores nothing", {2, 4, 4, 3, 3, 4}, 3, std::nullopt, std::nullopt, std::nullopt},
        {"failure stores nothing", {4, 9, 6, 0, 3, 0}, 0, std::nullopt, std::nullopt, std::nullopt},
        {"failed replay keeps the stars", {2, 9, 4, 2, 3, 6}, 0, std::nullopt, std::nullopt, std::nullopt},
        // Clears from before the fewest turns were kept: the stars are known, the turns not.
        {"replay of a stage cleared before turns were kept", {2, 6, 4, 1, 3, 0}, 1, std::nullopt, std::nullopt, 6},
        {"a kept value that cannot be a clear is replaced", {2, 5, 4, 2, 3, -3}, 2, std::nullopt, std::nullopt, 5},
        {"fewer turns than the par beat a kept par", {2, 3, 4, 3, 3, 4}, 3, std::nullopt, std::nullopt, 3},
    };
    for (const JudgementCase& c : cases) {
        const PlayJudgement::Verdict verdict = PlayJudgement::judge(c.play);
        EXPECT_EQ(verdict.stars, c.stars) << c.name;
        // Failing and earning zero stars must always coincide.
        EXPECT_EQ(verdict.failed(), c.stars == 0) << c.name;
        EXPECT_EQ(verdict.bestStageToStore, c.bestStageToStore) << c.name;
        EXPECT_EQ(verdict.starsToStore, c.starsToStore) << c.name;
        EXPECT_EQ(verdict.bestTurnsToStore, c.bestTurnsToStore) << c.name;
    }
}

}  // namespace
