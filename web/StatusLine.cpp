/*
 * Turns the game's state into short sentences for the page's #note element. Each update()
 * describes the screen now shown, reads the turn and the lives, and compares all three with what
 * it remembered from the last call. Whatever differs is collected and announced as one text, since
 * a new text replaces the one before. A frame without changes leaves the element alone.
 */
#include "web/StatusLine.h"

#include <emscripten.h>

#include "engine/base/Types.h"
#include "game/board/GameLayer.h"
#include "game/common/CommonFunction.h"
#include "game/common/DailyTexts.h"
#include "game/dialogs/ClearLayer.h"
#include "game/dialogs/DailyResultLayer.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"

namespace {

EM_JS(void, setStatus, (const char* chars), {
    const status = document.getElementById("note");
    if (status) status.textContent = UTF8ToString(chars);
});

// Where the result is a format string, both languages must take the same arguments in the same
// order, as the caller passes one list for either.
std::string inLanguage(const std::string& japanese, const std::string& english) {
    return CommonFunction::isJapanese() ? japanese : english;
}

bool boardShown(GameScene& hub) {
    const GameLayer* board = hub.getGameLayer();
    return board && board->isVisible();
}

}  // namespace

void StatusLine::announce(const std::string& text) { setStatus(text.c_str()); }

void StatusLine::update() {
    GameScene* hub = GameScene::sharedGameScene();
    if (!hub) return;
    std::vector<std::string> news;
    const std::string screen = describeScreen(*hub);
    // _screen starts empty, so the first description counts as news.
    if (screen != _screen) {
        _screen = screen;
        news.push_back(screen);
    }
    noteTurn(*hub, news);
    noteLives(news);
    if (news.empty()) return;
    std::string text = news.front();
    // Screen, turn and lives are joined in that order, as in "Stage 4. Turn 3 of 7".
    for (size_t i = 1; i < news.size(); ++i) text += inLanguage("。", ". ") + news[i];
    announce(text);
}

std::string StatusLine::describeScreen(GameScene& hub) const {
    // The order decides: a dialog is named before the best line, that before the board, and the
    // map is left when nothing else applies. The daily board is tested before the plain one, which
    // would otherwise announce it with a stage number.
    const GameScene::OpenDialog open = hub.getOpenDialog();
    if (open.dialog) return describeDialog(hub, open.dialog->getTag());
    const int stage = PrivateUserDefault::getCurrentStage();
    if (hub.isShowingBestLine())
        return engine::stringFormat(inLanguage("ステージ%dのベストライン", "Stage %d's best line").c_str(), stage);
    if (boardShown(hub) && hub.isPlayingDaily()) return DailyTexts::title(hub.today());
    if (boardShown(hub)) return engine::stringFormat(inLanguage("ステージ%d", "Stage %d").c_str(), stage);
    return inLanguage("ステージマップ", "The stage map");
}

std::string StatusLine::describeDialog(GameScene& hub, int tag) const {
    const int stage = PrivateUserDefault::getCurrentStage();
    switch (tag) {
        case GameScene::kTagTargetDialog:
            return engine::stringFormat(
                inLanguage("ステージ%d、目標%dターン。プレイボタン", "Stage %d, aim for %d turns. Play button").c_str(),
                stage, hub.targetTurns(stage));
        case GameScene::kTagSetting:
            return inLanguage("設定", "Settings");
        case GameScene::kTagNotify:
            return inLanguage("このステージをあきらめますか？", "Give up this stage?");
        case GameScene::kTagTutorial:  // the words of the help picture
            return inLanguage("あそびかた。色をタップ！★からの色が広がるよ。目標ターン以内にぜんぶ同じ色にしよう！",
                              "How to play: tap a colour. The area from the star takes that colour and grows. "
                              "Fill the board within the target!");
        case GameScene::kTagDaily:
            // Only the part after the title is a format string, so a percent sign in the title
            // stays text.
            return DailyTexts::title(hub.today()) +
                   engine::stringFormat(
                       inLanguage("、目標%dターン。プレイボタン", ", aim for %d turns. Play button").c_str(),
                       hub.targetTurns(hub.today().number()));
        case GameScene::kTagDailyResult:
            return engine::stringFormat(
                inLanguage("%dターン、星%d。シェアボタン、戻るボタン", "%d turns, %d stars. Share button, Back button")
                    .c_str(),
                hub.getTurn(), hub.getDailyResultLayer() ? hub.getDailyResultLayer()->getStarCount() : 0);
        case GameScene::kTagIAP:
            return inLanguage("ライフがありません。動画を見ると満タンになります",
                              "No lives left. Watch a video to get a refill");
        default:
            break;
    }
    // Tags without a case of their own are told as the stage's result. No stars, or no result
    // layer, reads as not cleared.
    const ClearLayer* result = hub.getClearLayer();
    const int stars = result ? result->getStarCount() : 0;
    if (stars == 0)
        return engine::stringFormat(
            inLanguage("ステージ%d失敗。戻るボタン", "Stage %d not cleared. Back button").c_str(), stage);
    return engine::stringFormat(inLanguage("ステージ%dクリア、%dターン、星%d。次へボタン",
                                           "Stage %d cleared in %d turns, %d stars. Next button")
                                    .c_str(),
                                stage, hub.getTurn(), stars);
}

void StatusLine::noteTurn(GameScene& hub, std::vector<std::string>& news) {
    // A hidden board or the best line counts as turn 0, which is remembered but not said. Leaving
    // the best line at turn 3 therefore says turn 3 again.
    const int turn = boardShown(hub) && !hub.isShowingBestLine() ? hub.getTurn() : 0;
    if (turn == _turn) return;
    _turn = turn;
    if (turn == 0) return;
    const int stage = hub.getPlayedStage();
    news.push_back(
        engine::stringFormat(inLanguage("%dターン目、目標%d", "Turn %d of %d").c_str(), turn, hub.targetTurns(stage)));
}

void StatusLine::noteLives(std::vector<std::string>& news) {
    const int lives = PrivateUserDefault::getLife();
    const int before = _lives;
    _lives = lives;
    // The first look finds -1 and only records the number. After that, 5 going to 4 says "A life
    // lost: 4 left".
    if (before < 0 || lives == before) return;
    if (lives < before)
        news.push_back(
            engine::stringFormat(inLanguage("ライフが1つ減り、残り%d", "A life lost: %d left").c_str(), lives));
    else
        news.push_back(engine::stringFormat(inLanguage("ライフが戻り、%d", "A life back: %d now").c_str(), lives));
}
