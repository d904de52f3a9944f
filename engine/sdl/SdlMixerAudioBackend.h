#pragma once
#include <SDL_stdinc.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/AudioBackend.h"

struct Mix_Chunk;
struct SDL_Thread;

namespace engine {

// Plays through SDL2_mixer: the music, decoded whole when it is loaded (it is short; a longer one
// than SoundLimits allows is refused with a log line), copied into the output as it is, and
// effects mixed over it on the mixer's channels. One sound is loaded at a time. When no audio
// device can be opened it logs once and plays nothing.
class SdlMixerAudioBackend : public AudioBackend {
public:
    SdlMixerAudioBackend();
    ~SdlMixerAudioBackend() override;
    SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
    SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

    // False when no audio device could be opened.
    bool isAvailable() const { return _available; }
    // Whether the music or an effect plays now.
    bool isSounding() const;

    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic(bool releaseData) override;
    bool isMusicPlaying() const override;
    void preloadEffect(const std::string& path) override;
    // Pitch is not supported by the mixer and is ignored.
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;

private:
    // A decoded sound, or null and why not.
    struct LoadedSound {
        Mix_Chunk* chunk = nullptr;
        std::string error;
    };
    // Opens the device; "" when it opened, else why not.
    std::string openDevice();
    Mix_Chunk* loadMusic(const std::string& path);
    Mix_Chunk* loadEffect(const std::string& path);
    static LoadedSound loadSound(const std::string& path, double maxSeconds);
    struct MusicDecoding {
        std::string path;
        LoadedSound music;
        SDL_Thread* thread = nullptr;
    };
    static int decodeMusic(void* decoding);
    static LoadedSound finishDecoding(MusicDecoding& decoding);
    void freeMusic();
    static void copyMusic(void* backend, Uint8* stream, int length);

    bool _available = false;
    // The music playing or paused, read by the audio thread.
    mutable std::mutex _musicMutex;
    Mix_Chunk* _playingMusic = nullptr;
    Uint32 _musicOffset = 0;  // bytes of the music already played
    bool _musicLoops = false;
    bool _musicPaused = false;
    std::unordered_map<std::string, Mix_Chunk*> _music;
    std::unordered_map<std::string, std::unique_ptr<MusicDecoding>> _decoding;  // music being preloaded
    std::unordered_map<std::string, Mix_Chunk*> _effects;
    std::vector<unsigned> _idOnChannel;  // the effect id last started on each channel
    unsigned _nextId = 1;
};

}  // namespace engine
