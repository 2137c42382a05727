#pragma once

#include <algorithm>
#include <vector>

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs its parts side by side, all started together; it lasts as long as its longest part, and the
// shorter ones rest at their end once they get there.
class Spawn : public ActionInterval {
public:
    // `create(a, b, c, nullptr)`: the first null ends the list.
    template <typename... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        std::vector<FiniteTimeAction*> actions{first, static_cast<FiniteTimeAction*>(rest)...};
        actions.erase(std::find(actions.begin(), actions.end(), nullptr), actions.end());
        return create(actions);
    }
    // Null when the list is empty or holds a null.
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    ~Spawn() override;

    // Null when a part has no clone (or reverse) of its own.
    Spawn* clone() const override;
    // Each part reversed; a shorter part waits first, so that it still ends where the reversed
    // timeline puts it.
    Spawn* reverse() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Spawn() = default;
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

    std::vector<FiniteTimeAction*> _actions;
    std::vector<char> _finished;
    double _total = 0.0;
};

}  // namespace engine
