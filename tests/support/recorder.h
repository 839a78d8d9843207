// A component that writes every hook it receives into a shared journal, for tests of the
// life-cycle order.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"

namespace testing_support {

// Appends a "tag:hook" entry to a journal on each life-cycle call, so recorders sharing one
// journal show their calls interleaved in the order they ran. With the tag "a", waking adds
// "a:Awake" and losing focus adds "a:Unfocus".
class Recorder : public engine::Cloneable<Recorder> {
public:
    Recorder(std::vector<std::string>* journal, std::string tag)
        : journal_(journal), tag_(std::move(tag)) {}

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationFocus(bool focused) override { Note(focused ? "Focus" : "Unfocus"); }

    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }

private:
    void Note(const char* hook) { journal_->push_back(tag_ + ":" + hook); }
    // Not owned and not checked for null: the vector must outlive the recorder, since OnDestroy
    // still writes to it.
    std::vector<std::string>* journal_;
    std::string tag_;
};

}  // namespace testing_support
