// NoviceGuideMgr: the first-run tutorial's state. It keeps, in the save store, whether the
// guide is still pending ("NoviceGuidKey", true while pending, absent reads as true, set false
// once for good when the guide ends), has the guide shown when the in-run screen first loads,
// and relays the in-run screen's step presses to the guide view's two reactions: the first
// one-step press moves the hand to the two-step button, the first two-step press ends the guide.
//
// A plain object made once by the game controller (its NoviceGuideMgr member). The guide view
// loads asynchronously: presses that come before it has registered its reactions find none, so
// Start does nothing and Next still ends the guide (the view then closes itself once loaded).
//
// Limits: main thread only.
#pragma once

#include <functional>
#include <string_view>

class NoviceGuideMgr {
public:
    static constexpr std::string_view NoviceGuidKey = "NoviceGuidKey";

    void Init() {}

    // The stored flag; true when absent.
    bool IsNoviceGuided() const;
    // Stores the flag false: the guide has ended.
    void SaveNoviceGuidedInfo();
    // Keeps the guide view's reactions while the guide is pending; otherwise ignores them.
    void SetNoviceGuidedCall(std::function<void()> startCall, std::function<void()> nextCall);

    // The in-run screen has loaded: shows the guide view if the guide is pending.
    void StartShow();
    // A one-step press: the view's first reaction, if pending and registered.
    void Start();
    // A two-step press: the view's second reaction (if registered), then the guide ends.
    void Next();

    bool HasCalls() const { return _startCall || _nextCall; }

private:
    std::function<void()> _startCall;
    std::function<void()> _nextCall;
};
