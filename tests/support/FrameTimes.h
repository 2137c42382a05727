#pragma once

#include <cstdio>
#include <string>

namespace testsupport {

// Opt-in wall time of every stepped frame, for bench/stage_times: off unless MIREL_FRAME_TIMES names
// a file. When on, the Driver draws every frame it steps (a booted game otherwise draws only when the
// screen is read), finishes it with glFinish, and appends one line a frame:
//
//   <test name> TAB <label> TAB <wall ms>
//
// The label is what the Driver's frame label gives (GameStage: the screen number, a tab, the layouts
// shown). The wall time leaves out the kit's own waits for the loader threads, which a device never
// makes. Timing changes no pixel and no game time; it only makes the run slower.
class FrameTimes {
public:
    // The process's recorder, or null when the environment asks for none (or its file cannot be
    // opened, which is logged once).
    static FrameTimes* fromEnvironment();

    ~FrameTimes();
    FrameTimes(const FrameTimes&) = delete;
    FrameTimes& operator=(const FrameTimes&) = delete;

    void record(const std::string& label, double wallMs);

private:
    explicit FrameTimes(std::FILE* file) : _file(file) {}
    std::FILE* _file;
};

}  // namespace testsupport
