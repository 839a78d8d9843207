/*
 * Builds timelines of tweens and callbacks and plays them one tween stage at a time. Calls that
 * add entries funnel into Add, which places the entry and grows the timeline. Update walks the
 * manager's sequences, Advance turns the frame's time into an eased timeline time, and ApplyAt
 * applies the entries up to that time. Ended sequences stay in the manager's list until Update
 * finishes its pass, so callbacks can end or make sequences meanwhile. The builders in the tween
 * namespace package a getter, a setter and a target id for ApplyAt to use.
 */
#include "engine/tween.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"

namespace engine {
namespace {
// Frame times summed in double land a hair off their decimal value; an end within this of
// the clock counts as reached (30 frames of 1/60 s finish a 0.5 s tween, not 31).
constexpr double kTimeTolerance = 1e-7;
}  // namespace

// --- building --------------------------------------------------------------------------

Sequence& Sequence::Add(float start, Entry entry) {
    if (elapsed_ > 0 || state_ != State::Running) {
        log::Warning("a sequence that has started or ended cannot take new entries");
        return *this;
    }
    entry.start = std::max(0.0f, start);
    entry.duration = std::max(0.0f, entry.duration);
    // Join reads this, so it lines up with the latest entry of any kind, including an interval or
    // a callback.
    lastStart_ = entry.start;
    duration_ = std::max(duration_, entry.start + entry.duration);
    entries_.push_back(std::move(entry));
    sorted_ = false;
    return *this;
}

// Starts at the longest end so far, not at the end of the last entry: after a 0.5 s tween joined
// by a 0.8 s one, the next starts at 0.8.
Sequence& Sequence::Append(Tween tween) {
    return Insert(duration_, std::move(tween));
}

Sequence& Sequence::Join(Tween tween) {
    return Insert(lastStart_, std::move(tween));
}

Sequence& Sequence::Insert(float at, Tween tween) {
    Entry entry;
    entry.isTween = true;
    entry.duration = tween.duration;
    entry.tween = std::move(tween);
    return Add(at, std::move(entry));
}

// The entry has neither tween nor callback; it only stretches duration_. ApplyAt marks it done
// once its start is reached.
Sequence& Sequence::AppendInterval(float seconds) {
    Entry entry;
    entry.duration = seconds;
    return Add(duration_, std::move(entry));
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    return InsertCallback(duration_, std::move(fn));
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
    Entry entry;
    entry.callback = std::move(fn);
    return Add(at, std::move(entry));
}

// Bends the time of the whole timeline; each tween's own ease is then applied on top, within its
// share of that time.
Sequence& Sequence::SetEase(Ease ease) {
    ease_ = ease;
    return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
}

Sequence& Sequence::OnKill(std::function<void()> fn) {
    onKill_ = std::move(fn);
    return *this;
}

// Keeps the id, not a pointer, and Advance looks it up each time. Kill does not check it, so its
// callbacks still run after the linked object is gone.
Sequence& Sequence::SetLink(const Object& object) {
    link_ = object.Id();
    return *this;
}

Sequence& Sequence::SetUnscaled(bool unscaled) {
    unscaled_ = unscaled;
    return *this;
}

// --- playing ---------------------------------------------------------------------------

bool Sequence::ApplyAt(float t) {
    if (!sorted_) {
        // Stable, so entries with equal starts run in the order they were added. The early break
        // below relies on this sorting.
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.start < b.start; });
        sorted_ = true;
    }
    for (Entry& e : entries_) {
        if (e.start > t + kTimeTolerance) {
            break;
        }
        // A finished entry is never applied again, even if the timeline's ease moves t backwards.
        if (e.done) {
            continue;
        }
        if (e.isTween) {
            // Must come before get and set: the node builders' closures hold raw node pointers,
            // valid only while the target exists.
            if (!detail::Resolve(e.tween.target)) {
                EndSilently();
                return false;
            }
            if (!e.begun) {
                // Read on first application rather than when built, so a tween continues from
                // where earlier entries left the property.
                e.from = e.tween.get();
                e.begun = true;
            }
            // A tween starting at 1 and lasting 2 is at 0.5 when t is 2. Zero duration skips the
            // division.
            const float local =
                e.duration <= 0 ? 1.0f : std::clamp((t - e.start) / e.duration, 0.0f, 1.0f);
            e.tween.set(Lerp(e.from, e.tween.to, Evaluate(e.tween.ease, local)));
            if (local >= 1.0f || e.start + e.duration <= t + kTimeTolerance) {
                if (local < 1.0f) {
                    // Within the tolerance of its end, local can still be just under 1, so the
                    // exact end value is set before the entry is retired.
                    e.tween.set(e.tween.to);
                }
                e.done = true;
            }
        } else {
            // Marked before the call, so a callback that calls Kill(true) on its own sequence
            // re-enters ApplyAt without running itself again.
            e.done = true;
            if (e.callback) {
                e.callback();
                if (state_ != State::Running) {
                    return true;  // the callback ended this sequence
                }
            }
        }
    }
    return true;
}

