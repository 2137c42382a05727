#pragma once

#include <algorithm>
#include <vector>

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs its parts one after another. A part starts when the one before it ends, so a part reads its
// target's state of that moment. Parts of no length (instant actions, zero delays) run in the same
// step as the part they follow, and a step that crosses several part boundaries finishes every part
// it passes.
class Sequence : public ActionInterval {
public:
    // `create(a, b, c, nullptr)`: the first null ends the list.
    template <typename... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        std::vector<FiniteTimeAction*> actions{first, static_cast<FiniteTimeAction*>(rest)...};
        actions.erase(std::find(actions.begin(), actions.end(), nullptr), actions.end());
        return create(actions);
    }
    // Null when the list is empty or holds a null.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    ~Sequence() override;

    // Null when a part has no clone (or reverse) of its own.
    Sequence* clone() const override;
    // The parts reversed, in reverse order.
    Sequence* reverse() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    const std::vector<FiniteTimeAction*>& getActions() const { return _actions; }

protected:
    Sequence() = default;
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

    std::vector<FiniteTimeAction*> _actions;
    std::vector<double> _starts;  // start time of each part
    double _total = 0.0;
    size_t _index = 0;  // the part that runs or runs next
    bool _partRunning = false;
};

}  // namespace engine
