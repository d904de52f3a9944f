#pragma once
#include <string>
#include <vector>

#include "engine/platform/AudioBackend.h"

namespace engine {

// Plays nothing and remembers every request, for tests and the headless runner.
class RecordingAudioBackend : public AudioBackend {
public:
    struct Event {
        std::string operation;  // "preloadMusic", "playMusic", "pauseMusic", "resumeMusic",
                                // "stopMusic", "preloadEffect", "playEffect", "stopEffect"
        std::string file;       // file name without directories, "" where none
        bool loop = false;
    };

    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic(bool releaseData) override;
    bool isMusicPlaying() const override { return _musicPlaying; }
    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;

    const std::vector<Event>& events() const { return _events; }
    // File names of the effects played, in order.
    std::vector<std::string> playedEffects() const;
    const std::string& currentMusic() const { return _music; }
    void clear() { _events.clear(); }

private:
    std::vector<Event> _events;
    std::string _music;
    bool _musicPlaying = false;
    unsigned _nextId = 1;
};

}  // namespace engine
