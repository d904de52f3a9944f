/*
 * Tests sounds at two levels. Some tests drive the shared AudioEngine with a recording backend and
 * read back the calls it received; others drive the SDL mixer backend on SDL's dummy or disk
 * driver, with no sound card. The fixture gives each test a temporary sound directory and collects
 * the log, so a test can check both what was played and what was reported. The driver is picked
 * through environment variables, which must be set before a mixer backend is constructed. The
 * engine and the file lookup are process-wide, so the fixture puts them back after each test.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/RecordingAudioBackend.h"
#include "engine/sdl/SdlMixerAudioBackend.h"

namespace fs = std::filesystem;

namespace {

// Writes the low `bytes` bytes of the value, lowest first, whatever the host's byte order: 22050
// (0x5622) in 4 bytes becomes 22 56 00 00.
void putLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A 16-bit PCM file of interleaved samples.
void writeWav(const std::string& path, uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples) {
    // Two bytes a sample over all channels, so 2205 mono samples give 4410 bytes of data.
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    std::ofstream out(path, std::ios::binary);
    out << "RIFF";
    // The RIFF size leaves out its own 8-byte preamble: of the 44-byte header 36 remain, so 4410
    // data bytes give 4446.
    putLittleEndian(out, 36 + bytes, 4);
    out << "WAVEfmt ";
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);  // PCM
    putLittleEndian(out, channels, 2);
    putLittleEndian(out, rate, 4);
    // Bytes per second, then bytes per frame: 22050 Hz mono gives 44100 and 2.
    putLittleEndian(out, rate * channels * 2, 4);
    putLittleEndian(out, channels * 2, 2);
    putLittleEndian(out, 16, 2);
    out << "data";
    putLittleEndian(out, bytes, 4);
    // The cast to unsigned keeps the bit pattern of a negative sample, so -1 is written as ff ff.
    for (int16_t sample : samples) putLittleEndian(out, static_cast<uint16_t>(sample), 2);
}

// A square wave of `frames` mono samples, never silent.
std::vector<int16_t> tone(uint32_t frames) {
    std::vector<int16_t> samples;
    // The sign flips every 25 frames: 0 to 24 are -8000, 25 to 49 are 8000, and so on. No sample
    // is zero, which lets a test count the audible ones.
    for (uint32_t i = 0; i < frames; ++i) samples.push_back((i / 25) % 2 ? 8000 : -8000);
    return samples;
}

// Stereo frames that differ from each other and are never silent, as the output's format.
std::vector<int16_t> pattern(uint32_t frames) {
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < frames; ++i) {
        // Left runs from 1000 to 20999, so both it and its negation fit in 16 bits. Frame 0 is
        // 1000/-1000, frame 1 is 1037/-1037. A value returns only after 20000 frames, so in a
        // shorter pattern a lost or shifted frame shows up in a comparison.
        auto left = static_cast<int16_t>(1000 + (i * 37) % 20000);
        samples.push_back(left);
        samples.push_back(static_cast<int16_t>(-left));
    }
    return samples;
}

// Reads a headerless file as 16-bit samples in the host's byte order. An odd last byte is dropped,
// and a file that can't be opened gives an empty vector.
std::vector<int16_t> readSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Polls until `done` holds or some seconds have passed.
bool waitFor(const std::function<bool()>& done) {
    // At most 500 waits of 10 ms, about 5 s. The condition is evaluated once more for the result,
    // so it must stay true once it holds and have no side effects.
    for (int i = 0; i < 500 && !done(); ++i) SDL_Delay(10);
    return done();
}

// Fixture for the audio tests: a fresh directory with one good and one broken sound, reachable by
// bare file name, and a log sink that gathers lines in `logLines`.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place with the name it created.
        char pattern[] = "/tmp/audio-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root + "/sounds");
        writeWav(root + "/sounds/main_se_tap.wav", 22050, 1, tone(2205));
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // test reads it.
        std::ofstream(root + "/sounds/broken.wav") << "not a sound";
        files->setResourceRoot(root);
        files->setSearchPaths({"sounds"});
        // The sink captures this fixture, so it has to be removed before the fixture is destroyed;
        // TearDown does that.
        engine::Log::setSink([this](const std::string& line) { logLines.push_back(line); });
    }

    void TearDown() override {
        // The engine outlives the test, so a new backend takes the place of the one the test
        // installed, and the next test doesn't inherit its state.
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::RecordingAudioBackend>());
        engine::Log::setSink(nullptr);
        files->setResourceRoot(".");
        files->setSearchPaths({});
        // Otherwise a later test in the same process would open the driver chosen here.
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        fs::remove_all(root);
    }

    int linesMentioning(const std::string& text) const {
        int count = 0;
        // The comparison yields 0 or 1, so a line that holds the text twice still counts once.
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
    // Taken before the move, which empties the unique_ptr. The engine owns the backend from then
    // on, so the pointer is good only until the next setBackend.
    auto* recorded = recorder.get();
    audio->setBackend(std::move(recorder));

    EXPECT_GT(audio->playEffect("main_se_tap.wav"), 0u);
    EXPECT_EQ(audio->playEffect("main_se_none.mp3"), 0u);
    audio->playBackgroundMusic("main_se_missing_bgm.mp3", true);

    EXPECT_EQ(recorded->playedEffects(), std::vector<std::string>{"main_se_tap.wav"});
    // The one event is the effect that was found; neither unknown name got as far as the backend.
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
    // Stopping, unlike pausing, leaves nothing to resume.
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

// Music that the front end fetches later (the browser page, after the first frame): asked for
// before it arrived, it is not logged as missing and plays once it arrives, paused if it was
// paused meanwhile, and not at all if it was stopped or other music was asked for meanwhile.
struct LateMusic {
    const char* name;
    std::function<void(engine::AudioEngine*)> meanwhile;
    const char* playing;  // the music playing after it arrived, "" for none
    bool paused;
};
// GoogleTest finds this by argument lookup and prints the case's name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const LateMusic& c, std::ostream* out) { *out << c.name; }

class LateMusicTest : public AudioTest, public ::testing::WithParamInterface<LateMusic> {};

TEST_P(LateMusicTest, PlaysWhenItArrivesAsLastAskedFor) {
    const LateMusic& c = GetParam();
    auto* audio = engine::AudioEngine::getInstance();
    auto recorder = std::make_unique<engine::RecordingAudioBackend>();
    auto* recorded = recorder.get();
    audio->setBackend(std::move(recorder));
    // The announcement comes first: a request for an absent sound that wasn't announced is logged
    // as missing.
    audio->expectSound("late_bgm.wav");
    audio->preloadBackgroundMusic("late_bgm.wav");
    audio->playBackgroundMusic("late_bgm.wav", true);
    c.meanwhile(audio);
    EXPECT_EQ(linesMentioning("late_bgm.wav"), 0) << "not missing: it comes later";
    // Compared with the late name and not with "nothing", since in one case other music is already
    // playing here.
    EXPECT_NE(recorded->currentMusic(), "late_bgm.wav") << "nothing to play before it arrived";

    // The file has to be in place before the engine is told of it, because the pending request is
    // then carried out with it.
    writeWav(root + "/sounds/late_bgm.wav", 22050, 1, tone(2205));
    audio->soundArrived("late_bgm.wav");
    EXPECT_EQ(recorded->currentMusic(), c.playing);
    // Paused music is still the current music but doesn't count as playing, hence the two separate
    // checks.
    EXPECT_EQ(audio->isBackgroundMusicPlaying(), std::string(c.playing) != "" && !c.paused);
    EXPECT_TRUE(logLines.empty());
}

// The last argument turns each case's name into a test name, such as
// Music/LateMusicTest.PlaysWhenItArrivesAsLastAskedFor/Paused, so the names must be unique and
// contain letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Music, LateMusicTest,
    ::testing::Values(
        LateMusic{"Untouched", [](engine::AudioEngine*) {}, "late_bgm.wav", false},
        LateMusic{"Paused", [](engine::AudioEngine* a) { a->pauseBackgroundMusic(); }, "late_bgm.wav", true},
        LateMusic{"PausedAndResumed",
                  [](engine::AudioEngine* a) {
                      a->pauseBackgroundMusic();
                      a->resumeBackgroundMusic();
                  },
                  "late_bgm.wav", false},
        LateMusic{"Stopped", [](engine::AudioEngine* a) { a->stopBackgroundMusic(); }, "", false},
        LateMusic{"OtherMusicAskedFor", [](engine::AudioEngine* a) { a->playBackgroundMusic("main_se_tap.wav", true); },
                  "main_se_tap.wav", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Effects that come later: one asked to play before it arrived plays nothing and is not logged
// missing; one preloaded before it arrived is preloaded when it arrives, one never asked for is not.
TEST_F(AudioTest, LateEffectsArePreloadedOnArrivalIfAskedFor) {
    auto* audio = engine::AudioEngine::getInstance();
    auto recorder = std::make_unique<engine::RecordingAudioBackend>();
    auto* recorded = recorder.get();
    audio->setBackend(std::move(recorder));
    audio->expectSound("late_tap.wav");
    audio->expectSound("late_star.wav");
    audio->preloadEffect("late_tap.wav");
    // Unlike music, an effect asked for too early is dropped: the single event expected after the
    // arrivals is the preload, with no late play.
    EXPECT_EQ(audio->playEffect("late_tap.wav"), 0u);
    EXPECT_TRUE(recorded->events().empty());

    for (const char* name : {"late_tap.wav", "late_star.wav"}) {
        writeWav(root + "/sounds/" + name, 22050, 1, tone(2205));
        audio->soundArrived(name);
    }
    ASSERT_EQ(recorded->events().size(), 1u);
    EXPECT_EQ(recorded->events()[0].operation, "preloadEffect");
    EXPECT_EQ(recorded->events()[0].file, "late_tap.wav");
    // Not having been preloaded doesn't matter: once it has arrived, the effect can be played on
    // request.
    EXPECT_GT(audio->playEffect("late_star.wav"), 0u);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(AudioTest, TheMixerBackendPlaysRealFilesOnTheDummyDevice) {
    // SDL reads the variable when its audio starts, so it is set before the mixer exists. The
    // dummy driver discards the sound but consumes it in time.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::SdlMixerAudioBackend mixer;
    ASSERT_TRUE(mixer.isAvailable());
    const std::string tone = root + "/sounds/main_se_tap.wav";

    unsigned first = mixer.playEffect(tone, false, 1.0f, 0.0f, 1.0f);
    // The second effect loops, so it is still running when it is stopped by its id below.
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
    // The failed load is logged here; playing the same file at the end of the test must not log it
    // again, so one line is expected in all.
    mixer.preloadMusic(root + "/sounds/broken.wav");
    mixer.playMusic(tone, true);
    ASSERT_TRUE(mixer.isMusicPlaying());
    std::vector<unsigned> effects;
    // The effects loop, so no channel frees itself during the attempts. An id of 0 means that no
    // channel was left.
    for (int i = 0; i < 32; ++i)
        if (unsigned id = mixer.playEffect(tone, true, 1.0f, 0.0f, 1.0f)) effects.push_back(id);
    // Fatal, because front() is called on the vector further down.
    ASSERT_FALSE(effects.empty());
    EXPECT_LT(effects.size(), 32u) << "the channels are limited";
    EXPECT_TRUE(mixer.isMusicPlaying()) << "an effect took the music's channel";

    // Two channels are now free, the music's and one effect's. The next effect must take the
    // latter and leave the music's alone.
    mixer.stopMusic(false);
    mixer.stopEffect(effects.front());
    EXPECT_GT(mixer.playEffect(tone, true, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_FALSE(mixer.isMusicPlaying()) << "an effect went to the music's channel";
    mixer.playMusic(root + "/sounds/broken.wav", true);
    EXPECT_FALSE(mixer.isMusicPlaying());
    EXPECT_EQ(linesMentioning("broken.wav"), 1);
}

TEST_F(AudioTest, TheMixerBackendSoundsExactlyWhileMusicOrAnEffectPlays) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::SdlMixerAudioBackend mixer;
    ASSERT_TRUE(mixer.isAvailable());
    const std::string tone = root + "/sounds/main_se_tap.wav";
    // Filled in by one step and used by a later one, so the lambdas capture it by reference.
    unsigned looping = 0;
    struct Step {
        const char* what;
        std::function<void()> act;
        bool sounding;
    };
    // The steps run in this order on a single mixer, each starting from the state the one before
    // left. `sounding` is what is expected right after the step.
    const std::vector<Step> steps = {
        {"nothing played yet", [] {}, false},
        {"the music starts (the sound turned on)", [&] { mixer.playMusic(tone, true); }, true},
        {"the music pauses (the game hidden)", [&] { mixer.pauseMusic(); }, false},
        {"the music resumes", [&] { mixer.resumeMusic(); }, true},
        {"an effect starts over the music", [&] { looping = mixer.playEffect(tone, true, 1.0f, 0.0f, 1.0f); }, true},
        {"the music stops (the sound turned off) while the effect plays", [&] { mixer.stopMusic(false); }, true},
        {"the last effect stops", [&] { mixer.stopEffect(looping); }, false},
        {"an effect plays alone", [&] { mixer.playEffect(tone, false, 1.0f, 0.0f, 1.0f); }, true},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(mixer.isSounding(), step.sounding) << step.what;
    }
    // The last step's effect doesn't loop and lasts 0.1 s (2205 frames at 22050 Hz), far less than
    // the wait allows.
    EXPECT_TRUE(waitFor([&] { return !mixer.isSounding(); })) << "the effect ended and still sounds";
    mixer.playMusic(tone, false);
    EXPECT_TRUE(mixer.isSounding());
    EXPECT_TRUE(waitFor([&] { return !mixer.isSounding(); })) << "the music ended and still sounds";
    EXPECT_FALSE(mixer.isMusicPlaying());
}

// SDL's disk driver writes what the mixer puts out to a file, as fast as a device would play it.
TEST_F(AudioTest, TheMusicReachesTheOutputSampleForSampleAndEffectsAtTheirLength) {
    const std::string output = root + "/output.raw";
    const std::string music = root + "/sounds/music.wav", effect = root + "/sounds/effect.wav";
    // 4410 frames are 0.1 s at 44100 Hz, or 8820 samples. Rate and channels match the output, so
    // nothing is converted and the samples can be compared exactly.
    const std::vector<int16_t> played = pattern(4410);
    writeWav(music, 44100, 2, played);
    writeWav(effect, 44100, 1, tone(3000));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    struct Case {
        const char* what;
        std::function<void(engine::SdlMixerAudioBackend&)> play;
        // How many back-to-back copies of the music are checked in the output, not how many are
        // played.
        size_t musicRepeats;
    };
    const std::vector<Case> cases = {
        {"the music once",
         [&](engine::SdlMixerAudioBackend& mixer) {
             mixer.playMusic(music, false);
             EXPECT_TRUE(waitFor([&] { return !mixer.isSounding(); }));
         },
         1},
        {"the music looped",
         [&](engine::SdlMixerAudioBackend& mixer) {
             mixer.playMusic(music, true);
             // Time for about six rounds of the 0.1 s music, though only two are checked, which
             // leaves room for a slow start.
             SDL_Delay(600);
             mixer.stopMusic(false);
         },
         2},
    };
    for (const Case& test : cases) {
        {
            // The inner scope destroys the mixer before the output is read, so that the file is no
            // longer being written.
            engine::SdlMixerAudioBackend mixer;
            ASSERT_TRUE(mixer.isAvailable()) << test.what;
            test.play(mixer);
        }
        std::vector<int16_t> out = readSamples(output);
        // The output may begin with silence before the music starts. The pattern's first sample is
        // 1000, so the first non-zero sample is the start of the music.
        auto start = std::find_if(out.begin(), out.end(), [](int16_t sample) { return sample != 0; });
        // Fatal, since the comparison below would otherwise read past the end; it also catches an
        // output that is all silence, where `start` is the end.
        ASSERT_GE(static_cast<size_t>(out.end() - start), played.size() * test.musicRepeats) << test.what;
        for (size_t repeat = 0; repeat < test.musicRepeats; ++repeat)
            EXPECT_TRUE(std::equal(played.begin(), played.end(), start + repeat * played.size()))
                << test.what << ": repeat " << repeat << " differs from the music";
        // Looped music goes on past the checked repeats, so silence afterwards can be demanded
        // only of the single play.
        if (test.musicRepeats == 1) {
            EXPECT_TRUE(std::all_of(start + played.size(), out.end(), [](int16_t sample) { return sample == 0; }))
                << "something was played after the music";
        }
    }

    {
        engine::SdlMixerAudioBackend mixer;
        ASSERT_TRUE(mixer.isAvailable());
        EXPECT_GT(mixer.playEffect(effect, false, 1.0f, 0.0f, 1.0f), 0u);
        EXPECT_TRUE(waitFor([&] { return !mixer.isSounding(); }));
    }
    std::vector<int16_t> out = readSamples(output);
    // Each of the 3000 mono frames becomes a left and a right sample, none of them zero, so 6000
    // are expected. A second play would give 12000, a cut one fewer.
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](int16_t sample) { return sample != 0; }), 3000 * 2)
        << "the effect's stereo samples, each heard once";
}

// Sounds are decoded whole: a long one (a 3-hour MP3 once took 3.7 GB) is refused before it is
// decoded, by the length its header gives.
TEST_F(AudioTest, SoundsLongerThanTheirLimitAreRefusedBeforeTheyAreDecoded) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A low rate keeps the long files small: 181 s are 1448000 samples, just under 3 MB.
    const uint32_t rate = 8000;
    struct Case {
        const char* what;
        uint32_t seconds;
        bool music;
        bool preloaded;
        bool plays;
    };
    // The limits are inclusive: 180 s for music and 5 s for an effect still play, and one second
    // more is refused.
    const std::vector<Case> cases = {
        {"music of 180 s", 180, true, false, true},           {"music of 181 s", 181, true, false, false},
        {"preloaded music of 181 s", 181, true, true, false}, {"an effect of 5 s", 5, false, false, true},
        {"an effect of 6 s", 6, false, false, false},
    };
    for (const Case& c : cases) {
        const std::string path = root + "/sounds/long.wav";
        writeWav(path, rate, 1, std::vector<int16_t>(c.seconds * rate, 1000));
        logLines.clear();
        // Every case rewrites the same path, so each gets its own mixer, which can't hold a sound
        // loaded for an earlier case.
        engine::SdlMixerAudioBackend mixer;
        ASSERT_TRUE(mixer.isAvailable());
        if (c.preloaded) mixer.preloadMusic(path);
        // playMusic gives no result to test, so the comma expression starts the music and then
        // asks whether it plays; an effect is judged by its id.
        const bool played = c.music ? (mixer.playMusic(path, true), mixer.isMusicPlaying())
                                    : mixer.playEffect(path, false, 1.0f, 0.0f, 1.0f) > 0;
        EXPECT_EQ(played, c.plays) << c.what;
        if (c.plays) {
            // The message is built only when the check fails, and then the log isn't empty, so
            // front() is valid.
            EXPECT_TRUE(logLines.empty()) << c.what << ": " << logLines.front();
            continue;
        }
        // One line even for the preloaded case, where both the preload and the play meet the
        // refusal.
        ASSERT_EQ(logLines.size(), 1u) << c.what;
        const std::string limit = c.music ? "180" : "5";
        EXPECT_NE(logLines[0].find("long.wav': it lasts " + std::to_string(c.seconds) + " s, longer than the " + limit +
                                   " s allowed"),
                  std::string::npos)
            << c.what << ": " << logLines[0];
    }
}

// 0.2 s at 320 kbit/s, then 8 s at 8 kbit/s, with no length header: SDL_mixer reads its length
// from the first frame's bit rate as 0.4 s.
TEST_F(AudioTest, AnEffectWhoseFileUnderstatesItsLengthIsRefusedOnceDecoded) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::SdlMixerAudioBackend mixer;
    ASSERT_TRUE(mixer.isAvailable());
    const std::string path = std::string(TESSOLIN_SOURCE_DIR) + "/tests/engine/sounds/understated_length.mp3";
    // The 0.2 s at 320 kbit/s and the 8 s at 8 kbit/s take 8000 bytes each; 16000 bytes at 320
    // kbit/s make 0.4 s. That passes the 5 s limit, so the refusal must come from the decoded
    // length, 8.2 s, reported in whole seconds.
    EXPECT_EQ(mixer.playEffect(path, false, 1.0f, 0.0f, 1.0f), 0u);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("understated_length.mp3': it decodes to 8 s, longer than the 5 s allowed"),
              std::string::npos)
        << logLines[0];
}

TEST_F(AudioTest, WithoutAnAudioDeviceTheMixerBackendLogsOnceAndPlaysNothing) {
    // SDL has no driver of this name, so opening the audio fails as it would on a machine without
    // a device.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto mixer = std::make_unique<engine::SdlMixerAudioBackend>();
    EXPECT_FALSE(mixer->isAvailable());
    auto* backend = mixer.get();
    auto* audio = engine::AudioEngine::getInstance();
    audio->setBackend(std::move(mixer));

    // This file exists, so the 0 comes from the unavailable backend and not from a failed lookup.
    EXPECT_EQ(audio->playEffect("main_se_tap.wav"), 0u);
    audio->playBackgroundMusic("main_se_tap.wav", true);
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(backend->isMusicPlaying());
    // One line covers the failed start and all the calls after it.
    EXPECT_EQ(linesMentioning("Audio:"), 1);
}

}  // namespace
