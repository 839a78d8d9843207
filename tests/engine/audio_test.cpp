// Audio: clip decoding and checking, the states of audio sources, the master pause of a
// minimised window, and the silent mixer. Every run uses SDL's dummy driver, so nothing is
// heard and no device is needed; source states must come out the same whether a mixer decodes
// the clips (dummy driver), only checks them (no mixer), or audio was never opened.
#include <SDL_mixer.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr float kDt = 0.125f;  // exact in binary, so positions compare exactly
constexpr double kTolerance = 1e-3;

void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutTag(Bytes& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

struct WavShape {
    int rate = 8000;
    int channels = 1;
    int bits = 8;
    int frames = 8000;  // one second
    unsigned encoding = 1;
    std::optional<std::uint32_t> claimedDataBytes{};  // a data size other than the real one
    bool oddChunkFirst = false;                       // an odd-sized chunk before "fmt "
};

// A PCM WAV in memory: a square wave, so the decoder has real samples to convert.
Bytes MakeWav(const WavShape& s) {
    const int frameBytes = s.channels * s.bits / 8;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(s.frames * frameBytes);
    Bytes b;
    PutTag(b, "RIFF");
    Put32(b, 0);  // patched below
    PutTag(b, "WAVE");
    if (s.oddChunkFirst) {
        PutTag(b, "LIST");
        Put32(b, 3);
        b.insert(b.end(), {'a', 'b', 'c', 0});  // three bytes and the pad byte
    }
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, s.encoding);
    Put16(b, static_cast<unsigned>(s.channels));
    Put32(b, static_cast<std::uint32_t>(s.rate));
    Put32(b, static_cast<std::uint32_t>(s.rate * frameBytes));
    Put16(b, static_cast<unsigned>(frameBytes));
    Put16(b, static_cast<unsigned>(s.bits));
    PutTag(b, "data");
    Put32(b, s.claimedDataBytes.value_or(dataBytes));
    for (std::uint32_t i = 0; i < dataBytes; ++i) {
        const bool high = (i / static_cast<std::uint32_t>(frameBytes) / 20) % 2 == 0;
        b.push_back(s.bits == 8 ? (high ? 0xC0 : 0x40) : (i % 2 ? (high ? 0x40 : 0xC0) : 0));
    }
    const std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) {
        b[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    }
    return b;
}

std::string FixturePath(const char* name) {
    return std::string(BRICKHOP_FIXTURES_DIR) + "/audio/" + name;
}

