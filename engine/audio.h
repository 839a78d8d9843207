// Audio: the mixer, sound clips and the audio source component that plays them.
//
// Audio::Open tries a real device through SDL2_mixer. Where none opens (a server, Xvfb), or
// when a headless run asks for silence, the game goes on with the silent mixer, and the log
// says so in one line. Sound never decides whether the game runs: every source keeps the same
// state in every mode (playing, paused, stopped, its position), driven by the frame clock's
// unscaled time (sound goes on while a paused run holds game time), so tests and headless runs
// see what a player's device would. The silent mixer still decodes
// clips on SDL's dummy driver; if even that does not open, clips are only checked (their
// headers read) and everything else behaves the same. Where SDL's audio driver starts but its
// device does not open (a machine without a sound card), clips are only checked too: moving to
// the dummy driver would first wait on the failed driver's threads (some 100 ms).
//
// A source plays one clip at a time on a mixer channel of its own, taken when it starts and
// given back when it stops. Only a live source plays: Play on a source that is not live is
// ignored (logged), and a source that stops being live (disabled, node deactivated, destroyed)
// stops. Audio::PauseAll / ResumeAll hold every playing source while the window is minimised.
//
// Limits: main thread only; WAV and Ogg Vorbis clips; a clip is decoded whole into memory. A
// source's loop flag is read when it starts playing. Clips decoded before Audio::Close play
// silent after a later Open (decode them again), and a source playing across Close and Open
// stays silent until it is played again; their states carry on either way.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/component.h"

namespace engine {

enum class AudioMode {
    Closed,  // Open not called yet, or Close called
    Device,  // a real device plays the sound
    Silent,  // nothing is heard; states go on as with a device
};

struct AudioOptions {
    // Headless runs: no device is tried, the silent mixer opens at once.
    bool silent = false;
    // Driver to try for the device; empty: SDL's own choice (which SDL_AUDIODRIVER can set).
    std::string driver{};
    // Driver of the silent mixer. When it does not open either, clips are checked but not
    // decoded.
    std::string silentDriver = "dummy";
};

// Mixer channels, for diagnostics: how many exist, how many are sounding (paused included)
// and how many of those are paused. All zero while no mixer is open.
struct AudioChannels {
    int allocated = 0;
    int sounding = 0;
    int paused = 0;
};

class Audio {
public:
    // Opens the mixer (logging one line that says how); Open while open is ignored (logged).
    static void Open(const AudioOptions& options = {});
    // Stops every channel and frees the mixer. Clips and sources may outlive it. A silent
    // mixer is only halted underneath (closing SDL's audio would wait for its thread to play
    // out silence) and is taken up again by the next silent Open on its driver; any other
    // Open closes it for real first, and at exit the process ends it.
    static void Close();
    static AudioMode Mode();

    // The window was minimised: every playing source pauses, and one started meanwhile waits.
    static void PauseAll();
    // The window is back: the sources PauseAll held (and those started meanwhile) play on;
    // sources paused on their own stay paused.
    static void ResumeAll();
    // The hold belongs to the window, not to the mixer: it outlasts Close and Open.
    static bool AllPaused();

    static AudioChannels Channels();
};

// A sound decoded into memory (or, without a mixer, checked), with its length.
class AudioClip {
public:
    // From WAV or Ogg Vorbis bytes, for instance read from the game's package; `name` appears
    // in log messages. Bytes that do not decode log an error and give null.
    static std::shared_ptr<AudioClip> Decode(std::span<const std::uint8_t> bytes,
                                             std::string_view name);
    // From a file; a missing file logs an error and gives null.
    static std::shared_ptr<AudioClip> Load(const std::string& path);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return name_; }
    // Length in seconds; always above 0.
    double Length() const { return length_; }
    // Whether the mixer holds its samples (false when no mixer was open at decoding).
    bool HasSamples() const { return samples_ != nullptr; }

    struct Samples;  // the mixer's decoded chunk (defined inside the engine)

private:
    friend class AudioSource;
    AudioClip(std::string name, double length, std::unique_ptr<Samples> samples);

    std::string name_;
    double length_ = 0;
    std::unique_ptr<Samples> samples_;
};

// A channel of sound on a node: one clip, loop, volume, play / pause / resume / stop.
class AudioSource : public Cloneable<AudioSource> {
public:
    AudioSource() = default;
    // Copies carry the settings (clip, loop, volume, play-on-creation), never the playback.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    std::string TypeName() const override { return "AudioSource"; }

    const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
    // A different clip stops the source first.
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    float Volume() const { return volume_; }
    // Clamped to 0..1 (not a number: 0, logged); applies at once to a sounding source.
    void SetVolume(float volume);
    // When on, the source plays each time it becomes live. Off by default.
    bool PlayOnCreation() const { return playOnCreation_; }
    void SetPlayOnCreation(bool play) { playOnCreation_ = play; }

    // Plays the clip from its start (again, if it was playing). Without a clip nothing plays.
    void Play();
    void Stop();
    void Pause();
    // Continues a paused source from where it was; otherwise nothing.
    void Resume();

    // Playing and not paused. A one-shot clip stops once its length has passed.
    bool IsPlaying() const;
    bool IsPaused() const;
    // Position in the clip in seconds (0 when stopped; wraps around while looping).
    double Time() const;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    friend class Audio;
    enum class State : std::uint8_t { Stopped, Playing, Paused };

    double Elapsed() const;
    bool Ended() const;
    void StopIfEnded();
    bool HasChannel() const;
    void StartSound();
    void ContinuePlayback();
    void ReleaseChannel();
    // PauseAll and ResumeAll, one source at a time.
    void Hold();
    void Release();

    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1;
    bool playOnCreation_ = false;

    State state_ = State::Stopped;
    bool heldByPauseAll_ = false;  // paused (or started) while every source was held
    bool playingLoop_ = false;     // the loop flag as it was when playback started
    double elapsed_ = 0;           // seconds played before `anchor_`
    double anchor_ = 0;            // unscaled time playback last started or resumed at
    int channel_ = -1;
    std::uint32_t channelSession_ = 0;
};

}  // namespace engine
