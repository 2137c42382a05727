#include "timeline/Timeline.h"

#include <algorithm>

#include "engine/node/Node.h"
#include "timeline/Frame.h"

namespace timeline {

Timeline::~Timeline() {
    for (Frame* frame : _frames) {
        frame->setTimeline(nullptr);
        frame->setNode(nullptr);
        frame->release();
    }
    _frames.clear();
    engine::releaseAndNull(_node);
}

void Timeline::addFrame(Frame* frame) {
    insertFrame(frame, static_cast<int>(_frames.size()));
}

void Timeline::insertFrame(Frame* frame, int index) {
    if (!frame) return;
    const int size = static_cast<int>(_frames.size());
    const int at = std::clamp(index, 0, size);
    frame->retain();
    frame->setTimeline(this);
    frame->setNode(_node);
    _frames.insert(_frames.begin() + at, frame);
    resetPlayHead();
}

void Timeline::removeFrame(Frame* frame) {
    auto it = std::find(_frames.begin(), _frames.end(), frame);
    if (it == _frames.end()) return;
    _frames.erase(it);
    frame->setTimeline(nullptr);
    frame->setNode(nullptr);
    frame->release();
    resetPlayHead();
}

void Timeline::setNode(engine::Node* node) {
    engine::setRetained(_node, node);
    for (Frame* frame : _frames) frame->setNode(node);
    resetPlayHead();
}

void Timeline::enter(int position, int currentFrameIndex) {
    Frame* frame = _frames[position];
    Frame* next = position + 1 < static_cast<int>(_frames.size()) ? _frames[position + 1] : nullptr;
    // A frame-event handler may edit this timeline; keep both frames alive through the call.
    frame->retain();
    if (next) next->retain();
    frame->onEnter(next, currentFrameIndex);
    if (next) next->release();
    frame->release();
}

void Timeline::tween(int frameIndex) {
    if (_current < 0 || _current >= static_cast<int>(_frames.size())) return;
    Frame* frame = _frames[_current];
    if (!frame->isTween() || _current + 1 >= static_cast<int>(_frames.size())) return;
    const int from = frame->getFrameIndex();
    const int to = _frames[_current + 1]->getFrameIndex();
    if (to <= from || frameIndex < from) return;
    // Wide: key frames from a file may lie further apart than an int spans.
    const long long done = static_cast<long long>(frameIndex) - from;
    const long long span = static_cast<long long>(to) - from;
    const float percent = std::min(1.f, static_cast<float>(done) / static_cast<float>(span));
    frame->retain();
    frame->apply(percent);
    frame->release();
}

void Timeline::gotoFrame(int frameIndex) {
    _headFrame = frameIndex;
    if (_frames.empty()) {
        _current = kNone;
        return;
    }
    // Last key frame at or before the index.
    auto it = std::upper_bound(_frames.begin(), _frames.end(), frameIndex,
                               [](int index, const Frame* f) { return index < f->getFrameIndex(); });
    if (it == _frames.begin()) {
        // Before the first key frame the node holds that frame's values.
        _current = kBeforeFirst;
        enter(0, frameIndex);
        return;
    }
    _current = static_cast<int>(it - _frames.begin()) - 1;
    enter(_current, frameIndex);
    tween(frameIndex);
}

void Timeline::stepToFrame(int frameIndex) {
    if (_current == kNone || frameIndex < _headFrame) {
        gotoFrame(frameIndex);
        return;
    }
    if (frameIndex == _headFrame) return;
    _headFrame = frameIndex;
    // Enter each key frame the head passed. A handler may have removed frames, so the bounds are
    // checked on every turn.
    while (_current + 1 < static_cast<int>(_frames.size()) &&
           _frames[_current + 1]->getFrameIndex() <= frameIndex) {
        ++_current;
        const int position = _current;
        enter(position, _frames[position]->getFrameIndex());
        if (_current == kNone) {
            // The handler changed the frames or the binding: place the head afresh.
            gotoFrame(frameIndex);
            return;
        }
    }
    tween(frameIndex);
}

Timeline* Timeline::clone() {
    Timeline* copy = Timeline::create();
    if (!copy) return nullptr;
    copy->_actionTag = _actionTag;
    for (Frame* frame : _frames) {
        if (Frame* frameCopy = frame->clone()) copy->addFrame(frameCopy);
    }
    return copy;
}

}  // namespace timeline
