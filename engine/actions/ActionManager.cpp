/*
 * Steps the actions of each target and holds a reference to every action from addAction until its
 * removal. A target has one Element, listed in _elements for the step order and in _byTarget for
 * lookup. During update, removals only leave empty slots and dead elements, so the loop's indexes
 * and pointers stay valid; compact clears them at the end. Hidden elements that may wait collect
 * owedSeconds, which update, addAction or nodesMayHaveShown later hands to their actions in one
 * step.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace engine {

ActionManager::~ActionManager() {
    removeAllActions();
    compact();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* element = find(target);
    if (element && element->owedSeconds > 0) {
        // The waiting actions take their time first, so that the new one starts from now.
        stepOwedTime(element);
        // That step may have finished the last action and deleted the element, so the old pointer
        // must not be used.
        element = find(target);
    }
    if (!element) {
        element = new Element();
        element->target = target;
        // The paused argument counts only for a new element; a target that already has actions
        // keeps its state.
        element->paused = paused;
        _elements.push_back(element);
        _byTarget[target] = element;
    }
    // Adding an action again to the target that already runs it does nothing: it is neither
    // retained twice nor restarted.
    if (std::find(element->actions.begin(), element->actions.end(), action) != element->actions.end()) return;
    action->retain();
    element->actions.push_back(action);
    ++element->live;
    if (!action->onlyChangesAppearance()) ++element->actionsWithEffects;
    _framesNeededKnown = false;
    action->startWithTarget(target);
}

void ActionManager::stepOwedTime(Element* element) {
    const auto owed = static_cast<float>(element->owedSeconds);
    // Cleared before the steps, because removing the last finished action below can delete the
    // element.
    element->owedSeconds = 0;
    std::vector<Action*> actions;
    // The copy holds its own references: removeAction shrinks the element's list and drops the
    // manager's reference while these loops still use the actions.
    for (Action* action : element->actions) {
        if (!action) continue;
        action->retain();
        actions.push_back(action);
    }
    // They only change how the target looks: no step can add or remove actions.
    for (Action* action : actions) action->step(owed);
    for (Action* action : actions) {
        if (action->isDone()) removeAction(action);
        action->release();
    }
}

void ActionManager::removeSlot(Element* element, size_t index) {
    Action* action = element->actions[index];
    if (!action) return;
    // The slot is emptied and the counts are lowered before stop runs, so a lookup made from
    // inside stop no longer finds this action.
    element->actions[index] = nullptr;
    --element->live;
    if (!action->onlyChangesAppearance()) --element->actionsWithEffects;
    _framesNeededKnown = false;
    if (action->getTarget()) action->stop();
    action->release();
    if (_updating) {
        _needsCompaction = true;
    } else {
        // Only outside an update: erasing inside one would shift the later actions under the
        // running index, and one would miss its step.
        element->actions.erase(element->actions.begin() + static_cast<long>(index));
    }
    // Outside an update this deletes the element, so callers must not touch it after removeSlot
    // returns.
    if (element->live == 0) removeElement(element);
}

void ActionManager::removeElement(Element* element) {
    if (element->dead) return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        if (Action* action = element->actions[i]) {
            element->actions[i] = nullptr;
            if (action->getTarget()) action->stop();
            action->release();
        }
    }
    element->live = 0;
    element->dead = true;
    _framesNeededKnown = false;
    // Forgotten at once, even during an update, so that an action added to the same target later
    // in that update gets a fresh element.
    _byTarget.erase(element->target);
    // Dead elements have no target, which is why loops over _elements test dead before they use
    // it.
    element->target = nullptr;
    if (_updating) {
        _needsCompaction = true;
    } else {
        compact();
    }
}

void ActionManager::compact() {
    size_t out = 0;
    for (Element* element : _elements) {
        if (element->dead) {
            delete element;
            continue;
        }
        auto& actions = element->actions;
        actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
        // Live elements move down over the deleted ones and keep their order, and with it the step
        // order.
        _elements[out++] = element;
    }
    _elements.resize(out);
    _needsCompaction = false;
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Node* target = action->getOriginalTarget();
    Element* element = target ? find(target) : nullptr;
    if (!element) {
        // The action may be known under no target (stopped already): search all.
        for (Element* e : _elements) {
            if (e->dead) continue;
            auto it = std::find(e->actions.begin(), e->actions.end(), action);
            if (it != e->actions.end()) {
                removeSlot(e, static_cast<size_t>(it - e->actions.begin()));
                return;
            }
        }
        return;
    }
    auto it = std::find(element->actions.begin(), element->actions.end(), action);
    if (it != element->actions.end()) removeSlot(element, static_cast<size_t>(it - element->actions.begin()));
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    // Only the first action with this tag goes; others with the same tag keep running.
    for (size_t i = 0; i < element->actions.size(); ++i) {
        Action* action = element->actions[i];
        if (action && action->getTag() == tag) {
            removeSlot(element, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (Element* element = find(target)) removeElement(element);
}

void ActionManager::removeAllActions() {
    // A copy, because outside an update each removeElement compacts _elements.
    std::vector<Element*> elements = _elements;
    for (Element* element : elements) removeElement(element);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* element = find(target);
    if (!element) return nullptr;
    for (Action* action : element->actions) {
        if (action && action->getTag() == tag) return action;
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    // The list's size would also count slots emptied during an update; live does not.
    return element ? element->live : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target)) element->paused = true;
    _framesNeededKnown = false;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) element->paused = false;
    _framesNeededKnown = false;
}

size_t ActionManager::totalActions() const {
    size_t total = 0;
    for (Element* element : _elements) total += element->live;
    return total;
}

bool ActionManager::needsFrames() const {
    if (!_framesNeededKnown) lookAgain();
    return _framesNeeded;
}

bool ActionManager::waitsWhileHidden(const Element* element) {
    // One action with effects keeps the whole element stepping, including its actions that only
    // change the look.
    return element->actionsWithEffects == 0 && !element->target->isVisibleInTree();
}

void ActionManager::lookAgain() const {
    _framesNeeded = false;
    for (Element* element : _elements) {
        if (element->dead || element->live == 0) continue;
        // Refreshed for every element, so the loop cannot end at the first one that needs frames.
        element->waits = waitsWhileHidden(element);
        if (!element->paused && !element->waits) _framesNeeded = true;
    }
    _framesNeededKnown = true;
}

void ActionManager::nodesMayHaveShown() {
    nodesChanged();
    if (!_owing) return;
    lookAgain();
    std::vector<Node*> shown;
    // Worked out anew: it stays true only if an element that owes time is still hidden or paused.
    _owing = false;
    for (const Element* element : _elements) {
        if (element->dead || element->owedSeconds == 0) continue;
        if (element->waits || element->paused)
            _owing = true;
        else
            shown.push_back(element->target);
    }
    // Stepping may end actions and so remove elements: each is looked up again.
    for (Node* target : shown)
        if (Element* element = find(target)) stepOwedTime(element);
}

void ActionManager::update(float dt) {
    if (_updating) return;  // a nested update from inside a step does nothing
    if (!_framesNeededKnown) lookAgain();
    _updating = true;
    // Elements and actions added during this update wait for the next one.
    const size_t elementCount = _elements.size();
    // Goes by index because a step may add elements, and growing the vector would invalidate
    // iterators.
    for (size_t e = 0; e < elementCount; ++e) {
        Element* element = _elements[e];
        if (element->dead || element->paused) continue;
        if (element->waits) {
            element->owedSeconds += dt;
            _owing = true;
            continue;
        }
        // After 30 waiting updates of 1/60 s, the next one steps by 31/60 s.
        const auto step = static_cast<float>(dt + element->owedSeconds);
        element->owedSeconds = 0;
        Node* target = element->target;
        // Keep the target alive while its actions run: a callback may remove it.
        target->retain();
        const size_t actionCount = element->actions.size();
        for (size_t i = 0; i < actionCount && !element->dead && !element->paused; ++i) {
            Action* action = element->actions[i];
            if (!action) continue;
            action->retain();
            action->step(step);
            // The step may have removed this action or its whole element. removeSlot runs only if
            // the slot still holds the action, so nothing is released twice.
            if (!element->dead && element->actions[i] == action && action->isDone()) removeSlot(element, i);
            action->release();
        }
        target->release();
    }
    _updating = false;
    if (_needsCompaction) compact();
}

}  // namespace engine
