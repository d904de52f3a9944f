/*
 * Keeps an event list and a small model of the music state in place of sound. Each request appends
 * one event; only playing, pausing, resuming and stopping music also touch the playing flag, and
 * clearing the events leaves the music state and the next effect id as they are.
 */
#include "engine/platform/RecordingAudioBackend.h"

#include <filesystem>

namespace engine {

namespace {

std::string fileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

void RecordingAudioBackend::preloadMusic(const std::string& path) {
    _events.push_back({"preloadMusic", fileNameOf(path)});
}

void RecordingAudioBackend::playMusic(const std::string& path, bool loop) {
    _music = fileNameOf(path);
    _musicPlaying = true;
    _events.push_back({"playMusic", _music, loop});
}

void RecordingAudioBackend::pauseMusic() {
    _musicPlaying = false;
    _events.push_back({"pauseMusic", ""});
}

void RecordingAudioBackend::resumeMusic() {
    // Resuming counts as playing only while a track name is held, which playMusic sets and
    // stopMusic clears.
    _musicPlaying = !_music.empty();
    _events.push_back({"resumeMusic", ""});
}

void RecordingAudioBackend::stopMusic(bool) {
    _music.clear();
    _musicPlaying = false;
    _events.push_back({"stopMusic", ""});
}

void RecordingAudioBackend::preloadEffect(const std::string& path) {
    _events.push_back({"preloadEffect", fileNameOf(path)});
}

unsigned RecordingAudioBackend::playEffect(const std::string& path, bool loop, float, float, float) {
    _events.push_back({"playEffect", fileNameOf(path), loop});
    // Ids start at 1 and each played effect takes the next; preloads and stops take none.
    return _nextId++;
}

void RecordingAudioBackend::stopEffect(unsigned) { _events.push_back({"stopEffect", ""}); }

std::vector<std::string> RecordingAudioBackend::playedEffects() const {
    std::vector<std::string> files;
    for (const Event& event : _events)
        if (event.operation == "playEffect") files.push_back(event.file);
    return files;
}

}  // namespace engine
