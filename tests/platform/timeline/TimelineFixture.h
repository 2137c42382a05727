#pragma once

#include <string>

namespace timeline {
class ActionTimeline;
}

// Builds an action timeline from a small hand-written file in the layout editor's shape
// ({"Animation": {"Duration", "Speed", "Timelines"}, "AnimationList"}), through the runtime's public
// calls only. Null (with a test failure) when the file cannot be read.
class TimelineFixture {
public:
    static timeline::ActionTimeline* load(const std::string& path);
};