double Sequence::Advance(double dt) {
    if (link_ && !detail::Resolve(link_)) {
        EndSilently();
        return -1;
    }
    elapsed_ += dt;
    // Also true for an empty or zero-length timeline, which keeps the division below from having a
    // zero divisor.
    const bool finished = elapsed_ + kTimeTolerance >= duration_;
    const float t = finished
                        ? duration_
                        : duration_ * Evaluate(ease_, static_cast<float>(elapsed_ / duration_));
    if (!ApplyAt(t) || state_ != State::Running) {
        return -1;
    }
    // The tolerance can finish a sequence slightly early; without the max, that tiny negative
    // overshoot would read as not finished.
    return finished ? std::max(0.0, elapsed_ - duration_) : -1;
}

// Does nothing on an ended sequence, so a repeated call, or one from its own completion or kill
// callback, runs no callback twice.
void Sequence::Kill(bool complete) {
    if (state_ != State::Running) {
        return;
    }
    if (complete) {
        // Passes duration_ directly, bypassing the timeline's ease, and runs callbacks not yet
        // reached.
        if (!ApplyAt(duration_)) {
            return;  // a target is gone: ended silently
        }
        if (state_ != State::Running) {
            return;
        }
        state_ = State::Ended;
        if (onComplete_) {
            onComplete_();
        }
    }
    state_ = State::Ended;
    if (onKill_) {
        onKill_();
    }
}

// --- manager ---------------------------------------------------------------------------

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

Sequence& TweenManager::NewSequence() {
    auto sequence = std::unique_ptr<Sequence>(new Sequence());
    // Names the stage to sit out. After 5 stages, a sequence made outside Update gets 6, is
    // skipped in the 6th and first advances in the 7th.
    sequence->madeInFrame_ = inUpdate_ ? updates_ : updates_ + 1;
    sequence->headStart_ = carry_ > 0 ? carry_ : 0;
    Sequence& ref = *sequence;
    // The list may reallocate as it grows, but each sequence has its own allocation, so references
    // and Update's pointer stay valid.
    sequences_.push_back(std::move(sequence));
    return ref;
}

std::size_t TweenManager::RunningCount() const {
    return static_cast<std::size_t>(std::count_if(sequences_.begin(), sequences_.end(),
                                                  [](const auto& s) { return s->IsActive(); }));
}

void TweenManager::Update(float dt, float unscaledDt) {
    updates_++;
    inUpdate_ = true;
    // Sequences made by callbacks during this pass join it: those carrying time over from a
    // completion advance at once; the others wait for the next frame.
    for (std::size_t i = 0; i < sequences_.size(); ++i) {
        Sequence* s = sequences_[i].get();
        if (!s->IsActive()) {
            continue;
        }
        // A step of 0 still reaches Advance, so entries at time 0 are applied and a zero-length
        // sequence completes while game time stands.
        double step = s->unscaled_ ? unscaledDt : dt;
        if (s->madeInFrame_ == updates_) {
            if (s->headStart_ <= 0) {
                continue;
            }
            step = s->headStart_;
            s->headStart_ = 0;
        }
        const double overshoot = s->Advance(step);
        if (overshoot < 0) {
            continue;
        }
        s->state_ = Sequence::State::Ended;
        if (s->onComplete_) {
            const double saved = carry_;
            // NewSequence copies this as a head start. It is restored before the kill callback, so
            // sequences made there do not inherit this overshoot.
            carry_ = overshoot;
            s->onComplete_();
            carry_ = saved;
        }
        // The kill callback runs after normal completion too, not only after Kill.
        if (s->onKill_) {
            s->onKill_();
        }
    }
    inUpdate_ = false;
    std::erase_if(sequences_, [](const auto& s) { return !s->IsActive(); });
}

