#pragma once

#include <string>
#include <utility>

namespace timeline {

// A named range of an action timeline's frames, both ends included.
struct AnimationInfo {
    std::string name;
    int startIndex = 0;
    int endIndex = 0;

    AnimationInfo() = default;
    AnimationInfo(std::string animationName, int start, int end)
        : name(std::move(animationName)), startIndex(start), endIndex(end) {}
};

}  // namespace timeline
