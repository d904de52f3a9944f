#include "game/board/GameLayer.h"

#include <array>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/platform/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "game/board/BlockSprite.h"
#include "game/board/BoardLayout.h"
#include "game/board/InputLayer.h"
#include "game/board/StageData.h"
#include "game/common/CommonFunction.h"
#include "game/common/GameConstants.h"
#include "game/rules/Colours.h"
#include "game/rules/Tutorial.h"
#include "game/save/PrivateUserDefault.h"
#include "game/save/Progress.h"
#include "game/scene/GameScene.h"

namespace {
using Colours::kBlue;
using Colours::kGreen;
using Colours::kOrange;
using Colours::kPurple;
using Colours::kRed;
constexpr const char* kButtonFrame = "main_box_1.png";
// Seconds between two passes of the growth animation, and the swell of a joining block: the
// blocks that join behind the scan in the fifth pass of stage 39 have settled 0.36 s after
// the tap, before the result dialog's 0.5 s.
constexpr float kGrowthStep = 0.06f;
constexpr float kGrowthSwell = 1.12f;
constexpr const char* kGrowthTimer = "growth";
// The arrow's centre above two button widths, in half its height plus this (reference points).
constexpr float kArrowRise = 5;
// A best line: its first tap once the cover has cleared and the board has been seen, then one
// tap a second, each button shown pressed for a moment; a pause on the cleared board at the end.
constexpr float kFirstLineTap = 1.2f;
constexpr float kSecondsPerLineTap = 1.0f;
constexpr float kLinePress = 0.25f;
constexpr float kLineEndPause = 1.5f;
constexpr int kLineActionTag = 1;
constexpr float kLineCaptionSize = 16;
// The caption's centre above the window's bottom, in button heights (reference points).
constexpr float kLineCaptionRise = 0.45f;

// How much wider a block of the region is drawn, by board size (2 to 6; 1.2 for any other).
float mergeGrowthFor(int size) {
    switch (size) {
        case 2:
            return 1.735f;
        case 3:
            return 1.55f;
        case 4:
            return 1.4f;
        case 5:
            return 1.3f;
        case 6:
            return 1.25f;
        default:
            return 1.2f;
    }
}

GameScene* hub() { return GameScene::sharedGameScene(); }

// A delay, then the step.
engine::Sequence* after(float delay, std::function<void()> step) {
    return engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create(std::move(step)));
}

engine::MenuItemSprite* colourButton(int colour, std::function<void()> tapped) {
    return CommonFunction::button("main_box_" + std::to_string(colour) + ".png", std::move(tapped));
}
}  // namespace

GameLayer* GameLayer::create() { return engine::createAutoreleased<GameLayer>(); }

GameLayer* GameLayer::createResumed(const Play& play) {
    auto* board = new GameLayer();
    board->_play = play;
    if (!board->init()) {
        delete board;
        return nullptr;
    }
    board->autorelease();
    return board;
}

GameLayer* GameLayer::createPlayingLine(const std::vector<int>& line) {
    auto* board = new GameLayer();
    board->_line = line;
    if (!board->init()) {
        delete board;
        return nullptr;
    }
    board->autorelease();
    return board;
}

bool GameLayer::init() {
    if (!engine::Layer::init()) return false;
    _boardSize = 0;
    _blockScale = 1;
    _mergeGrowth = 0;
    _buttonUnit = 0;
    _previousColour = _play && !_play->taps().empty() ? _play->taps().back() : -1;
    _currentColour = 0;
    // A board given its play (resumed, or a day's puzzle) plays that play's stage.
    _stage = _play ? _play->stage() : PrivateUserDefault::getCurrentStage();
    _isTutorial = _stage == Tutorial::kStage && _line.empty();
    if (_isTutorial) _buttonUnit = engine::Sprite::createWithSpriteFrameName(kButtonFrame)->getContentSize().width;
    _boardScale = layout().scale();
    initInterfaces();
    if (!initContent(_stage)) return false;
    if (_isTutorial) setControlButtonEnable(false, 0);
    if (!_line.empty()) playLine();
    return true;
}

void GameLayer::initInterfaces() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    auto* background = engine::LayerColor::create(kBoardBackground, window.width, window.height);
    background->setScaleY(1.5f);
    addChild(background, kTagBackground, kTagBackground);
    addColourButtons();
    if (_isTutorial) addGuideSprites();
}

BoardLayout GameLayer::layout() {
    return BoardLayout(engine::Director::getInstance()->getWinSize(), hub()->getMaxViewY());
}