// Drops sequences without running their callbacks. Call it outside Update, which holds a pointer
// to the sequence it is advancing.
void TweenManager::Clear() {
    sequences_.clear();
}

// --- builders --------------------------------------------------------------------------

namespace tween {

Sequence& NewSequence() {
    return Engine::Current().GetTweens().NewSequence();
}

Sequence& Play(Tween t) {
    return NewSequence().Append(std::move(t));
}

Tween Custom(const Object& target, std::function<Vec3()> get, std::function<void(Vec3)> set,
             Vec3 to, float duration) {
    Tween t;
    t.target = target.Id();
    t.get = std::move(get);
    t.set = std::move(set);
    t.to = to;
    t.duration = duration;
    return t;
}

// Carries the float in x, with y and z at 0.
Tween CustomFloat(const Object& target, std::function<float()> get, std::function<void(float)> set,
                  float to, float duration) {
    return Custom(
        target, [get = std::move(get)] { return Vec3(get(), 0, 0); },
        [set = std::move(set)](Vec3 v) { set(v.x); }, Vec3(to, 0, 0), duration);
}

Tween LocalMove(Node& node, Vec3 to, float duration) {
    Node* n = &node;
    return Custom(
        node, [n] { return n->LocalPosition(); }, [n](Vec3 v) { n->SetLocalPosition(v); }, to,
        duration);
}

namespace {
// A tween of one axis (0: x, 1: y) of a node's local or world position.
Tween PositionAxis(Node& node, int axis, bool world, float to, float duration) {
    Node* n = &node;
    auto read = [n, world] { return world ? n->Position() : n->LocalPosition(); };
    return CustomFloat(
        node, [read, axis] { return axis == 0 ? read().x : read().y; },
        [n, read, axis, world](float value) {
            // Reads the position afresh on each step and replaces one axis, so x and y tweens can
            // run together on one node.
            Vec3 p = read();
            (axis == 0 ? p.x : p.y) = value;
            if (world) {
                n->SetPosition(p);
            } else {
                n->SetLocalPosition(p);
            }
        },
        to, duration);
}
}  // namespace

Tween LocalMoveX(Node& node, float to, float duration) {
    return PositionAxis(node, 0, false, to, duration);
}

Tween LocalMoveY(Node& node, float to, float duration) {
    return PositionAxis(node, 1, false, to, duration);
}

Tween Move(Node& node, Vec3 to, float duration) {
    Node* n = &node;
    return Custom(
        node, [n] { return n->Position(); }, [n](Vec3 v) { n->SetPosition(v); }, to, duration);
}

Tween MoveX(Node& node, float to, float duration) {
    return PositionAxis(node, 0, true, to, duration);
}

Tween MoveY(Node& node, float to, float duration) {
    return PositionAxis(node, 1, true, to, duration);
}

Tween Scale(Node& node, Vec3 to, float duration) {
    Node* n = &node;
    return Custom(
        node, [n] { return n->LocalScale(); }, [n](Vec3 v) { n->SetLocalScale(v); }, to, duration);
}

// Interpolates the plain number without wrapping: from 350 to 10 it passes 180 halfway instead of
// crossing 360.
Tween LocalRotateZ(Node& node, float degrees, float duration) {
    Node* n = &node;
    return CustomFloat(
        node, [n] { return n->LocalRotation(); }, [n](float z) { n->SetLocalRotation(z); }, degrees,
        duration);
}

}  // namespace tween
}  // namespace engine
