#include "engine/events/Event.h"

namespace engine {

Event::~Event() = default;

}  // namespace engine
