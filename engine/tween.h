// Tweens and sequences: timed changes of one property of one object, arranged on timelines.
//
// A Tween animates a property (up to three floats) of a target from the value the property
// has when the tween first advances to an end value, over a duration, with an ease (OutQuad
// unless set). A Sequence is a timeline of (start time, tween or callback) entries:
//   Append     at the end of the timeline so far
//   Join       at the start time of the entry added just before
//   Insert     at a given time
//   AppendInterval / AppendCallback / InsertCallback
// with an ease over the whole timeline (Linear unless set), a completion and a kill callback.
//
// Timing: a sequence made during frame F first advances in frame F + 1 by that frame's time;
// a long frame may pass several entries, which are all applied in timeline order. The time
// by which a frame overshoots the end of a sequence carries into any sequence started from
// its completion callback, so a sequence that restarts itself loops without drift.
// Zero durations are reached at once.
//
// Time: a sequence advances by game time, so it holds while the clock's time scale is 0 (a
// paused run); one marked unscaled (SetUnscaled) advances by the frames' own time, for what must
// move while the game stands, such as a pause overlay.
//
// Lifetime: the tween manager owns sequences; callers keep a Ref<Sequence>, which reads null
// once the sequence has ended and its tween stage has passed. Kill() ends a sequence without
// completing it (the kill callback runs, the completion callback does not). A sequence whose
// tween target is destroyed ends silently: no callback runs.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/ease.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Node;

struct Tween {
    ObjectId target;
    std::function<Vec3()> get;
    std::function<void(Vec3)> set;
    Vec3 to;
    float duration = 0;
    Ease ease = Ease::OutQuad;

    Tween&& SetEase(Ease e) && {
        ease = e;
        return std::move(*this);
    }
};

class Sequence final : public Object {
public:
    Sequence& Append(Tween tween);
    Sequence& Join(Tween tween);
    Sequence& Insert(float at, Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float at, std::function<void()> fn);
    Sequence& SetEase(Ease ease);
    Sequence& OnComplete(std::function<void()> fn);
    Sequence& OnKill(std::function<void()> fn);
    // Ends the sequence silently when this object is destroyed.
    Sequence& SetLink(const Object& object);
    // Advances by the frames' own time, whatever the clock's time scale.
    Sequence& SetUnscaled(bool unscaled = true);
    bool Unscaled() const { return unscaled_; }

    // Ends the sequence. With complete = true every entry is first brought to its end and
    // the completion callback runs.
    void Kill(bool complete = false);
    // Still running: neither completed, killed nor ended by a lost target.
    bool IsActive() const { return state_ == State::Running; }
    float Duration() const { return duration_; }
    float Elapsed() const { return static_cast<float>(elapsed_); }

private:
    friend class TweenManager;
    enum class State { Running, Ended };
    struct Entry {
        float start = 0;
        float duration = 0;
        bool isTween = false;
        Tween tween;
        std::function<void()> callback;
        Vec3 from;
        bool begun = false;
        bool done = false;
    };

    Sequence() = default;
    Sequence& Add(float start, Entry entry);
    // Advances by dt; returns the time past the end when this advance completed it, else -1.
    double Advance(double dt);
    // Applies the timeline at time t; false when a target was lost (the sequence then ended).
    bool ApplyAt(float t);
    void EndSilently() { state_ = State::Ended; }

    std::vector<Entry> entries_;
    bool sorted_ = false;
    float duration_ = 0;
    float lastStart_ = 0;
    double elapsed_ = 0;
    Ease ease_ = Ease::Linear;
    std::function<void()> onComplete_;
    std::function<void()> onKill_;
    ObjectId link_;
    bool unscaled_ = false;
    State state_ = State::Running;
    int madeInFrame_ = 0;
    double headStart_ = 0;  // carried over from the sequence whose completion started this one
};

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    Sequence& NewSequence();
    std::size_t RunningCount() const;

    // The frame's tween stage: sequences advance by `dt` of game time, unscaled ones by
    // `unscaledDt`, the frame's own time.
    void Update(float dt, float unscaledDt);
    void Update(float dt) { Update(dt, dt); }
    void Clear();

private:
    std::vector<std::unique_ptr<Sequence>> sequences_;
    int updates_ = 0;        // tween stages run so far
    bool inUpdate_ = false;  // a tween stage is running (callbacks may make sequences)
    double carry_ = -1;      // >= 0 while a completion callback runs: the time it overshot
};

namespace tween {
// A new empty sequence on the current engine.
Sequence& NewSequence();
// A sequence of one tween.
Sequence& Play(Tween tween);

// Properties of nodes.
Tween LocalMove(Node& node, Vec3 to, float duration);
Tween LocalMoveX(Node& node, float to, float duration);
Tween LocalMoveY(Node& node, float to, float duration);
Tween Move(Node& node, Vec3 to, float duration);
Tween MoveX(Node& node, float to, float duration);
Tween MoveY(Node& node, float to, float duration);
Tween Scale(Node& node, Vec3 to, float duration);
Tween LocalRotateZ(Node& node, float degrees, float duration);

// Any property: the hook other modules (UI layout, opacity) build their tweens on.
Tween Custom(const Object& target, std::function<Vec3()> get, std::function<void(Vec3)> set,
             Vec3 to, float duration);
Tween CustomFloat(const Object& target, std::function<float()> get, std::function<void(float)> set,
                  float to, float duration);
}  // namespace tween

}  // namespace engine
