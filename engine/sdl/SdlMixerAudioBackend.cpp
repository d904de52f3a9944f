#include "engine/sdl/SdlMixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "engine/platform/Log.h"
#include "engine/platform/SoundLimits.h"
#include "engine/sdl/QuietStderr.h"

namespace engine {

namespace {

const int kChannels = 16;
// Sample frames the device asks for at a time: 46 ms at 44.1 kHz, and so the longest an effect
// waits to be mixed. The mixer's thread wakes once per buffer, and each wake costs about the same
// whether it mixes or not; half of this woke it twice as often and doubled its cost. SDL rounds
// the size up to a power of two for some devices, so a size between would not be kept.
const int kBufferFrames = 2048;
// The mixer works in the device's own rate, format and channels, so that SDL converts nothing
// while it plays: sounds are converted once, when they are loaded.
const int kAllowedChanges =
    SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;

// Mixer panning: 255 is full volume on a side; pan -1 is all left, +1 all right.
void applyPan(int channel, float pan) {
    float clamped = std::clamp(pan, -1.0f, 1.0f);
    auto right = static_cast<Uint8>(255 * (1 + clamped) / 2);
    Mix_SetPanning(channel, static_cast<Uint8>(255 - right), right);
}

// SDL_mixer's decoders are not documented as safe to run at once, and the music's decoding on its
// own thread beside the effects' loading once failed now and then: every load takes this lock.
std::mutex& loadingLock() {
    static std::mutex lock;
    return lock;
}

// The sound's length in seconds, read from its header or frames without decoding it, or a
// negative number when it cannot be read.
double lengthOf(SDL_RWops* file) {
    Mix_Music* sound = Mix_LoadMUS_RW(file, 0);
    if (!sound) return -1;
    const double seconds = Mix_MusicDuration(sound);
    Mix_FreeMusic(sound);
    SDL_RWseek(file, 0, RW_SEEK_SET);
    return seconds;
}

// The seconds a decoded sound lasts in the output's format.
double lengthOf(const Mix_Chunk& chunk) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    return static_cast<double>(chunk.alen) / (static_cast<double>(rate) * channels * (SDL_AUDIO_BITSIZE(format) / 8));
}

std::string tooLong(const char* verb, double seconds, double maxSeconds) {
    char reason[96];
    std::snprintf(reason, sizeof reason, "it %s %.0f s, longer than the %.0f s allowed", verb, seconds, maxSeconds);
    return reason;
}

}  // namespace

SdlMixerAudioBackend::SdlMixerAudioBackend() {
    const std::string failure = openDevice();
    if (!failure.empty()) {
        log("Audio: %s; sounds are not played", failure.c_str());
        return;
    }
    _idOnChannel.assign(Mix_AllocateChannels(kChannels), 0);
    Mix_HookMusic(copyMusic, this);
    _available = true;
}

std::string SdlMixerAudioBackend::openDevice() {
    // The sound system's own complaints (ALSA's, without a sound card) stay off the console.
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::string("no audio device (") + SDL_GetError() + ")";
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudioDevice(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, kBufferFrames, nullptr, kAllowedChanges) !=
        0) {
        std::string failure = std::string("cannot open the audio device (") + Mix_GetError() + ")";
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return failure;
    }
    return "";
}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    if (!_available) return;
    Mix_HookMusic(nullptr, nullptr);
    Mix_HaltChannel(-1);
    freeMusic();
    for (auto& [path, chunk] : _effects) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerAudioBackend::loadMusic(const std::string& path) {
    auto found = _music.find(path);
    if (found != _music.end()) return found->second;
    auto decoding = _decoding.find(path);
    LoadedSound music;
    if (decoding != _decoding.end()) {
        music = finishDecoding(*decoding->second);
        _decoding.erase(decoding);
    } else {
        music = loadSound(path, SoundLimits::kMaxMusicSeconds);
    }
    if (!music.chunk) {
        log("Audio: cannot load music '%s': %s", path.c_str(), music.error.c_str());
        return nullptr;
    }
    _music.emplace(path, music.chunk);
    return music.chunk;
}

// Decodes the whole file into the output's format, unless it lasts longer than maxSeconds: by
// the length its header gives, before decoding, or, as an MP3 without one gives a length from
// its first frame's bit rate that a file can understate, by what it decoded to. Safe on any
// thread: the error is the calling thread's.
SdlMixerAudioBackend::LoadedSound SdlMixerAudioBackend::loadSound(const std::string& path, double maxSeconds) {
    std::lock_guard<std::mutex> lock(loadingLock());
    // The file is opened and closed here: SDL_mixer leaks it when it cannot read the sound.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return {nullptr, SDL_GetError()};
    LoadedSound sound;
    const double seconds = lengthOf(file);
    if (seconds < 0) {
        sound.error = std::string("its length cannot be read (") + Mix_GetError() + ")";
    } else if (seconds > maxSeconds) {
        sound.error = tooLong("lasts", seconds, maxSeconds);
    } else if (!(sound.chunk = Mix_LoadWAV_RW(file, 0))) {
        sound.error = Mix_GetError();
    } else if (lengthOf(*sound.chunk) > maxSeconds) {
        sound.error = tooLong("decodes to", lengthOf(*sound.chunk), maxSeconds);
        Mix_FreeChunk(sound.chunk);
        sound.chunk = nullptr;
    }
    SDL_RWclose(file);
    return sound;
}