Bytes ReadFixture(const char* name) {
    std::ifstream in(FixturePath(name), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::size_t LastPageStart(const Bytes& ogg) {
    for (std::size_t i = ogg.size() - 4; i-- > 0;) {
        if (ogg[i] == 'O' && ogg[i + 1] == 'g' && ogg[i + 2] == 'g' && ogg[i + 3] == 'S') {
            return i;
        }
    }
    return 0;
}

// How audio stands while a test runs.
enum class Setup {
    DummyMixer,  // opened on the dummy driver: clips decoded, channels really driven
    NoMixer,     // not even the silent driver opens: clips only checked
    NeverOpened,
};

std::string SetupName(Setup setup) {
    switch (setup) {
        case Setup::DummyMixer:
            return "DummyMixer";
        case Setup::NoMixer:
            return "NoMixer";
        case Setup::NeverOpened:
            return "NeverOpened";
    }
    return "";
}

void PrintTo(Setup setup, std::ostream* os) {
    *os << SetupName(setup);
}

class AudioTest : public testing::Test {
protected:
    AudioTest() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    ~AudioTest() override {
        Audio::ResumeAll();
        Audio::Close();
    }

    AudioSource* AddSource(const std::shared_ptr<AudioClip>& clip, bool loop = false) {
        Node* node = Node::Create("source");
        auto* source = node->AddComponent<AudioSource>();
        source->SetClip(clip);
        source->SetLoop(loop);
        return source;
    }

    LogCapture log;
    Engine engine;
};

class AudioModes : public AudioTest, public testing::WithParamInterface<Setup> {
protected:
    AudioModes() {
        if (GetParam() == Setup::DummyMixer) {
            Audio::Open();
        } else if (GetParam() == Setup::NoMixer) {
            Audio::Open({.silent = true, .silentDriver = "nosuchdriver"});
        }
        log.Clear();
    }
    bool Decodes() const { return GetParam() == Setup::DummyMixer; }
};

INSTANTIATE_TEST_SUITE_P(Audio, AudioModes,
                         testing::Values(Setup::DummyMixer, Setup::NoMixer, Setup::NeverOpened),
                         [](const testing::TestParamInfo<Setup>& param) {
                             return SetupName(param.param);
                         });

TEST_P(AudioModes, ClipsDecodeWithTheirLength) {
    struct Case {
        const char* name;
        Bytes bytes;
        double seconds;
    };
    const Case cases[] = {
        {"8-bit mono 8 kHz", MakeWav({.frames = 4000}), 0.5},
        {"16-bit stereo 22 kHz",
         MakeWav({.rate = 22050, .channels = 2, .bits = 16, .frames = 5512}), 0.25},
        {"24-bit mono 44 kHz", MakeWav({.rate = 44100, .bits = 24, .frames = 44100}), 1.0},
        {"odd-sized chunk before the format", MakeWav({.frames = 800, .oddChunkFirst = true}), 0.1},
        // Cut short: read up to the last whole frame, as SDL's own reader does.
        {"data chunk cut short", MakeWav({.bits = 16, .frames = 400, .claimedDataBytes = 8000}),
         0.05},
        {"ogg vorbis", ReadFixture("tone.ogg"), 5512.0 / 22050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = AudioClip::Decode(c.bytes, c.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(clip->Length(), c.seconds, kTolerance);
        EXPECT_EQ(clip->Name(), c.name);
        EXPECT_EQ(clip->HasSamples(), Decodes());
    }
    EXPECT_TRUE(log.Entries().empty());

    auto fromFile = AudioClip::Load(FixturePath("tone.ogg"));
    ASSERT_NE(fromFile, nullptr);
    EXPECT_NEAR(fromFile->Length(), 0.25, kTolerance);
}

TEST_P(AudioModes, BadBytesLogAnErrorAndGiveNull) {
    const Bytes ogg = ReadFixture("tone.ogg");
    ASSERT_EQ(ogg.size(), 3800u);
    Bytes damagedOgg = ogg;
    const std::size_t audioPage = LastPageStart(ogg);
    damagedOgg[audioPage + 100] ^= 0x55;
    Bytes cutOgg(ogg.begin(), ogg.end() - 10);
    Bytes noData = MakeWav({});
    noData.resize(36);  // the RIFF header and the format chunk only
    Bytes noFormat(noData.begin(), noData.begin() + 12);
    PutTag(noFormat, "data");
    Put32(noFormat, 0);

    struct Case {
        const char* name;
        Bytes bytes;
        std::string error;
    };
    const Case cases[] = {
        {"empty", {}, "no bytes"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a WAV or Ogg Vorbis file"},
        {"no data chunk", noData, "WAV has no data chunk"},
        {"data before format", noFormat, "WAV data comes before its format chunk"},
        {"no samples", MakeWav({.frames = 0}), "WAV has no samples"},
        {"no channels", MakeWav({.channels = 0}), "WAV with 0 channels is not supported"},
        {"mp3 in a wav", MakeWav({.encoding = 0x55}), "WAV encoding 85 is not supported"},
        {"12-bit", MakeWav({.bits = 12}), "WAV with 12 bits per sample is not supported"},
        {"damaged ogg", damagedOgg,
         "Ogg page at byte " + std::to_string(audioPage) + " is damaged (checksum mismatch)"},
        {"ogg cut short", cutOgg,
         "Ogg page at byte " + std::to_string(audioPage) + " is cut short"},
        {"ogg without vorbis", Bytes(ogg.begin() + 58, ogg.end()),
         "Ogg file holds no Vorbis stream"},
        {"ogg with junk after a page",
         [&] {
             Bytes b(ogg.begin(), ogg.begin() + 58);
             b.insert(b.end(), {'j', 'u', 'n', 'k'});
             return b;
         }(),
         "Ogg page expected at byte 58"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        EXPECT_EQ(AudioClip::Decode(c.bytes, "sfx/bad"), nullptr);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
        EXPECT_EQ(log.Entries()[0].message, "AudioClip 'sfx/bad' not loaded: " + c.error);
    }

    log.Clear();
    EXPECT_EQ(AudioClip::Load(FixturePath("missing.ogg")), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "AudioClip '" + FixturePath("missing.ogg") +
                                                  "' not loaded: cannot open the file "
                                                  "(No such file or directory)"));
}

TEST_P(AudioModes, SourceStatesFollowTheFrameClock) {
    auto clip = AudioClip::Decode(MakeWav({}), "one second");
    ASSERT_NE(clip, nullptr);
    AudioSource* source = AddSource(clip);

    enum class Do { Nothing, Play, Pause, Resume, Stop, LoopOn };
    struct Step {
        Do action;
        int frames;  // run after the action
        bool playing;
        bool paused;
        double time;
    };
    const Step steps[] = {
        {Do::Nothing, 1, false, false, 0},  // play-on-creation is off
        {Do::Play, 0, true, false, 0},       {Do::Nothing, 2, true, false, 0.25},
        {Do::Pause, 3, false, true, 0.25},  // a paused source keeps its position
        {Do::Pause, 0, false, true, 0.25},   {Do::Resume, 1, true, false, 0.375},
        {Do::Resume, 1, true, false, 0.5},  // resuming a playing source changes nothing
        {Do::Play, 0, true, false, 0},      // from the start again
        {Do::Nothing, 2, true, false, 0.25}, {Do::Stop, 1, false, false, 0},
        {Do::Resume, 1, false, false, 0},  // a stopped source does not resume
        {Do::Pause, 1, false, false, 0},     {Do::Play, 7, true, false, 0.875},
        {Do::Nothing, 2, false, false, 0},  // one-shot: over once its second has passed
        {Do::Resume, 1, false, false, 0},    {Do::LoopOn, 0, false, false, 0},
        {Do::Play, 10, true, false, 0.25},  // looping: 1.25 s in, a quarter into its 2nd round
        {Do::Pause, 0, false, true, 0.25},   {Do::Resume, 4, true, false, 0.75},
        {Do::Stop, 0, false, false, 0},
    };
    int index = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        switch (s.action) {
            case Do::Nothing:
                break;
            case Do::Play:
                source->Play();
                break;
            case Do::Pause:
                source->Pause();
                break;
            case Do::Resume:
                source->Resume();
                break;
            case Do::Stop:
                source->Stop();
                break;
            case Do::LoopOn:
                source->SetLoop(true);
                break;
        }
        engine.RunFrames(s.frames, kDt);
        EXPECT_EQ(source->IsPlaying(), s.playing);
        EXPECT_EQ(source->IsPaused(), s.paused);
        // A decoded clip's length is the resampled one: within a few samples of a second.
        EXPECT_NEAR(source->Time(), s.time, kTolerance);
    }
    EXPECT_TRUE(log.Entries().empty());
}

TEST_P(AudioModes, VolumeIsClampedToZeroToOne) {
    AudioSource* source = AddSource(AudioClip::Decode(MakeWav({}), "clip"));
    EXPECT_EQ(source->Volume(), 1.0f);
    struct Case {
        float set;
        float read;
    };
    const Case cases[] = {{0.25f, 0.25f}, {-1, 0}, {1.5f, 1}, {0, 0}, {1, 1}};
    source->Play();
    for (const Case& c : cases) {
        source->SetVolume(c.set);
        EXPECT_EQ(source->Volume(), c.read) << c.set;
    }
    EXPECT_TRUE(log.Entries().empty());
    source->SetVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(source->Volume(), 0.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "AudioSource: volume is not a number; 0 is used"));
    EXPECT_TRUE(source->IsPlaying());  // volume never changes the playback state
}

TEST_P(AudioModes, PauseAllHoldsOnlyPlayingSourcesAndResumesThem) {
    auto clip = AudioClip::Decode(MakeWav({}), "clip");
    AudioSource* music = AddSource(clip, /*loop=*/true);
    AudioSource* pausedByHand = AddSource(clip);
    AudioSource* stopped = AddSource(clip);
    AudioSource* startedMeanwhile = AddSource(clip);
    AudioSource* pausedMeanwhile = AddSource(clip, /*loop=*/true);
    music->Play();
    pausedByHand->Play();
    pausedMeanwhile->Play();
    engine.RunFrames(2, kDt);
    pausedByHand->Pause();

    Audio::PauseAll();
    EXPECT_TRUE(Audio::AllPaused());
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_TRUE(music->IsPaused());
    EXPECT_FALSE(stopped->IsPaused());
    engine.RunFrames(4, kDt);  // minimised: no source moves on
    EXPECT_EQ(music->Time(), 0.25);
    startedMeanwhile->Play();  // a load that completes now must not be heard yet
    EXPECT_FALSE(startedMeanwhile->IsPlaying());
    pausedMeanwhile->Pause();  // paused by the game while held: stays paused afterwards
    Audio::PauseAll();         // a second PauseAll changes nothing
    EXPECT_TRUE(music->IsPaused());

    Audio::ResumeAll();
    EXPECT_FALSE(Audio::AllPaused());
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(startedMeanwhile->IsPlaying());
    EXPECT_TRUE(pausedByHand->IsPaused());
    EXPECT_TRUE(pausedMeanwhile->IsPaused());
    EXPECT_FALSE(stopped->IsPlaying());
    EXPECT_FALSE(stopped->IsPaused());
    engine.RunFrames(2, kDt);
    EXPECT_EQ(music->Time(), 0.5);
    EXPECT_EQ(startedMeanwhile->Time(), 0.25);
    EXPECT_EQ(pausedByHand->Time(), 0.25);
}

TEST_P(AudioModes, OnlyLiveSourcesPlay) {
    auto clip = AudioClip::Decode(MakeWav({}), "sfx/step");
    AudioSource* source = AddSource(clip, /*loop=*/true);
    source->Play();
    engine.RunFrame(kDt);

    source->GetNode().SetActive(false);  // not live any more: it stops
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "AudioSource: Play of 'sfx/step' ignored: the source is not live "
                             "(disabled, or its node is inactive or outside the scene)"));
    source->GetNode().SetActive(true);
    EXPECT_FALSE(source->IsPlaying());  // coming back does not resume it
    EXPECT_EQ(source->Time(), 0);

    source->SetEnabled(false);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    source->SetEnabled(true);

    // A new clip stops the source; no clip plays nothing.
    source->Play();
    source->SetClip(AudioClip::Decode(MakeWav({}), "other"));
    EXPECT_FALSE(source->IsPlaying());
    source->SetClip(nullptr);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());

    // Destroyed while playing: nothing is left behind.
    source->SetClip(clip);
    source->Play();
    source->GetNode().Destroy();
    engine.RunFrame(kDt);
    EXPECT_EQ(Audio::Channels().sounding, 0);
}

