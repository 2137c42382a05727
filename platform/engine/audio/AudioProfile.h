#pragma once

#include <string>

namespace engine {

// Per-play limits in the play call's signature. The engine accepts one and ignores it: every play
// sounds, however many instances of the file already do.
struct AudioProfile {
    std::string name;
};

}  // namespace engine
