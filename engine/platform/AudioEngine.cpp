/*
 * Turns sound requests by file name into backend calls with full paths. Requests to load or play a
 * file go through soundPath, which caches what FileUtils finds. Music or a preload whose name is
 * in _expected but has no path yet is held back, in _waitingMusic or _preloadOnArrival, and
 * soundArrived replays it. Pausing, resuming and stopping also act on waiting music, so the replay
 * reflects them.
 */
#include "engine/platform/AudioEngine.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/RecordingAudioBackend.h"

namespace engine {

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine instance;
    return &instance;
}

AudioEngine::AudioEngine() : _backend(std::make_unique<RecordingAudioBackend>()) {}

std::string AudioEngine::soundPath(const std::string& file) {
    const FileUtils* files = FileUtils::getInstance();
    // Cached paths hold only for the root and search paths they were found under, so a change in
    // either empties the cache.
    if (files->getResourceRoot() != _soundRoot || files->getSearchPaths() != _soundSearchPaths) {
        _soundPaths.clear();
        _soundRoot = files->getResourceRoot();
        _soundSearchPaths = files->getSearchPaths();
    }
    auto known = _soundPaths.find(file);
    if (known != _soundPaths.end()) return known->second;
    std::string path = files->fullPathForFilename(file);
    // Failures are not cached, so a file that turns up later is found on the next request.
    if (!path.empty())
        _soundPaths.emplace(file, path);
    else if (_expected.count(file) == 0)
        log("AudioEngine: sound file '%s' not found", file.c_str());
    return path;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) { _backend = std::move(backend); }

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    std::string path = soundPath(file);
    if (!path.empty()) _backend->preloadMusic(path);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    std::string path = soundPath(file);
    // A new request replaces music still waiting, even when its own file is missing.
    _waitingMusic.reset();
    if (!path.empty())
        _backend->playMusic(path, loop);
    else if (_expected.count(file) != 0)
        _waitingMusic = WaitingMusic{file, loop, false};
}

void AudioEngine::pauseBackgroundMusic() {
    if (_waitingMusic) _waitingMusic->paused = true;
    _backend->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    if (_waitingMusic) _waitingMusic->paused = false;
    _backend->resumeMusic();
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    _waitingMusic.reset();
    _backend->stopMusic(releaseData);
}

bool AudioEngine::isBackgroundMusicPlaying() const { return _backend->isMusicPlaying(); }

void AudioEngine::preloadEffect(const std::string& file) {
    std::string path = soundPath(file);
    if (!path.empty())
        _backend->preloadEffect(path);
    else if (_expected.count(file) != 0)
        _preloadOnArrival.insert(file);
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    std::string path = soundPath(file);
    if (path.empty()) return 0;
    return _backend->playEffect(path, loop, pitch, pan, gain);
}

void AudioEngine::stopEffect(unsigned id) { _backend->stopEffect(id); }

void AudioEngine::expectSound(const std::string& file) { _expected.insert(file); }

void AudioEngine::soundArrived(const std::string& file) {
    // Erased first, so a lookup that still fails is logged instead of waiting again.
    _expected.erase(file);
    if (_preloadOnArrival.erase(file) != 0) preloadEffect(file);
    if (!_waitingMusic || _waitingMusic->file != file) return;
    // Copied because playBackgroundMusic resets _waitingMusic, which would destroy the name it was
    // passed by reference.
    const WaitingMusic music = *_waitingMusic;
    playBackgroundMusic(music.file, music.loop);
    if (music.paused) _backend->pauseMusic();
}

}  // namespace engine
