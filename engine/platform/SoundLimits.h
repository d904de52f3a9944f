#pragma once

namespace engine {

// The longest sounds that are loaded. Sounds are decoded whole when they are loaded (44.1 kHz
// stereo costs 176 KB a second), so a sound's length bounds the memory it takes and the time
// its decoding holds the other loads up. Our music lasts 21 s, our longest effect 1.4 s.
struct SoundLimits {
    static constexpr double kMaxMusicSeconds = 180;
    static constexpr double kMaxEffectSeconds = 5;
};

}  // namespace engine
