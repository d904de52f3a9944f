#include "game/scene/KeyboardRouter.h"

#include <algorithm>

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/ScrollView.h"
#include "game/board/GameLayer.h"
#include "game/common/CommonFunction.h"
#include "game/menus/SelectionLayer.h"
#include "game/menus/TargetLayer.h"
#include "game/rules/Colours.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"

namespace {

using engine::KeyCode;

// The colour names, red to purple; the Japanese ones as typed in romaji.
constexpr const char* kEnglishColours[Colours::kCount] = {"red", "orange", "green", "blue", "purple"};
constexpr const char* kJapaneseColours[Colours::kCount] = {"aka", "orenji", "midori", "ao", "murasaki"};
// Wheel steps the map moves for one arrow press, and the share of its height one page moves.
constexpr float kArrowSteps = 1.5f;
constexpr float kPageShare = 0.8f;
// The letter of the best line button, which no colour name starts with in either language.
constexpr char kBestLineLetter = 'w';

GameScene* hub() { return GameScene::sharedGameScene(); }

// Presses a button as a tap on it would.
bool press(engine::MenuItem* button) {
    auto* menu = button ? dynamic_cast<engine::Menu*>(button->getParent()) : nullptr;
    return menu && menu->activateItem(button);
}

// A best line stops as a tap outside a dialog does.
bool stopBestLine() {
    if (!hub()->isShowingBestLine()) return false;
    hub()->dismissOpenDialog();
    return true;
}

}  // namespace

void KeyboardRouter::attachTo(GameScene* hub) {
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyPressed = [](KeyCode key, bool repeat) { return keyPressed(key, repeat); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, hub);
}

int KeyboardRouter::colourForLetter(char letter) {
    const auto& names = CommonFunction::isJapanese() ? kJapaneseColours : kEnglishColours;
    int found = 0;
    for (int colour = Colours::kFirst; colour <= Colours::kLast; ++colour) {
        if (names[colour - Colours::kFirst][0] != letter) continue;
        if (found) return 0;
        found = colour;
    }
    return found;
}

bool KeyboardRouter::keyPressed(KeyCode key, bool repeat) {
    if (!hub()) return false;
    switch (key) {
        case KeyCode::UP:
        case KeyCode::DOWN:
        case KeyCode::PAGE_UP:
        case KeyCode::PAGE_DOWN:
        case KeyCode::HOME:
        case KeyCode::END:
            return scrollMap(key);
        default:
            break;
    }
    // A held key presses its button once.
    if (repeat) return false;
    if (key == KeyCode::ESCAPE) return goBack() || press(hub()->getHeader().getSettingsButton());
    if (key == KeyCode::ENTER || key == KeyCode::SPACE) {
        if (stopBestLine()) return true;
    }
    if (key == KeyCode::ENTER || key == KeyCode::SPACE) return pressMainButton();
    const char character = engine::characterOfKey(key);
    if (character == kBestLineLetter) return pressBestLineButton();
    if (character >= '1' && character < '1' + Colours::kCount) return pressColour(character - '0');
    if (character >= 'a' && character <= 'z') {
        const int colour = colourForLetter(character);
        return colour && pressColour(colour);
    }
    return false;
}

bool KeyboardRouter::pressColour(int colour) {
    GameLayer* board = hub()->getGameLayer();
    return board && press(board->getColourButton(colour));
}

bool KeyboardRouter::backWouldClose() {
    if (!hub()) return false;
    const GameScene::OpenDialog open = hub()->getOpenDialog();
    if (open.dialog) return open.dismissable && hub()->mayUseDialog(open.dialog);
    return hub()->isShowingBestLine();
}

bool KeyboardRouter::goBack() {
    if (!backWouldClose()) return false;
    hub()->dismissOpenDialog();
    return true;
}

bool KeyboardRouter::pressMainButton() {
    const GameScene::OpenDialog open = hub()->getOpenDialog();
    if (open.dialog) {
        // The help overlay has no buttons: Enter closes it as a tap outside does.
        if (!open.buttonless) return press(open.mainButton);
        hub()->dismissOpenDialog();
        return true;
    }
    SelectionLayer* map = hub()->getSelectionLayer();
    if (!map || !map->isVisible()) return false;
    const int newest = std::min(PrivateUserDefault::getBestStage() + 1, SelectionLayer::kStageCount);
    return press(map->getPin(newest));
}

bool KeyboardRouter::pressBestLineButton() {
    TargetLayer* target = hub()->getTargetLayer();
    return target && press(target->getBestLineButton());
}

bool KeyboardRouter::scrollMap(KeyCode key) {
    SelectionLayer* map = hub()->getSelectionLayer();
    // The map scrolls by keys when its pins could be tapped: no dialog, no covered switch.
    if (!map || !map->isVisible() || !hub()->mayTouch(TouchGate::Control::Pin)) return false;
    engine::ScrollView* view = map->getScrollView();
    if (!view || view->isDragging()) return false;
    const float page = kPageShare * view->getViewSize().height / engine::ScrollView::WHEEL_STEP;
    switch (key) {
        case KeyCode::UP:
            view->scrollByWheel(kArrowSteps);
            break;
        case KeyCode::DOWN:
            view->scrollByWheel(-kArrowSteps);
            break;
        case KeyCode::PAGE_UP:
            view->scrollByWheel(page);
            break;
        case KeyCode::PAGE_DOWN:
            view->scrollByWheel(-page);
            break;
        case KeyCode::HOME:  // the bottom of the map, stage 1
            view->setContentOffset(view->maxContainerOffset(), true);
            break;
        default:  // End: the top of the map, stage 100
            view->setContentOffset(view->minContainerOffset(), true);
            break;
    }
    return true;
}
