/*
 * Plays the game at random from a seed and stops at the first thing that goes wrong. nextAction()
 * draws an action as a line of script text, send() records the line and runs it, and PlayWatch
 * looks at the game after it. After a batch, settle() waits for fades to end before the stricter
 * settled check. Problems travel upwards as strings, with "" meaning that nothing is wrong.
 * prepare() must come before the launch and before a Monkey is constructed, since its PlayWatch
 * reads the stored lives and best stage as its starting point.
 */
#include "tests/game/support/Monkey.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>

#include "engine/runtime/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "game/board/GameLayer.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "headless/ScriptRunner.h"
#include "tests/game/support/GameHarness.h"

namespace {
constexpr int kActionsPerBatch = 10;
constexpr float kSettleSeconds = 3.0f;
// After the settling wait, a fade of the dimmer or the cover still under way (a video that
// ended late, say) gets this much longer in short steps.
constexpr float kFadeStep = 0.25f;
// At most 40 steps of 0.25 s, so settling takes no more than 3 + 10 = 13 s of game time.
constexpr int kMostFadeSteps = 40;
constexpr int kFarBestStage = 60;
// The keys of the desktop: dialogs, the main button, colours by number and letter, the map.
const std::vector<std::string> kKeys = {"Escape", "Enter", "Space", "1", "2", "3",  "4",
                                        "5",      "r",     "g",     "b", "w", "Up", "PageDown"};

// Small boards with their best lines, for stages far into the map that have one or two stars.
struct LineStage {
    int stage;
    std::vector<std::vector<int>> rows;
    std::vector<int> line;
};
// The stages are chosen to fit the stars prepare() gives, 1 + stage % 3: stages 55 and 58 get two
// stars, 57 and 60 get one. The length of the line becomes the stage's best turn count, 2 for
// stage 55 and 4 for stage 60.
const LineStage kLineStages[] = {
    {55, {{1, 2, 2, 2}, {3, 3, 3, 2}, {2, 2, 2, 2}, {3, 3, 3, 3}}, {2, 3}},
    {57, {{1, 2, 2}, {2, 2, 1}, {2, 1, 1}}, {2, 1}},
    {58, {{1, 2, 2, 2, 2}, {3, 3, 3, 3, 2}, {2, 2, 2, 2, 2}, {3, 3, 3, 3, 3}, {3, 3, 3, 3, 3}}, {2, 3, 2}},
    {60, {{1, 2, 3}, {2, 3, 4}, {3, 4, 5}}, {2, 3, 4, 5}},
};

// All five numbers are passed to snprintf whatever the pattern; those it has no place for are
// ignored. Since they are doubles, a pattern may only use floating conversions, so whole numbers
// are written with %.0f. Text beyond 127 characters is cut off.
std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0, double e = 0) {
    char line[128];
    std::snprintf(line, sizeof line, pattern, a, b, c, d, e);
    return line;
}

engine::Size window() { return engine::Director::getInstance()->getWinSize(); }

// An enabled item of an enabled menu, drawn (it and all its ancestors visible), its centre
// inside the window.
bool isLive(const engine::Node* node) {
    auto* item = dynamic_cast<const engine::MenuItem*>(node);
    if (!item || !item->isEnabled()) return false;
    // The cast gives null for a missing parent too, so an item outside a menu is refused here.
    auto* menu = dynamic_cast<const engine::Menu*>(node->getParent());
    if (!menu || !menu->isEnabled()) return false;
    for (const engine::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    // The centre decides because tapOnLiveControl() aims there; an item partly outside the window
    // still counts while its centre is inside.
    const engine::Rect box = node->getWorldBoundingBox();
    const engine::Size size = window();
    return box.getMidX() >= 0 && box.getMidX() <= size.width && box.getMidY() >= 0 && box.getMidY() <= size.height;
}
}  // namespace

const char* Monkey::nameOf(Save save) {
    switch (save) {
        case Save::Fresh:
            return "fresh";
        case Save::NoLives:
            return "no-lives";
        case Save::FarIntoTheMap:
            return "far-into-the-map";
    }
    return "";
}