TEST_P(AudioModes, PlayOnCreationPlaysWhenTheCopyGoesLive) {
    auto clip = AudioClip::Decode(MakeWav({}), "clip");
    std::unique_ptr<Node> tmpl = Node::CreateDetached("template");
    auto* settings = tmpl->AddComponent<AudioSource>();
    settings->SetClip(clip);
    settings->SetLoop(true);
    settings->SetVolume(0.5f);
    settings->SetPlayOnCreation(true);
    settings->Play();  // a template never plays
    EXPECT_FALSE(settings->IsPlaying());
    log.Clear();

    Node* copy = tmpl->Clone();
    auto* source = copy->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Clip(), clip);
    EXPECT_TRUE(source->Loop());
    EXPECT_EQ(source->Volume(), 0.5f);
    EXPECT_TRUE(source->IsPlaying());

    engine.RunFrames(4, kDt);
    copy->SetActive(false);
    copy->SetActive(true);  // plays again, from the start, each time it goes live
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0);

    // A copy of a playing source carries its settings, not its playback.
    source->SetPlayOnCreation(false);
    engine.RunFrame(kDt);
    Node* second = copy->Clone();
    auto* secondSource = second->GetComponent<AudioSource>();
    EXPECT_FALSE(secondSource->IsPlaying());
    EXPECT_TRUE(secondSource->Loop());
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AudioTest, ChannelsFollowTheSources) {
    Audio::Open();
    auto clip = AudioClip::Decode(MakeWav({}), "clip");
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 12; ++i) {  // more than the mixer's first eight channels
        sources.push_back(AddSource(clip, /*loop=*/true));
        sources.back()->Play();
    }
    EXPECT_GE(Audio::Channels().allocated, 12);
    EXPECT_EQ(Audio::Channels().sounding, 12);

    sources[0]->Pause();
    sources[1]->Stop();
    sources[2]->Play();  // starts over on a channel, not on a second one
    EXPECT_EQ(Audio::Channels().sounding, 11);
    EXPECT_EQ(Audio::Channels().paused, 1);

    Audio::PauseAll();
    EXPECT_EQ(Audio::Channels().paused, 11);
    Audio::ResumeAll();
    EXPECT_EQ(Audio::Channels().paused, 1);

    sources[3]->GetNode().SetActive(false);
    sources[4]->GetNode().Destroy();
    engine.RunFrame(kDt);
    EXPECT_EQ(Audio::Channels().sounding, 9);

    // A stopped source's channel goes to the next one that starts.
    AddSource(clip, true)->Play();
    EXPECT_EQ(Audio::Channels().sounding, 10);
    EXPECT_EQ(Audio::Channels().allocated, 16);

    Audio::Close();
    EXPECT_EQ(Audio::Channels().allocated, 0);
    EXPECT_TRUE(sources[5]->IsPlaying());  // the state carries on without a mixer
}

