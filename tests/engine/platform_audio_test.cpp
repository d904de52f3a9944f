#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/RecordingAudioBackend.h"
#include "engine/sdl/SdlMixerAudioBackend.h"

namespace fs = std::filesystem;

namespace {

void putLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A short mono 16-bit PCM tone.
void writeWav(const std::string& path) {
    const uint32_t rate = 22050, samples = 2205;
    std::ofstream out(path, std::ios::binary);
    out << "RIFF";
    putLittleEndian(out, 36 + samples * 2, 4);
    out << "WAVEfmt ";
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);  // PCM
    putLittleEndian(out, 1, 2);  // mono
    putLittleEndian(out, rate, 4);
    putLittleEndian(out, rate * 2, 4);
    putLittleEndian(out, 2, 2);
    putLittleEndian(out, 16, 2);
    out << "data";
    putLittleEndian(out, samples * 2, 4);
    for (uint32_t i = 0; i < samples; ++i) putLittleEndian(out, (i / 25) % 2 ? 8000 : static_cast<uint16_t>(-8000), 2);
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/audio-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root + "/sounds");
        writeWav(root + "/sounds/main_se_tap.wav");
        std::ofstream(root + "/sounds/broken.wav") << "not a sound";
        files->setResourceRoot(root);
        files->setSearchPaths({"sounds"});
        engine::Log::setSink([this](const std::string& line) { logLines.push_back(line); });
    }

    void TearDown() override {
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::RecordingAudioBackend>());
        engine::Log::setSink(nullptr);
        files->setResourceRoot(".");
        files->setSearchPaths({});
        unsetenv("SDL_AUDIODRIVER");
        fs::remove_all(root);
    }

    int linesMentioning(const std::string& text) const {
        int count = 0;
        for (const auto& line : logLines) count += line.find(text) != std::string::npos;
        return count;
    }

    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string root;
    std::vector<std::string> logLines;
};

TEST_F(AudioTest, NamesAreFoundThroughTheSearchPathsAndUnknownOnesAreLoggedAndSkipped) {
    auto* audio = engine::AudioEngine::getInstance();
    auto recorder = std::make_unique<engine::RecordingAudioBackend>();
    auto* recorded = recorder.get();
    audio->setBackend(std::move(recorder));

    EXPECT_GT(audio->playEffect("main_se_tap.wav"), 0u);
    EXPECT_EQ(audio->playEffect("main_se_none.mp3"), 0u);
    audio->playBackgroundMusic("main_se_missing_bgm.mp3", true);

    EXPECT_EQ(recorded->playedEffects(), std::vector<std::string>{"main_se_tap.wav"});
    EXPECT_EQ(recorded->events().size(), 1u);
    EXPECT_EQ(linesMentioning("main_se_none.mp3"), 1);
    EXPECT_EQ(linesMentioning("main_se_missing_bgm.mp3"), 1);
}

TEST_F(AudioTest, TheMusicChannelPausesResumesAndStops) {
    auto* audio = engine::AudioEngine::getInstance();
    audio->setBackend(std::make_unique<engine::RecordingAudioBackend>());
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying()) << "resuming with no music started plays nothing";
    audio->playBackgroundMusic("main_se_tap.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, TheMixerBackendPlaysRealFilesOnTheDummyDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::SdlMixerAudioBackend mixer;
    ASSERT_TRUE(mixer.isAvailable());
    const std::string tone = root + "/sounds/main_se_tap.wav";

    unsigned first = mixer.playEffect(tone, false, 1.0f, 0.0f, 1.0f);
    unsigned second = mixer.playEffect(tone, true, 1.0f, -0.5f, 0.5f);
    EXPECT_GT(first, 0u);
    EXPECT_GT(second, 0u);
    EXPECT_NE(first, second);
    mixer.stopEffect(second);
    EXPECT_EQ(mixer.playEffect(root + "/sounds/broken.wav", false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_EQ(linesMentioning("broken.wav"), 1);

    mixer.playMusic(tone, true);
    EXPECT_TRUE(mixer.isMusicPlaying());
    mixer.pauseMusic();
    EXPECT_FALSE(mixer.isMusicPlaying());
    mixer.resumeMusic();
    EXPECT_TRUE(mixer.isMusicPlaying());
    mixer.stopMusic(true);
    EXPECT_FALSE(mixer.isMusicPlaying());
}

TEST_F(AudioTest, PreloadedMusicKeepsPlayingWhileEffectsTakeEveryOtherChannel) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::SdlMixerAudioBackend mixer;
    ASSERT_TRUE(mixer.isAvailable());
    const std::string tone = root + "/sounds/main_se_tap.wav";

    mixer.preloadMusic(tone);
    mixer.preloadMusic(root + "/sounds/broken.wav");
    mixer.playMusic(tone, true);
    ASSERT_TRUE(mixer.isMusicPlaying());
    std::vector<unsigned> effects;
    for (int i = 0; i < 32; ++i)
        if (unsigned id = mixer.playEffect(tone, true, 1.0f, 0.0f, 1.0f)) effects.push_back(id);
    ASSERT_FALSE(effects.empty());
    EXPECT_LT(effects.size(), 32u) << "the channels are limited";
    EXPECT_TRUE(mixer.isMusicPlaying()) << "an effect took the music's channel";

    mixer.stopMusic(false);
    mixer.stopEffect(effects.front());
    EXPECT_GT(mixer.playEffect(tone, true, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_FALSE(mixer.isMusicPlaying()) << "an effect went to the music's channel";
    mixer.playMusic(root + "/sounds/broken.wav", true);
    EXPECT_FALSE(mixer.isMusicPlaying());
    EXPECT_EQ(linesMentioning("broken.wav"), 1);
}

TEST_F(AudioTest, WithoutAnAudioDeviceTheMixerBackendLogsOnceAndPlaysNothing) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto mixer = std::make_unique<engine::SdlMixerAudioBackend>();
    EXPECT_FALSE(mixer->isAvailable());
    auto* backend = mixer.get();
    auto* audio = engine::AudioEngine::getInstance();
    audio->setBackend(std::move(mixer));

    EXPECT_EQ(audio->playEffect("main_se_tap.wav"), 0u);
    audio->playBackgroundMusic("main_se_tap.wav", true);
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(backend->isMusicPlaying());
    EXPECT_EQ(linesMentioning("Audio:"), 1);
}

}  // namespace