void Monkey::prepare(GameHarness& game, Save save) {
    const int64_t now = game.now();
    switch (save) {
        case Save::Fresh:
            return;
        case Save::NoLives:
            PrivateUserDefault::setLife(0);
            // The clock value is narrowed to int; the harness's default epoch, 1767225600, is
            // still below the 32-bit limit of 2147483647.
            PrivateUserDefault::setLifeTime(static_cast<int>(now) - 300);
            return;
        case Save::FarIntoTheMap:
            PrivateUserDefault::setBestStage(kFarBestStage);
            PrivateUserDefault::setCurrentStage(kFarBestStage + 1);
            // Gives 1 to 3 stars in turn: stage 1 gets two, stage 2 three, stage 3 one.
            for (int stage = 1; stage <= kFarBestStage; ++stage) PrivateUserDefault::setStar(stage, 1 + stage % 3);
            for (const LineStage& fixture : kLineStages) {
                game.writeStage(fixture.stage, fixture.rows, static_cast<int>(fixture.line.size()), fixture.line);
            }
            PrivateUserDefault::setLife(2);
            PrivateUserDefault::setLifeTime(static_cast<int>(now) - 60);
            return;
    }
}

Monkey::Monkey(GameHarness& game, Save save, uint32_t seed, float relaunchChance)
    : _game(game), _watch(game), _relaunchChance(relaunchChance) {
    std::seed_seq streams{seed, static_cast<uint32_t>(save)};
    _random.seed(streams);
    // The extra 1 makes a different seed sequence, so drawing relaunches takes nothing from the
    // stream of actions.
    std::seed_seq relaunchStream{seed, static_cast<uint32_t>(save), 1u};
    _relaunchRandom.seed(relaunchStream);
}

std::string Monkey::run(int actions) {
    // Only the inner loop advances the count, so 25 actions run as batches of 10, 10 and 5, and
    // the last short batch is settled and checked as well.
    for (int done = 0; done < actions;) {
        for (int i = 0; i < kActionsPerBatch && done < actions; ++i, ++done) {
            // The draw lies from 0 up to 100, so a chance of 2 relaunches in about 2 of 100
            // actions. With a chance of 0 nothing is drawn.
            const bool relaunching =
                _relaunchChance > 0 && std::uniform_real_distribution<float>(0, 100)(_relaunchRandom) < _relaunchChance;
            // A relaunch counts as one of the actions but draws none, so the next action is the
            // one that would have come here.
            std::string problem = relaunching ? relaunch() : send(nextAction());
            if (problem.empty()) problem = _watch.observe();
            if (!problem.empty()) return problem;
        }
        std::string problem = settle();
        if (problem.empty()) problem = _watch.observe();
        if (problem.empty()) problem = _watch.checkSettled();
        if (!problem.empty()) return problem;
    }
    return "";
}

std::string Monkey::settle() {
    std::string problem = send(format("wait %.3f", kSettleSeconds));
    auto fading = [this] {
        return _game.hub()->getChildByTag(GameScene::kTagDimmer)->getNumberOfRunningActions() > 0 ||
               _game.hub()->getChildByTag(GameScene::kTagCover)->getNumberOfRunningActions() > 0;
    };
    // A fade that outlasts the steps is no complaint here; checkSettled() then judges the opacity
    // it left.
    for (int step = 0; problem.empty() && step < kMostFadeSteps && fading(); ++step) {
        problem = send(format("wait %.3f", kFadeStep));
    }
    return problem;
}

