#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/actions/CallFunc.h"
#include "engine/base/AutoreleasePool.h"

namespace engine {
namespace testing_actions {

constexpr float kFrame = 1.f / 60.f;

// What the recording actions saw, with the frame it happened in.
struct Journal {
    int frame = 0;
    std::vector<std::string> lines;

    void add(const std::string& what) { lines.push_back(std::to_string(frame) + " " + what); }
};

// An interval action that writes "name t" for each update and "name start" / "name stop".
class Recorder : public ActionInterval {
public:
    static Recorder* create(const std::string& name, float duration, Journal* journal) {
        auto* action = new Recorder();
        action->initWithDuration(duration);
        action->_name = name;
        action->_journal = journal;
        action->autorelease();
        return action;
    }
    Recorder* clone() const override { return create(_name + "'", _duration, _journal); }
    Recorder* reverse() const override { return create(_name + "~", _duration, _journal); }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        _journal->add(_name + " start");
    }
    void stop() override {
        _journal->add(_name + " stop");
        ActionInterval::stop();
    }
    void update(float t) override {
        char text[32];
        snprintf(text, sizeof text, "%g", static_cast<double>(t));
        _journal->add(_name + " " + text);
        values.push_back(t);
    }

    std::vector<float> values;

private:
    std::string _name;
    Journal* _journal = nullptr;
};

inline CallFunc* note(const std::string& name, Journal* journal) {
    return CallFunc::create([=] { journal->add(name); });
}

// Steps an action as the action manager would: one step per frame at 1/60 s.
inline void stepFrames(Action* action, int frames, Journal* journal = nullptr) {
    for (int i = 0; i < frames; ++i) {
        if (journal) ++journal->frame;
        action->step(kFrame);
    }
}

inline void drainPool() {
    AutoreleasePool::getInstance()->clear();
}

}  // namespace testing_actions
}  // namespace engine
