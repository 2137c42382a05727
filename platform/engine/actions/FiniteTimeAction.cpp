/*
 * Fallbacks for timed actions without their own clone or reverse; both go through unsupported.
 */
#include "engine/actions/FiniteTimeAction.h"

namespace engine {

FiniteTimeAction* FiniteTimeAction::clone() const {
    return unsupported("clone");
}
FiniteTimeAction* FiniteTimeAction::reverse() const {
    return unsupported("reverse");
}

}  // namespace engine