std::string Monkey::nextAction() {
    // The limits are cumulative: 42% live controls, 10% taps anywhere, 5% keys, 8% the settings
    // button, 5% drags, 27% waits and 3% clock jumps.
    const float pick = uniform(0, 100);
    if (pick < 42) return tapOnLiveControl();
    if (pick < 52) return tapAt(anywhere());
    if (pick < 57) return "key " + kKeys[std::uniform_int_distribution<size_t>(0, kKeys.size() - 1)(_random)];
    if (pick < 65) {
        // Taken by its place as the first child of the header menu, and tapped even while it is
        // disabled or covered.
        const engine::Node* settings = _game.hub()->getChildByTag(GameScene::kTagHeaderMenu)->getChildren().front();
        const engine::Rect box = settings->getWorldBoundingBox();
        return tapAt({box.getMidX(), box.getMidY()});
    }
    if (pick < 70) {
        // Two named points keep the draws in a fixed order; as arguments of one call they could be
        // evaluated in either order and break the replay by seed.
        const engine::Vec2 from = anywhere();
        const engine::Vec2 to = anywhere();
        return format("drag %.2f %.2f %.2f %.2f %.3f", from.x, from.y, to.x, to.y, uniform(0.05f, 1.0f));
    }
    if (pick < 97) return randomWait();
    // Without floor, a draw of 1799.7 would be printed as 1800.
    return format("clock +%.0f", std::floor(uniform(1, 1800)));
}

std::string Monkey::relaunch() {
    const int stage = PrivateUserDefault::getPlayStage();
    const std::optional<std::vector<int>> taps = stage ? PrivateUserDefault::getPlayTaps() : std::nullopt;
    const GameLayer* board = _game.hub()->getGameLayer();
    // Missing taps compare as unequal to the board's taps, so a stored stage without them is
    // reported too. A board playing a best line is left out.
    if (stage && board && !board->isPlayingLine() && taps != board->getPlay().taps())
        return format("the stored play of stage %.0f is not the one on the board", stage);
    const int lives = PrivateUserDefault::getLife();
    // Goes into the script without being sent; the epoch records where the clock stood.
    _script.push_back(format("# relaunch --epoch %.0f", static_cast<double>(_game.now())));
    ++_relaunches;
    if (!_game.relaunch()) return "the game did not launch again";
    std::string problem = settle();
    if (!problem.empty()) return problem;
    // Only a loss is an error; lives gained in the meantime pass.
    if (PrivateUserDefault::getLife() < lives) return "the relaunch spent a life";
    const GameLayer* resumed = _game.hub()->getGameLayer();
    if (!stage) return resumed ? "a board opened at launch with no play stored" : "";
    if (!resumed) return format("the stored play of stage %.0f did not come back", stage);
    if (resumed->getPlay().stage() != stage || resumed->getPlay().taps() != *taps)
        return format("the play of stage %.0f came back with other taps", stage);
    if (_game.hub()->getTurn() != static_cast<int>(taps->size())) return "the resumed play shows other turns";
    return "";
}

std::string Monkey::tapOnLiveControl() {
    const std::vector<engine::Node*> live = _game.findAll(isLive);
    // Leaving early also keeps size() - 1 from wrapping round on an empty list.
    if (live.empty()) return tapAt(anywhere());
    const engine::Node* chosen = live[std::uniform_int_distribution<size_t>(0, live.size() - 1)(_random)];
    const engine::Rect box = chosen->getWorldBoundingBox();
    return tapAt({box.getMidX(), box.getMidY()});
}

std::string Monkey::tapAt(const engine::Vec2& point) const { return format("tap %.2f %.2f", point.x, point.y); }

// Mostly short waits, where the timing faults live, and now and then a long one.
std::string Monkey::randomWait() {
    // About 60% of the waits last up to 0.6 s, 30% up to 3 s and 10% up to 30 s.
    const float kind = uniform(0, 10);
    if (kind < 6) return format("wait %.3f", uniform(0, 0.6f));
    if (kind < 9) return format("wait %.3f", uniform(0.6f, 3));
    return format("wait %.3f", uniform(3, 30));
}

engine::Vec2 Monkey::anywhere() {
    const engine::Size size = window();
    // The braces evaluate x before y, so a seed gives the same point.
    return {uniform(0, size.width), uniform(0, size.height)};
}

float Monkey::uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(_random); }

std::string Monkey::send(const std::string& line) {
    // Recorded before it runs, so the line that fails is in the script as well. The game gets the
    // rounded numbers of the text, the same ones a replay reads.
    _script.push_back(line);
    std::istringstream command(line);
    std::ostringstream output, errors;
    engine::ScriptRunner(_game.runner(), output, errors).run(command, false);
    return errors.str();
}