TEST_F(AudioTest, OpenSaysOnceHowSoundPlays) {
    struct Case {
        const char* name;
        AudioOptions options;
        LogLevel level;
        std::string message;
    };
    const Case cases[] = {
        {"SDL_AUDIODRIVER=dummy", {}, LogLevel::Info, "Audio: silent mixer on the dummy driver"},
        {"headless",
         {.silent = true},
         LogLevel::Info,
         "Audio: silent run: the silent mixer on the dummy driver"},
        {"no device",
         {.driver = "nosuchdriver"},
         LogLevel::Warning,
         "Audio: no audio device opened (Audio target 'nosuchdriver' not available); the game "
         "goes on with the silent mixer on the dummy driver"},
        {"no device, no silent driver",
         {.driver = "nosuchdriver", .silentDriver = "none"},
         LogLevel::Warning,
         "Audio: no audio device opened (Audio target 'nosuchdriver' not available); the game "
         "goes on with the silent mixer, clips checked but not decoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        Audio::Open(c.options);
        EXPECT_EQ(Audio::Mode(), AudioMode::Silent);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].level, c.level);
        EXPECT_EQ(log.Entries()[0].message, c.message);

        // Playing in silence says nothing more.
        AudioSource* source = AddSource(AudioClip::Decode(MakeWav({}), "clip"));
        source->Play();
        engine.RunFrames(2, kDt);
        EXPECT_TRUE(source->IsPlaying());
        source->GetNode().Destroy();
        engine.RunFrame(kDt);
        EXPECT_EQ(log.Entries().size(), 1u);
        Audio::Close();
        EXPECT_EQ(Audio::Mode(), AudioMode::Closed);
    }

    Audio::Open();
    log.Clear();
    Audio::Open({.silent = true});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Audio: Open while the audio is open is ignored"));
}

