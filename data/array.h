// Array<T>: a fixed-length sequence for record fields, read from list text like a std::vector
// field but with the lenient rule of arrays: an element that cannot be read keeps its initial
// value (and the reason is logged) instead of failing the whole value. Its length is set when
// it is read and does not change afterwards.
#pragma once

#include <cstddef>
#include <deque>
#include <initializer_list>

template <class T>
class Array {
public:
    using value_type = T;

    Array() = default;
    explicit Array(std::size_t length) : items_(length) {}
    Array(std::initializer_list<T> items) : items_(items) {}

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T& operator[](std::size_t index) { return items_[index]; }
    const T& operator[](std::size_t index) const { return items_[index]; }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    bool operator==(const Array&) const = default;

private:
    // A deque rather than a vector so that Array<bool> holds real bools with real references.
    std::deque<T> items_;
};
