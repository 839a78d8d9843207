// PassMgr: the pass (level gate) companion of the run. Made and initialised by the game
// controller like every manager; this game has no passes, so its operations change nothing.
#pragma once

class PassMgr {
public:
    void Init();
    void ShowPassView(bool value);
    void Death();
};