// A closed silent mixer is kept underneath and taken up again by the next silent Open: that
// Open starts a fresh session, with every channel free and at full volume.
TEST_F(AudioTest, ASilentMixerOpenedAgainStartsAfresh) {
    Audio::Open({.silent = true});
    auto before = AudioClip::Decode(MakeWav({}), "before");
    AudioSource* quiet = AddSource(before, /*loop=*/true);
    quiet->SetVolume(0.25f);
    quiet->Play();
    Audio::Close();
    EXPECT_EQ(Audio::Channels().allocated, 0);

    log.Clear();
    Audio::Open({.silent = true});
    EXPECT_TRUE(
        log.Contains(LogLevel::Info, "Audio: silent run: the silent mixer on the dummy driver"));
    EXPECT_EQ(Audio::Channels().allocated, 8);
    EXPECT_EQ(Audio::Channels().sounding, 0);
    quiet->Play();  // a clip of the closed session plays silent
    EXPECT_EQ(Audio::Channels().sounding, 0);
    AudioSource* source = AddSource(AudioClip::Decode(MakeWav({}), "after"), /*loop=*/true);
    source->Play();
    EXPECT_EQ(Audio::Channels().sounding, 1);
    EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME);

    // An Open that asks for a device closes the kept mixer and tries one.
    Audio::Close();
    log.Clear();
    Audio::Open({.driver = "nosuchdriver"});
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "Audio: no audio device opened (Audio target 'nosuchdriver' not "
                             "available); the game goes on with the silent mixer on the dummy "
                             "driver"));
}

