/*
 * Creates the mixer on the first call and returns it ever after.
 */
#include "content/GameAudio.h"

namespace content {

std::shared_ptr<eng::AudioMixer> GameMixer() {
    static const std::shared_ptr<eng::AudioMixer> mixer = eng::AudioMixer::CreateDefault();
    return mixer;
}

}  // namespace content
