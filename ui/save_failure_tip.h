// SaveFailureTip: tells the player, once a session, that progress may not be kept: the store's
// save-failure listener (engine/store.h) while it lives. A save that fails (a full disk, a store
// locked by another program) or a store that cannot keep anything (a read-only data folder)
// shows the floating tip kText, as every tip of the game shows (2 s, older tips rise 250 units),
// as soon as the tips can show: a failure before the tip template has arrived is shown when it
// arrives, checked on the frame clock. Later failures of the session are logged by the store
// only.
//
// Limits: one at a time (the listener is process-wide); main thread only. Install needs a
// current engine, which must outlive the installed tip.
#pragma once

#include <string_view>

class SaveFailureTip {
public:
    static constexpr std::string_view kText = "存档失败，进度可能无法保存";

    SaveFailureTip() = default;
    ~SaveFailureTip();
    SaveFailureTip(const SaveFailureTip&) = delete;
    SaveFailureTip& operator=(const SaveFailureTip&) = delete;

    // Becomes the store's listener; a current store that cannot save is heard at once.
    void Install();
    // Whether the tip has been shown this session.
    bool Told() const { return _told; }

private:
    void Heard();
    void TryShow();

    bool _installed = false;
    bool _pending = false;
    bool _told = false;
};
