/*
 * Defines the shared sound controller; repeated preloads skip keys already recorded.
 */
#include "core/sound/Common.h"

namespace Common {

TQAudioControllerT<SoundTemplate> sound;

void loadCommonEffect() {
    sound.preloadGroup("Common");
}

}  // namespace Common
