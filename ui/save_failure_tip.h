// SaveFailureTip: tells the player, once a session each, what the save store could not do: the
// store's save-failure listener (engine/store.h) while it lives. A save that fails (a full disk,
// a store locked by another program) or a store that cannot keep anything (a read-only data
// folder) shows the floating tip kNotSavedText; a damaged save moved aside for a new one shows
// kStartedAfreshText. Tips show as every tip of the game does (2 s, older tips rise 250 units),
// as soon as they can: one heard before the tip template has arrived is shown when it arrives,
// looked for on the frame clock. Later failures of the session are logged by the store only.
//
// Limits: one at a time (the listener is process-wide); main thread only. Install needs a
// current engine, which must outlive the installed tip.
#pragma once

#include <string_view>

#include "engine/store.h"

class SaveFailureTip {
public:
    static constexpr std::string_view kNotSavedText = "存档失败，进度可能无法保存";
    static constexpr std::string_view kStartedAfreshText = "存档已损坏，旧存档已另存，游戏重新开始";

    SaveFailureTip() = default;
    ~SaveFailureTip();
    SaveFailureTip(const SaveFailureTip&) = delete;
    SaveFailureTip& operator=(const SaveFailureTip&) = delete;

    // Becomes the store's listener; what the current store found when it opened is heard at
    // once.
    void Install();

private:
    // One text of the session: whether it waits to be shown, whether it has been.
    struct Told {
        std::string_view text;
        bool pending = false;
        bool shown = false;
    };
    void Heard(engine::Store::Trouble trouble);
    void TryShow();

    bool _installed = false;
    bool _retryDue = false;
    Told _notSaved{kNotSavedText};
    Told _startedAfresh{kStartedAfreshText};
};
