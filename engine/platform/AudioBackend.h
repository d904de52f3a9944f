#pragma once
#include <string>

namespace engine {

// Where the audio engine's requests go: SDL_mixer on the desktop, a recorder in tests.
// Paths are full paths.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void preloadMusic(const std::string& path) = 0;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void stopMusic(bool releaseData) = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    // Returns an id above 0, or 0 when nothing could be played.
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
};

}  // namespace engine
