#pragma once

#include "core/sound/TQAudioControllerT.h"
#include "tables/SoundTemplate.h"

// The game core's shared helpers. Common is a namespace so that each concern declares its own part
// in its own folder; this header holds the sound part.
namespace Common {

// The one sound controller of the process. It is made when the library loads, lives until the
// process ends and is never retained or released.
extern TQAudioControllerT<SoundTemplate> sound;

// Registers and preloads every "Common" sound key, so a screen's first button sound does not wait
// for a file. Start-up runs it once, and every screen change again after clearing the sounds.
void loadCommonEffect();

}  // namespace Common
