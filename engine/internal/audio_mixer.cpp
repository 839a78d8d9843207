#include "engine/internal/audio_mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/assert.h"

namespace engine {

AudioClip::Samples::~Samples() {
    // Safe after the mixer closed too: SDL_mixer then only frees the memory.
    Mix_FreeChunk(chunk);
}

namespace audio_internal {
namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;  // about 23 ms at 44.1 kHz: short enough for taps
constexpr int kFirstChannels = 8;

struct MixerState {
    AudioMode mode = AudioMode::Closed;
    bool mixer = false;
    std::uint32_t session = 0;
    std::uint32_t sessionsOpened = 0;
    int frequency = 0;
    int channels = 0;
    int bytesPerSample = 0;
    int allocated = 0;
    std::vector<int> freeChannels;  // a stack: the last freed is reused first
    // The silent driver a mixer was opened on (empty for a device).
    std::string silentDriver;
    // A closed silent mixer stays open underneath, halted, on `silentDriver`: closing SDL's
    // audio waits for its thread to drain two buffers of silence (about 70 ms), which nobody
    // would hear. The next silent Open on that driver takes it up again; any other Open closes
    // it first. At exit the process ends it.
    bool parked = false;
    // SDL's audio is left started on a driver whose device did not open. Stopping it waits on
    // the driver's own threads (ALSA's device watcher sleeps 100 ms at a time), so the game
    // goes on without a mixer instead of switching to the silent driver, and the next Open
    // stops it first. At exit the process ends it.
    bool heldWithoutDevice = false;
};

MixerState& State() {
    static MixerState state;
    return state;
}

// These SDL drivers open without a sound device, so success on one of them must be reported as
// Silent and not as Device.
bool IsSilentDriver(std::string_view driver) {
    return driver == "dummy" || driver == "disk";
}

extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Where no sound card answers, ALSA prints lines of its own to stderr (eight of them before the
// game's one warning, which already carries SDL's reason). An empty error handler keeps the log
// to the game's line. SDL loads ALSA at run time; it is reached the same way, and kept loaded
// for the handler's sake. Without ALSA there is nothing to quiet.
void QuietAlsa() {
    static bool quieted = false;
    if (quieted) {
        return;
    }
    quieted = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) {
        return;
    }
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(&IgnoreAlsaError);
    }
}

// Opens SDL audio on `driver` (empty: SDL's choice) and the mixer on it; on failure sets
// `error` and leaves nothing open, except SDL's audio when `holdOnFailure` and only the device
// failed (then `held` is set).
bool TryOpen(const std::string& driver, std::string& error, bool holdOnFailure = false,
             bool* held = nullptr) {
    QuietAlsa();
    if (!driver.empty()) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    }
    bool opened = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
    } else if (Mix_OpenAudioDevice(
                   kFrequency, AUDIO_S16SYS, kOutputChannels, kBufferFrames, nullptr,
                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        error = Mix_GetError();
        if (holdOnFailure) {
            *held = true;
        } else {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    } else {
        opened = true;
    }
    if (!driver.empty()) {
        // Back to what the environment says, for whoever initialises audio next.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    return opened;
}

// Call only after TryOpen succeeded: the query and the channel allocation need an open device.
void StartSession() {
    MixerState& s = State();
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    s.mixer = true;
    s.session = ++s.sessionsOpened;
    s.frequency = frequency;
    s.channels = channels;
    s.bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
    s.allocated = Mix_AllocateChannels(kFirstChannels);
    s.freeChannels.clear();
    // Pushed from high to low so that the lowest number is on top: with 8 channels, channel 0 is
    // handed out first.
    for (int c = s.allocated - 1; c >= 0; --c) {
        s.freeChannels.push_back(c);
    }
}

// The shared guard of the channel calls. It checks that the number exists, not who owns it, so
// callers that could hold an old channel compare sessions as well.
bool ChannelOk(int channel) {
    const MixerState& s = State();
    return s.mixer && channel >= 0 && channel < s.allocated;
}

// Really closes SDL's audio and the mixer on it.
void CloseAudio() {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

OpenResult OpenMixer(const AudioOptions& options) {
    MixerState& s = State();
    BH_ASSERT(s.mode == AudioMode::Closed, "the mixer is opened once until it is closed");
    OpenResult result;
    if (s.parked) {
        s.parked = false;
        if (options.silent && options.silentDriver == s.silentDriver) {
            // Taken up again as it was left: every channel halted and at full volume.
            Mix_Volume(-1, MIX_MAX_VOLUME);
            StartSession();
            s.mode = AudioMode::Silent;
            result.mode = s.mode;
            result.mixer = true;
            result.message =
                Format("Audio: silent run: the silent mixer on the {0} driver", s.silentDriver);
            return result;
        }
        CloseAudio();
        s.silentDriver.clear();
    }
    if (s.heldWithoutDevice) {
        s.heldWithoutDevice = false;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::string deviceError;
    bool held = false;
    if (!options.silent && TryOpen(options.driver, deviceError, true, &held)) {
        // Ogg support loads on demand; WAV needs nothing.
        Mix_Init(MIX_INIT_OGG);
        StartSession();
        const char* driver = SDL_GetCurrentAudioDriver();
        const std::string name = driver ? driver : "unknown";
        if (IsSilentDriver(name)) {
            s.mode = AudioMode::Silent;
            s.silentDriver = name;
            result.message = Format("Audio: silent mixer on the {0} driver", name);
        } else {
            s.mode = AudioMode::Device;
            result.message = Format("Audio: playing on the {0} driver ({1} Hz, {2} channels)", name,
                                    s.frequency, s.channels);
        }
        result.mode = s.mode;
        result.mixer = true;
        return result;
    }

    std::string silentError;
    s.heldWithoutDevice = held;
    const bool mixer =
        !held && !options.silentDriver.empty() && TryOpen(options.silentDriver, silentError);
    if (mixer) {
        Mix_Init(MIX_INIT_OGG);
        StartSession();
        s.silentDriver = options.silentDriver;
    } else {
        s.session = ++s.sessionsOpened;  // clips decoded now still belong to this session
    }
    s.mode = AudioMode::Silent;
    result.mode = s.mode;
    result.mixer = mixer;
    const std::string how = mixer
                                ? Format("the silent mixer on the {0} driver", options.silentDriver)
                                : "the silent mixer, clips checked but not decoded";
    if (options.silent) {
        result.message = Format("Audio: silent run: {0}", how);
    } else {
        result.level = LogLevel::Warning;
        result.message = Format("Audio: no audio device opened ({0}); the game goes on with {1}",
                                deviceError, how);
    }
    return result;
}

void CloseMixer() {
    MixerState& s = State();
    if (s.mixer && s.mode == AudioMode::Silent && !s.silentDriver.empty()) {
        Mix_HaltChannel(-1);
        s.parked = true;
    } else if (s.mixer) {
        CloseAudio();
        s.silentDriver.clear();
    }
    s.mode = AudioMode::Closed;
    s.mixer = false;
    s.session = 0;
    s.allocated = 0;
    s.freeChannels.clear();
}

AudioMode Mode() {
    return State().mode;
}
bool MixerOpen() {
    return State().mixer;
}
std::uint32_t Session() {
    return State().session;
}

// Decodes straight into the output format of the open mixer, so the result suits this session
// only. On failure seconds may already have been set to 0.
std::unique_ptr<AudioClip::Samples> DecodeSamples(std::span<const std::uint8_t> bytes,
                                                  double& seconds, std::string& error) {
    const MixerState& s = State();
    BH_ASSERT(s.mixer, "samples are decoded only while a mixer is open");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_mixer close the stream itself, also when loading fails.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        error = Mix_GetError();
        return nullptr;
    }
    auto samples = std::make_unique<AudioClip::Samples>();
    // Ownership passes to samples here, so the early return below frees the chunk through the
    // destructor.
    samples->chunk = chunk;
    samples->session = s.session;
    // The chunk is already converted, so its length is counted in mixer frames, not the file's: 2
    // channels of 2 bytes make 4 bytes a frame, and 176400 bytes at 44100 Hz last 1 second.
    const int frameBytes = s.channels * s.bytesPerSample;
    seconds = frameBytes > 0 && s.frequency > 0
                  ? static_cast<double>(chunk->alen / static_cast<Uint32>(frameBytes)) / s.frequency
                  : 0;
    if (seconds <= 0) {
        error = "no samples after decoding";
        return nullptr;
    }
    return samples;
}

// The caller owns the channel until it passes it to ReleaseChannel with the session it was
// acquired in.
int AcquireChannel() {
    MixerState& s = State();
    if (!s.mixer) {
        return -1;
    }
    if (s.freeChannels.empty()) {
        const int before = s.allocated;
        // Doubling keeps growth rare: 8 channels become 16, and 15 down to 8 are pushed so that 8
        // is handed out next. If SDL_mixer gives no more, the stack stays empty and the caller
        // gets -1.
        s.allocated = Mix_AllocateChannels(std::max(kFirstChannels, before * 2));
        for (int c = s.allocated - 1; c >= before; --c) {
            s.freeChannels.push_back(c);
        }
        if (s.freeChannels.empty()) {
            return -1;
        }
    }
    const int channel = s.freeChannels.back();
    s.freeChannels.pop_back();
    return channel;
}

void ReleaseChannel(int channel, std::uint32_t session) {
    MixerState& s = State();
    // The same number can belong to a new owner after a reopening, so without the session test a
    // late release would silence someone else's sound.
    if (!ChannelOk(channel) || session != s.session) {
        return;
    }
    Mix_HaltChannel(channel);
    // A duplicate on the stack would hand one channel to two sources.
    BH_ASSERT(
        std::find(s.freeChannels.begin(), s.freeChannels.end(), channel) == s.freeChannels.end(),
        "a mixer channel is released once");
    s.freeChannels.push_back(channel);
}

void PlayChannel(int channel, const AudioClip::Samples& samples, bool loop, float volume) {
    if (!ChannelOk(channel) || samples.session != State().session) {
        return;
    }
    // Set before playing, because a channel keeps its volume from the previous owner and the sound
    // could start at the wrong loudness.
    SetChannelVolume(channel, volume);
    // The last argument counts repeats after the first pass: -1 repeats until halted, 0 plays
    // once.
    Mix_PlayChannel(channel, samples.chunk, loop ? -1 : 0);
}

void PauseChannel(int channel) {
    if (ChannelOk(channel)) {
        Mix_Pause(channel);
    }
}

void ResumeChannel(int channel) {
    if (ChannelOk(channel)) {
        Mix_Resume(channel);
    }
}

void SetChannelVolume(int channel, float volume) {
    if (ChannelOk(channel)) {
        // Scales 0..1 to the 0..128 range of SDL_mixer, rounding to nearest: 0.5 becomes 64.
        Mix_Volume(channel, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
    }
}

AudioChannels Channels() {
    const MixerState& s = State();
    if (!s.mixer) {
        return {};
    }
    // With -1 both calls count over all channels. A paused channel still counts as playing, so the
    // two numbers overlap.
    return {s.allocated, Mix_Playing(-1), Mix_Paused(-1)};
}

// Created on first use and shared by reference, so callers edit the one list. CloseMixer does not
// clear it.
std::vector<Ref<AudioSource>>& LiveSources() {
    static std::vector<Ref<AudioSource>> sources;
    return sources;
}

// Held outside MixerState, so closing and reopening the mixer leaves it unchanged.
bool& AllPausedFlag() {
    static bool paused = false;
    return paused;
}

}  // namespace audio_internal
}  // namespace engine
