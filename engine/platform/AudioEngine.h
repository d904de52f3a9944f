#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/AudioBackend.h"

namespace engine {

// One music channel and any number of effects. File names are found through FileUtils;
// a file that is not found is logged and not played (effect id 0), unless the front end said it
// comes later (the browser page fetches the sounds after the first frame): music asked for
// before it arrived plays when it does, paused if it was paused meanwhile, unless stopped first;
// an effect asked to be preloaded is preloaded then (one asked to play meanwhile is not played).
class AudioEngine {
public:
    static AudioEngine* getInstance();
    // The engine starts with a RecordingAudioBackend; front ends install the real one.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* getBackend() const { return _backend.get(); }

    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic(bool releaseData = false);
    bool isBackgroundMusicPlaying() const;
    void preloadEffect(const std::string& file);
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    // The file is not there yet: not logged as missing until soundArrived.
    void expectSound(const std::string& file);
    void soundArrived(const std::string& file);

private:
    struct WaitingMusic {
        std::string file;
        bool loop = false;
        bool paused = false;
    };

    AudioEngine();
    // Full path of a sound file, or "" (logged) when it cannot be found; a path found is kept
    // while the files' root and search paths stay, so that a sound played again does not look
    // through the search paths again.
    std::string soundPath(const std::string& file);

    std::unique_ptr<AudioBackend> _backend;
    std::unordered_map<std::string, std::string> _soundPaths;
    std::string _soundRoot;
    std::vector<std::string> _soundSearchPaths;
    std::set<std::string> _expected;
    std::set<std::string> _preloadOnArrival;
    std::optional<WaitingMusic> _waitingMusic;
};

}  // namespace engine
