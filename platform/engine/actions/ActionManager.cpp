/*
 * Keeps a list of running actions for each target and steps them in update. The hard part is that
 * a step can call back in here, so while _updating is set nothing is erased: removal leaves null
 * slots or dead elements, and additions are noted in _added. After the pass, update clears those
 * notes and compact frees what was emptied. Outside a pass, removal takes effect on the lists
 * directly.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/node/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager::addAction: null %s", action ? "target" : "action");
        return;
    }
    Element* element = find(target);
    if (!element) {
        element = new Element();
        element->target = target;
        element->paused = paused;
        _elements.push_back(element);
        _byTarget[target] = element;
    } else if (element->dead) {
        // Emptied during this pass (the node may even be a new one at a freed address): start over.
        element->target = target;
        element->paused = paused;
        element->dead = false;
    } else if (std::find(element->actions.begin(), element->actions.end(), action) !=
               element->actions.end()) {
        log("ActionManager::addAction: action %p already runs on this target", static_cast<void*>(action));
        return;
    }
    // This reference belongs to the manager and is given back when the action is removed.
    action->retain();
    element->actions.push_back(action);
    // Noted so that update can still give the action its first step if the pass has already left
    // this target.
    if (_updating) _added.push_back({element, action, false});
    action->startWithTarget(target);
}

// During a pass the slot is only nulled, which keeps the indexes of running loops valid: with
// three actions, removing slot 1 leaves the third in slot 2. Outside a pass, taking out the last
// action also deletes the element, so a caller must not use the element afterwards without looking
// it up again.
void ActionManager::detach(Element* element, size_t index) {
    Action* action = element->actions[index];
    if (_updating) {
        element->actions[index] = nullptr;
        _holes = true;
    } else {
        element->actions.erase(element->actions.begin() + static_cast<std::ptrdiff_t>(index));
        if (element->actions.empty()) {
            _byTarget.erase(element->target);
            _elements.erase(std::find(_elements.begin(), _elements.end(), element));
            delete element;
        }
    }
    // Structures are consistent before anything the action does on stopping or dying.
    action->stop();
    action->release();
}

void ActionManager::removeAllActions() {
    if (_updating) {
        for (size_t i = 0; i < _elements.size(); ++i) {
            Element* element = _elements[i];
            if (element->dead) continue;
            element->dead = true;
            for (size_t j = 0; j < element->actions.size(); ++j) {
                if (element->actions[j]) detach(element, j);
            }
        }
        return;
    }
    std::vector<Element*> elements;
    // The lists are emptied before any stop runs, so code called from there finds a consistent
    // manager. Whatever it adds goes into the new lists and is not removed by this loop.
    elements.swap(_elements);
    _byTarget.clear();
    for (Element* element : elements) {
        for (Action* action : element->actions) {
            action->stop();
            action->release();
        }
        delete element;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element || element->dead) return;
    if (_updating) {
        // Makes the running pass skip this element. It stays allocated until compact, because
        // update and _added may still point to it.
        element->dead = true;
        for (size_t i = 0; i < element->actions.size(); ++i) {
            if (element->actions[i]) detach(element, i);
        }
        return;
    }
    std::vector<Action*> actions;
    actions.swap(element->actions);
    // The element is gone before the first stop, so an action added from there gets a fresh
    // element.
    _byTarget.erase(target);
    _elements.erase(std::find(_elements.begin(), _elements.end(), element));
    delete element;
    for (Action* action : actions) {
        action->stop();
        action->release();
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    auto removeFrom = [&](Element* element) {
        if (!element || element->dead) return false;
        auto it = std::find(element->actions.begin(), element->actions.end(), action);
        if (it == element->actions.end()) return false;
        detach(element, static_cast<size_t>(it - element->actions.begin()));
        return true;
    };
    // The original target normally leads straight to the right element. It can be changed through
    // its setter, hence the search through all elements after it.
    if (removeFrom(find(action->getOriginalTarget()))) return;
    for (size_t i = 0; i < _elements.size(); ++i) {
        if (removeFrom(_elements[i])) return;
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (tag == Action::INVALID_TAG) return;
    Element* element = find(target);
    if (!element || element->dead) return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        Action* action = element->actions[i];
        if (action && action->getTag() == tag) {
            detach(element, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (tag == Action::INVALID_TAG) return;
    // Stopping an action may run code that adds or removes others; look again from the start after
    // each removal.
    for (;;) {
        Element* element = find(target);
        if (!element || element->dead) return;
        size_t i = 0;
        while (i < element->actions.size() && !(element->actions[i] && element->actions[i]->getTag() == tag))
            ++i;
        if (i == element->actions.size()) return;
        detach(element, i);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (tag == Action::INVALID_TAG) return nullptr;
    Element* element = find(target);
    if (!element || element->dead) return nullptr;
    for (Action* action : element->actions) {
        if (action && action->getTag() == tag) return action;
    }
    return nullptr;
}

int ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    if (!element || element->dead) return 0;
    // Slots nulled during the current pass do not count.
    return static_cast<int>(std::count_if(element->actions.begin(), element->actions.end(),
                                          [](const Action* action) { return action != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    // Works in mid-pass too, since update checks the flag before each step. A target without
    // actions has no element to hold the flag, so addAction takes the paused state as an argument.
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) element->paused = false;
}

void ActionManager::markStepped(const Action* action) {
    // Keeps the second loop in update from stepping an action again that the first loop has
    // already reached.
    for (Added& added : _added) {
        if (added.action == action) added.stepped = true;
    }
}

void ActionManager::stepOne(Element* element, size_t index, float dt) {
    Action* action = element->actions[index];
    // The step may remove this very action, and detach would then drop the manager's reference
    // while the code below still needs the object.
    action->retain();
    if (!_added.empty()) markStepped(action);
    action->step(dt);
    // The slot is compared again because the step may have emptied it; the action has then been
    // stopped already and must not be detached twice.
    if (index < element->actions.size() && element->actions[index] == action && action->isDone())
        detach(element, index);
    action->release();
}

void ActionManager::update(float dt) {
    if (_updating) {
        log("ActionManager::update: called again from inside an action");
        return;
    }
    _updating = true;
    // Sizes are read on every round, so elements and actions added on the way are stepped too.
    for (size_t i = 0; i < _elements.size(); ++i) {
        Element* element = _elements[i];
        if (element->paused || element->dead) continue;
        Node* target = element->target;
        target->retain();
        for (size_t j = 0; j < element->actions.size() && !element->paused; ++j) {
            if (element->actions[j]) stepOne(element, j, dt);
        }
        target->release();
    }
    // Actions added to targets that the pass had already left.
    for (size_t k = 0; k < _added.size(); ++k) {
        if (_added[k].stepped) continue;
        _added[k].stepped = true;
        Element* element = _added[k].element;
        Action* action = _added[k].action;
        if (element->paused || element->dead) continue;
        // Looked up again, since the action may have been removed after it was noted.
        auto it = std::find(element->actions.begin(), element->actions.end(), action);
        if (it == element->actions.end()) continue;
        Node* target = element->target;
        target->retain();
        stepOne(element, static_cast<size_t>(it - element->actions.begin()), dt);
        target->release();
    }
    // Has to happen before compact, which deletes elements that these entries may point to.
    _added.clear();
    _updating = false;
    compact();
}

void ActionManager::compact() {
    // Most passes remove nothing; they need no walk over every target.
    if (!_holes) return;
    _holes = false;
    auto emptied = [this](Element* element) {
        auto& actions = element->actions;
        actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
        if (!actions.empty()) return false;
        // The target may be destroyed by now, so its pointer serves only as a key. The entry is
        // erased only if it still leads to this element.
        auto it = _byTarget.find(element->target);
        if (it != _byTarget.end() && it->second == element) _byTarget.erase(it);
        delete element;
        return true;
    };
    // The predicate deletes the emptied elements itself; remove_if calls it once per element, so
    // none is deleted twice, and the rest keep their order.
    _elements.erase(std::remove_if(_elements.begin(), _elements.end(), emptied), _elements.end());
}

}  // namespace engine
