// Conditionable: the common root of table records, tables, typed tables, progress states and
// poolable objects.
//
// Objects of these types are handed around by shared reference (std::shared_ptr). A reference
// converts to true when it refers to an object and to false when it is empty, which is how code
// tests a looked-up record before using it (`if (auto role = roles->GetSection(id))`); two
// references are equal only when they refer to the same object. No derived type changes either
// meaning, and records are never compared by value through this base.
#pragma once

class Conditionable {
public:
    virtual ~Conditionable() = default;

protected:
    Conditionable() = default;
    Conditionable(const Conditionable&) = default;
    Conditionable& operator=(const Conditionable&) = default;
    Conditionable(Conditionable&&) = default;
    Conditionable& operator=(Conditionable&&) = default;
};
