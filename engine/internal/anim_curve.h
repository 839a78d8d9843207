// Keyframe evaluation shared by node clips and skeleton animations: linear interpolation of
// numbers between keys, and stepped values (a sprite, an attachment) that hold from their key
// until the next one. Keys are sorted by time (the loaders refuse anything else); before the
// first key the first value holds, after the last key the last one.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::internal {

// Where a clip of `length` seconds is after `time` seconds of play.
inline float ClipTime(double time, float length, bool loop) {
    if (length <= 0) {
        return 0;
    }
    if (!loop) {
        return static_cast<float>(std::min(time, static_cast<double>(length)));
    }
    return static_cast<float>(std::fmod(time, static_cast<double>(length)));
}

// Index of the last key at or before `time`, or 0 when `time` is before every key.
template <class Key>
std::size_t KeyAtOrBefore(const std::vector<Key>& keys, float time) {
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const Key& key) { return t < key.time; });
    return after == keys.begin() ? 0 : static_cast<std::size_t>(after - keys.begin()) - 1;
}

// Linear interpolation over keys with a `time` and a `value` that supports a + (b - a) * t.
template <class Key>
auto Sample(const std::vector<Key>& keys, float time) -> decltype(keys.front().value) {
    const std::size_t i = KeyAtOrBefore(keys, time);
    if (time <= keys[i].time || i + 1 == keys.size()) {
        return keys[i].value;
    }
    const Key& a = keys[i];
    const Key& b = keys[i + 1];
    const float span = b.time - a.time;
    const float t = span > 0 ? (time - a.time) / span : 1.0f;
    return a.value + (b.value - a.value) * t;
}

}  // namespace engine::internal