void GameLayer::addColourButtons() {
    const std::array<std::function<void()>, 5> handlers = {[this] { redTapped(); }, [this] { orangeTapped(); },
                                                           [this] { greenTapped(); }, [this] { blueTapped(); },
                                                           [this] { purpleTapped(); }};
    const BoardLayout board = layout();
    std::vector<engine::MenuItemSprite*> buttons;
    float rowWidth = 0;
    for (int colour = kRed; colour <= kPurple; ++colour) {
        buttons.push_back(colourButton(colour, handlers[colour - 1]));
        buttons.back()->setTag(kTagFirstButton + colour - 1);
        rowWidth += buttons.back()->getContentSize().width;
    }
    // Side by side with no gap, the row centred on the middle, its centre line 1.4 button
    // heights up (reference points).
    const float rowY = 1.4f * buttons.front()->getContentSize().height;
    float left = BoardLayout::kReferenceWidth / 2 - rowWidth / 2;
    auto* menu = engine::Menu::create();
    menu->setPosition(0, 0);
    for (auto* button : buttons) {
        button->setScale(board.scale());
        button->setPosition(board.lowerPart({left + button->getContentSize().width / 2, rowY}));
        left += button->getContentSize().width;
        menu->addItem(button);
    }
    addChild(menu, kTagButtonMenu, kTagButtonMenu);
}

void GameLayer::addGuideSprites() {
    const BoardLayout board = layout();
    const float d = _buttonUnit;
    // Over the button of the guide's next move (green at the start).
    const int next = _play ? _play->guidedColour() : Tutorial::kGuidedTaps[0];
    const float x = 2.5f * d + 3 + static_cast<float>(next - Tutorial::kGuidedTaps[0]) * d;
    auto* arrow = engine::Sprite::createWithSpriteFrameName("main_arrow.png");
    const float h = arrow->getContentSize().height;
    arrow->setScale(board.scale());
    // At the top of its bob it stays clear of the blocks.
    arrow->setPosition(board.lowerPart({x, 2 * d + h / 2 + kArrowRise}));
    arrow->setOpacity(0);
    const float bob = board.scale() * h / 3;
    arrow->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(0.25f, {0, bob}), engine::DelayTime::create(0.1f),
                                 engine::MoveBy::create(0.25f, {0, -bob}), engine::DelayTime::create(0.1f))));
    addChild(arrow, kTagArrow, kTagArrow);

    auto* tapSign = CommonFunction::sprite("TAP.png");
    tapSign->setScale(board.scale());
    tapSign->setPosition(board.lowerPart({x, 1.5f * d}));
    tapSign->setOpacity(0);
    addChild(tapSign, kTagTapSign, kTagTapSign);
}

bool GameLayer::initContent(int stage) {
    if (!_play || _play->stage() != stage) {
        const auto data = StageData::fromDictionary(hub()->getStage(stage), stage);
        if (!data) return false;
        _play = Play::start(data->board(stage));
    }
    if (!_play) return false;
    _boardSize = _play->size();
    _mergeGrowth = mergeGrowthFor(_boardSize);

    // N blocks and N + 1 gaps of one point fill the reference width; all is drawn at the board's scale.
    const BoardLayout board = layout();
    auto* probe = engine::Sprite::createWithSpriteFrameName(kButtonFrame);
    if (probe->getContentSize().width <= 0) {
        engine::log("Board: frame %s has no width; the board cannot be laid out", kButtonFrame);
        return false;
    }
    const float referenceWidth = (BoardLayout::kReferenceWidth - _boardSize - 1) / _boardSize;
    _blockScale = board.scale() * referenceWidth / probe->getContentSize().width;
    probe->setScale(_blockScale);
    _blockWidth = probe->getContentSize().width * probe->getScaleX();

    // The play's region is drawn grown, which closes the gaps between its blocks.
    float y = board.referenceHeaderBottom() - referenceWidth / 2 - BoardLayout::kHeaderGap;
    for (int row = 0; row < _boardSize; ++row) {
        float x = referenceWidth / 2 + 1;
        for (int column = 0; column < _boardSize; ++column) {
            const int i = row * _boardSize + column;
            auto* block = BlockSprite::create(kButtonFrame);
            block->setBlockColor(_play->colourAt(i));
            block->setScale(_blockScale);
            if (_play->inRegion(i)) {
                block->setIsChecked(true);
                block->setJoined(true);
                block->setScale(mergedBlockScale());
            }
            block->setPosition(board.blockPart({x, y}));
            if (i == 0) {
                auto* star = engine::Sprite::createWithSpriteFrameName("main_star.png");
                star->setAnchorPoint({0.5f, 0.5f});
                star->setScale(0.75f * _blockScale);
                star->setPosition(block->getPosition());
                addChild(star, kTagStar, kTagStar);
            }
            x += referenceWidth + 1;
            addChild(block, kTagBlock, kTagBlock);
            _blocks.push_back(block);
        }
        y -= referenceWidth + 1;
    }
    return true;
}

