// SetMgr: the player's three switches, background music, sound effects and vibration. Each is
// a boolean of the save store, on unless the player turned it off, read from the store on every
// call (nothing is cached). Flipping music or sound sets the audio channels' volume at once;
// vibration is asked each time the game wants to vibrate. This is the switches' one owner: the
// audio manager is told of them (at Init and at every flip), never reads them itself.
//
// Limits: main thread only.
#pragma once

#include <string>

class SetMgr {
public:
    // Tells the audio manager what the stored switches let be heard.
    void Init();

    bool GetMusicState() const;
    bool GetSoundState() const;
    bool GetShakeState() const;

    // Each flips its switch and stores it; music and sound then set the volume of their
    // channels to 1 (on) or 0 (off).
    void SetMusicState();
    void SetSoundState();
    void SetShakeState();

    // The music channel at `value` while music is on, silent while it is off; the switch is
    // unchanged.
    void SetBGMusic(float value);

    // One vibration of the device, when vibration is on.
    void Shake();

    // The store keys of the switches.
    const std::string _musicStr = "Music";
    const std::string _soundStr = "Sound";
    const std::string _shakeStr = "Shake";

private:
    void TellAudio() const;
};