// Where SDL's driver starts but no device opens, the game goes on without a mixer (moving to
// the dummy driver would wait on the failed driver's threads); the next Open starts afresh.
TEST_F(AudioTest, ADriverWithoutADeviceLeavesClipsCheckedUntilTheNextOpen) {
    log.Clear();
    Audio::Open({.driver = "alsa"});
    if (Audio::Mode() == AudioMode::Device) {
        GTEST_SKIP() << "this machine has a sound card";
    }
    if (log.Contains(LogLevel::Warning, "Audio target 'alsa' not available")) {
        GTEST_SKIP() << "SDL has no ALSA driver here";
    }
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].message.find("the game goes on with the silent mixer, clips "
                                            "checked but not decoded"),
              std::string::npos)
        << log.Entries()[0].message;
    EXPECT_FALSE(AudioClip::Decode(MakeWav({}), "checked")->HasSamples());
    Audio::Close();

    log.Clear();
    Audio::Open({.silent = true});
    EXPECT_TRUE(
        log.Contains(LogLevel::Info, "Audio: silent run: the silent mixer on the dummy driver"));
    AudioSource* source = AddSource(AudioClip::Decode(MakeWav({}), "decoded"), /*loop=*/true);
    source->Play();
    EXPECT_EQ(Audio::Channels().sounding, 1);
}

TEST_F(AudioTest, ClipsAndSourcesOutliveAClose) {
    Audio::Open();
    auto clip = AudioClip::Decode(MakeWav({}), "clip");
    ASSERT_TRUE(clip->HasSamples());
    AudioSource* source = AddSource(clip, /*loop=*/true);
    source->Play();
    Audio::Close();
    Audio::Open();

    // The old clip belongs to the closed mixer: it plays silent, its state goes on as ever.
    AudioSource* other = AddSource(clip);
    other->Play();
    EXPECT_EQ(Audio::Channels().sounding, 0);
    engine.RunFrame(kDt);
    EXPECT_TRUE(other->IsPlaying());
    EXPECT_EQ(source->Time(), kDt);

    // A clip decoded again sounds, on a channel that the first session's source cannot touch.
    other->SetClip(AudioClip::Decode(MakeWav({}), "clip"));
    other->Play();
    EXPECT_EQ(Audio::Channels().sounding, 1);
    source->Pause();
    source->Stop();
    EXPECT_EQ(Audio::Channels().sounding, 1);
    EXPECT_EQ(Audio::Channels().paused, 0);
}

}  // namespace
}  // namespace engine