// The growth is in reference points, drawn at the board's scale like the gaps it closes.
float GameLayer::mergedBlockScale() const {
    return _blockScale * (_blockWidth + _mergeGrowth * _boardScale) / _blockWidth;
}

void GameLayer::redTapped() { colourTapped(kRed); }
void GameLayer::orangeTapped() { colourTapped(kOrange); }
void GameLayer::greenTapped() { colourTapped(kGreen); }
void GameLayer::blueTapped() { colourTapped(kBlue); }
void GameLayer::purpleTapped() { colourTapped(kPurple); }

void GameLayer::colourTapped(int colour) {
    if (!hub()->takeTouch(TouchGate::Control::ColourButton)) return;
    spread(colour);
    _currentColour = colour;
    updateTurn();
    _previousColour = _currentColour;
    if (_isTutorial) takeGuideStep();
}

void GameLayer::spread(int colour) {
    std::vector<int> joinPasses = _play->tap(colour);
    if (joinPasses.empty()) return;
    for (size_t i = 0; i < _blocks.size(); ++i) {
        BlockSprite* block = _blocks[i];
        block->setBlockColor(_play->colourAt(i));
        block->setIsChecked(_play->inRegion(i));
        // A block still growing from the tap before is painted again in the first pass.
        if (joinPasses[i] < 0 && _play->inRegion(i) && !block->isJoined()) joinPasses[i] = 0;
    }
    showGrowth(joinPasses);
}

void GameLayer::showGrowth(const std::vector<int>& joinPasses) {
    settleGrowth();
    _growthPasses = joinPasses;
    _growthStep = 0;
    showGrowthStep();
    if (!_growthPasses.empty()) schedule([this](float) { showGrowthStep(); }, kGrowthStep, kGrowthTimer);
}

// Pass by pass the blocks that joined take the region's look, swollen for one step and then
// at the region's scale. The picture changes only at these steps, so that frames are drawn at
// them alone, and the swollen blocks of one step show the same picture as those of the next.
void GameLayer::showGrowthStep() {
    const float scale = mergedBlockScale();
    const engine::Rect board = layout().boardArea();
    bool more = false;
    for (size_t i = 0; i < _growthPasses.size() && i < _blocks.size(); ++i) {
        const int pass = _growthPasses[i];
        if (pass < 0) continue;
        if (pass == _growthStep) {
            _blocks[i]->setJoined(true);
            _blocks[i]->swellWithin(scale * kGrowthSwell, board);
        } else if (pass == _growthStep - 1) {
            _blocks[i]->settle(scale);
        }
        more |= pass >= _growthStep;
    }
    ++_growthStep;
    if (!more) settleGrowth();
}

// Ends the growth under way (a tap that comes before it ended): its blocks take the look now.
void GameLayer::settleGrowth() {
    const float scale = mergedBlockScale();
    for (size_t i = 0; i < _growthPasses.size() && i < _blocks.size(); ++i) {
        if (_growthPasses[i] < 0) continue;
        _blocks[i]->setJoined(true);
        _blocks[i]->settle(scale);
    }
    _growthPasses.clear();
    unschedule(kGrowthTimer);
}

void GameLayer::updateTurn() {
    hub()->showTurns();
    CommonFunction::myEffectPlayWithFile(_currentColour == _previousColour ? "main_se_miss.mp3" : "main_se_tap.wav");
    // Only the clearing move asks for the result dialog: a later call could open a second
    // dialog after the first one has closed, which would judge the stage twice.
    if (_isClearScheduled) return;
    if (!isClear()) {
        // Kept after every tap, so that a kill or a reload resumes the play.
        Progress::keepPlay(*_play);
        return;
    }
    _isClearScheduled = true;
    hub()->stageJudged();
    runAction(after(0.5f, [] { hub()->showClearLayer(); }));
}

bool GameLayer::isClear() const { return _play->isCleared(); }

engine::MenuItem* GameLayer::getColourButton(int colour) const {
    engine::Node* menu = getChildByTag(kTagButtonMenu);
    return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(kTagFirstButton + colour - kRed)) : nullptr;
}