Mix_Chunk* SdlMixerAudioBackend::loadEffect(const std::string& path) {
    auto found = _effects.find(path);
    if (found != _effects.end()) return found->second;
    const LoadedSound effect = loadSound(path, SoundLimits::kMaxEffectSeconds);
    if (!effect.chunk) {
        log("Audio: cannot load effect '%s': %s", path.c_str(), effect.error.c_str());
        return nullptr;
    }
    _effects.emplace(path, effect.chunk);
    return effect.chunk;
}

void SdlMixerAudioBackend::freeMusic() {
    {
        std::lock_guard<std::mutex> lock(_musicMutex);
        _playingMusic = nullptr;
    }
    for (auto& [path, decoding] : _decoding)
        if (Mix_Chunk* music = finishDecoding(*decoding).chunk) Mix_FreeChunk(music);
    _decoding.clear();
    for (auto& [path, music] : _music) Mix_FreeChunk(music);
    _music.clear();
}

// Decoding takes some milliseconds (12 for our music): it runs on a thread of its own beside the
// start of the game, and the music waits for it when it is first played; effects loaded
// meanwhile wait for it too. Where there are no threads (the
// page), the music is decoded when it is first played. An SDL thread, so that SDL frees what it
// keeps for the thread (its error message) when the thread ends.
void SdlMixerAudioBackend::preloadMusic(const std::string& path) {
    if (!_available || _music.count(path) || _decoding.count(path)) return;
    auto decoding = std::make_unique<MusicDecoding>();
    decoding->path = path;
    decoding->thread = SDL_CreateThread(decodeMusic, "music decoding", decoding.get());
    if (decoding->thread) _decoding.emplace(path, std::move(decoding));
}

int SdlMixerAudioBackend::decodeMusic(void* decoding) {
    auto* job = static_cast<MusicDecoding*>(decoding);
    job->music = loadSound(job->path, SoundLimits::kMaxMusicSeconds);
    return 0;
}

SdlMixerAudioBackend::LoadedSound SdlMixerAudioBackend::finishDecoding(MusicDecoding& decoding) {
    SDL_WaitThread(decoding.thread, nullptr);
    decoding.thread = nullptr;
    return decoding.music;
}

void SdlMixerAudioBackend::playMusic(const std::string& path, bool loop) {
    if (!_available) return;
    Mix_Chunk* music = loadMusic(path);
    if (!music) return;
    std::lock_guard<std::mutex> lock(_musicMutex);
    _playingMusic = music;
    _musicOffset = 0;
    _musicLoops = loop;
    _musicPaused = false;
}

void SdlMixerAudioBackend::pauseMusic() {
    std::lock_guard<std::mutex> lock(_musicMutex);
    _musicPaused = true;
}

void SdlMixerAudioBackend::resumeMusic() {
    std::lock_guard<std::mutex> lock(_musicMutex);
    _musicPaused = false;
}

void SdlMixerAudioBackend::stopMusic(bool releaseData) {
    if (!_available) return;
    {
        std::lock_guard<std::mutex> lock(_musicMutex);
        _playingMusic = nullptr;
    }
    if (releaseData) freeMusic();
}

bool SdlMixerAudioBackend::isMusicPlaying() const {
    std::lock_guard<std::mutex> lock(_musicMutex);
    return _playingMusic && !_musicPaused;
}

bool SdlMixerAudioBackend::isSounding() const { return isMusicPlaying() || (_available && Mix_Playing(-1) > 0); }

// Runs on the audio thread, with SDL's audio lock held: the music's lock is never held while
// waiting for that one. The output has been filled with silence: the music, already in the
// output's format, is copied over it.
void SdlMixerAudioBackend::copyMusic(void* backend, Uint8* stream, int length) {
    auto* self = static_cast<SdlMixerAudioBackend*>(backend);
    std::lock_guard<std::mutex> lock(self->_musicMutex);
    auto wanted = static_cast<Uint32>(length);
    while (wanted > 0 && self->_playingMusic && !self->_musicPaused) {
        const Mix_Chunk& music = *self->_playingMusic;
        Uint32 copied = std::min(wanted, music.alen - self->_musicOffset);
        SDL_memcpy(stream, music.abuf + self->_musicOffset, copied);
        stream += copied;
        wanted -= copied;
        self->_musicOffset += copied;
        if (self->_musicOffset < music.alen) continue;
        self->_musicOffset = 0;
        if (!self->_musicLoops || music.alen == 0) self->_playingMusic = nullptr;
    }
}

void SdlMixerAudioBackend::preloadEffect(const std::string& path) {
    if (_available) loadEffect(path);
}

unsigned SdlMixerAudioBackend::playEffect(const std::string& path, bool loop, float, float pan, float gain) {
    if (!_available) return 0;
    Mix_Chunk* chunk = loadEffect(path);
    if (!chunk) return 0;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        log("Audio: no free channel for '%s'", path.c_str());
        return 0;
    }
    Mix_Volume(channel, static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    applyPan(channel, pan);
    unsigned id = _nextId++;
    _idOnChannel[channel] = id;
    return id;
}

void SdlMixerAudioBackend::stopEffect(unsigned id) {
    if (!_available || id == 0) return;
    auto channel = std::find(_idOnChannel.begin(), _idOnChannel.end(), id);
    if (channel != _idOnChannel.end()) Mix_HaltChannel(static_cast<int>(channel - _idOnChannel.begin()));
}

}  // namespace engine
