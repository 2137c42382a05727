/*
 * Holds the one shared generator, built on first use.
 */
#include "engine/base/Random.h"

namespace engine {

Random& Random::shared() {
    static Random random;
    return random;
}

}  // namespace engine