void GameLayer::setControlButtonEnable(bool enable, int which) {
    if (which < 0 || which > kPurple) return;
    engine::Node* menu = getChildByTag(kTagButtonMenu);
    if (!menu) return;
    for (int colour = kRed; colour <= kPurple; ++colour) {
        auto* button = dynamic_cast<engine::MenuItem*>(menu->getChildByTag(kTagFirstButton + colour - 1));
        if (!button) continue;
        button->setEnabled(which == 0 || which == colour ? enable : !enable);
    }
}

void GameLayer::playLine() {
    setControlButtonEnable(false, 0);
    const BoardLayout board = layout();
    const bool japanese = CommonFunction::isJapanese();
    auto* caption = engine::Label::createWithSystemFont(
        japanese ? "お手本 ・ タップでとめる" : "Best line · tap to stop", kFontName, kLineCaptionSize);
    caption->setColor(kCaptionGrey);
    caption->setScale(board.scale());
    const float buttonHeight = engine::Sprite::createWithSpriteFrameName(kButtonFrame)->getContentSize().height;
    caption->setPosition(board.lowerPart({BoardLayout::kReferenceWidth / 2, kLineCaptionRise * buttonHeight}));
    addChild(caption, kTagLineCaption, kTagLineCaption);
    // Every touch reaches it, the colour buttons being off: each asks the hub to stop.
    addChild(InputLayer::create(), kTagLineInput, kTagLineInput);

    std::vector<engine::FiniteTimeAction*> steps;
    for (size_t i = 0; i < _line.size(); ++i) {
        steps.push_back(engine::DelayTime::create(i == 0 ? kFirstLineTap : kSecondsPerLineTap));
        steps.push_back(engine::CallFunc::create([this, i] { showLineTap(i); }));
    }
    steps.push_back(engine::DelayTime::create(kLineEndPause));
    steps.push_back(engine::CallFunc::create([] { hub()->stopBestLine(); }));
    engine::Action* sequence = engine::Sequence::create(steps);
    sequence->setTag(kLineActionTag);
    runAction(sequence);
}

void GameLayer::showLineTap(size_t index) {
    const int colour = _line[index];
    engine::MenuItem* button = getColourButton(colour);
    // The pressed look of a button (its picture tinted grey), which a button that is off
    // does not take by itself.
    if (button) {
        button->setColor(engine::Color3B::GRAY);
        button->runAction(after(kLinePress, [button] { button->setColor(engine::Color3B::WHITE); }));
    }
    spread(colour);
    CommonFunction::myEffectPlayWithFile("main_se_tap.wav");
    // The header's counter follows the line; the hub's turn count stays at 0.
    hub()->getTurnLabel()->setString(std::to_string(index + 1));
}

void GameLayer::stopLine() { stopActionByTag(kLineActionTag); }

void GameLayer::closeGameLayer() {
    settleGrowth();
    _blocks.clear();
    removeAllChildren();
    removeFromParent();
}

// After a guided move: nothing pressable, the guide's sprites fade out, and 1 s later they
// show the next move, if any, moved along the row to its button.
void GameLayer::takeGuideStep() {
    setControlButtonEnable(false, 0);
    hideArrow();
    const int next = _play->guidedColour();
    if (next == 0) return;
    const int previous = Tutorial::kGuidedTaps[_play->guideStep() - 1];
    runAction(after(1.0f, [this, next, previous] { showGuideStep(next, static_cast<float>(next - previous)); }));
}

// The guide's step once the help overlay has closed: the next move fades in where it is.
void GameLayer::showArrow1() {
    runAction(after(0.5f, [this] {
        if (const int next = _play->guidedColour()) showGuideStep(next, 0);
    }));
}

void GameLayer::showGuideStep(int button, float moveByUnits) {
    setControlButtonEnable(true, button);
    for (int tag : {kTagArrow, kTagTapSign}) {
        engine::Node* sprite = getChildByTag(tag);
        if (!sprite) continue;
        if (moveByUnits == 0) {
            sprite->runAction(engine::FadeIn::create(0.25f));
        } else {
            const float step = moveByUnits * _buttonUnit * _boardScale;
            sprite->runAction(
                engine::Sequence::create(engine::MoveBy::create(0.1f, {step, 0}), engine::FadeIn::create(0.25f)));
        }
    }
}

void GameLayer::hideArrow() {
    for (int tag : {kTagArrow, kTagTapSign}) {
        if (engine::Node* sprite = getChildByTag(tag)) sprite->runAction(engine::FadeOut::create(0.25f));
    }
}
