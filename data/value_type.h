// Value types: the run-time description of every type a table cell can be read into, so that
// the value-text reader and the table loader work on any record without per-table code.
//
// A ValueType says what kind of value a C++ type holds (an integer of some width, text, an enum,
// a list, a record ...) and carries the few type-erased operations the readers need: make a
// fresh value, read text into it, append to it, set a record's field. Descriptions are built
// once per C++ type by TypeOf<T>() (data/type_of.h) and live for the whole program, so a
// `const ValueType&` is also the type's identity.
//
// Values are addressed as `void*` that point at an object of exactly the described type; boxed
// values (results that are "none" or a value of a run-time type) travel as std::any, empty for
// none.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Conditionable;
class TableKey;
struct ValueType;

enum class ValueKind : std::uint8_t {
    Int8,
    Int16,
    Int32,
    Int64,
    UInt8,
    UInt16,
    UInt32,
    UInt64,
    Float,
    Double,
    Bool,
    Char,
    Text,        // std::string; the empty text stands for "no text"
    Enum,        // an enum with EnumTraits, read by member name or value
    Array,       // Array<T>: a failed element keeps its initial value
    List,        // std::vector<T>: a failed element of a plain type fails the whole value
    Dictionary,  // std::map / std::unordered_map
    Record,      // a struct that describes its fields (data/type_of.h)
    JsonTree,    // nlohmann::json, only ever read from JSON text
};

// Types name the types they contain through a function rather than a pointer, so a record may
// hold a list of itself without its description depending on itself while being built.
using ValueTypeRef = const ValueType& (*)();

struct EnumMember {
    std::string_view name;
    std::int64_t value = 0;
};

// One field of a record type.
struct FieldInfo {
    std::string_view name;
    ValueTypeRef type = nullptr;
    // JsonObjectAttribute markers on the field itself: cells of a marked field are JSON text.
    int jsonMarkers = 0;
    void* (*address)(void* record) = nullptr;

    const ValueType& Type() const { return type(); }
    void* In(void* record) const { return address(record); }
    // "<type name> <field name>", as error messages describe a field.
    std::string Description() const;
};

struct ValueType {
    ValueKind kind = ValueKind::Int32;
    std::string name;

    ValueTypeRef element = nullptr;   // Array and List: the element; Dictionary: the value
    ValueTypeRef key = nullptr;       // Dictionary: the key
    std::vector<EnumMember> members;  // Enum, in declaration order
    std::vector<FieldInfo> fields;    // Record, in declaration order
    int jsonMarkers = 0;              // Record: JsonObjectAttribute markers on the type

    // Every type.
    std::any (*make)() = nullptr;             // a new value at its initial state
    void* (*unbox)(std::any& box) = nullptr;  // the value inside a box from make()
    void (*reset)(void* value) = nullptr;     // back to the initial state
    void (*moveAssign)(void* to, void* from) = nullptr;

    // Scalars, text and enums: reads text into `out`; on failure returns false with the reason
    // in `error` and leaves `out` as it was.
    bool (*parse)(const ValueType& self, std::string_view text, void* out,
                  std::string& error) = nullptr;
    // Scalars, text and enums: the value as a table key (an empty key for empty text).
    TableKey (*keyOf)(const ValueType& self, const void* value) = nullptr;

    // Containers: `element` arguments are moved from.
    void (*clear)(void* container) = nullptr;
    std::size_t (*size)(const void* container) = nullptr;
    void (*append)(void* list, void* element) = nullptr;                     // List
    void (*reserve)(void* list, std::size_t capacity) = nullptr;             // List
    void (*resize)(void* array, std::size_t length) = nullptr;               // Array
    void (*setAt)(void* array, std::size_t index, void* element) = nullptr;  // Array
    bool (*insert)(void* dictionary, void* key, void* value) = nullptr;      // false: key held

    // Enums.
    std::int64_t (*enumGet)(const void* value) = nullptr;
    void (*enumSet)(void* value, std::int64_t number) = nullptr;

    // Records that derive from Conditionable (all null for other records): a new shared
    // record; the record inside a Conditionable (null when it is another type); and the store
    // a loaded table makes its rows in, a block store that never moves a record, so loading
    // allocates per block rather than per row. newRow gives the new record both as the
    // Conditionable it is and as the record whose fields are set.
    struct NewRow {
        Conditionable* object;
        void* record;
    };
    std::shared_ptr<Conditionable> (*create)() = nullptr;
    void* (*cast)(Conditionable* object) = nullptr;
    std::shared_ptr<void> (*makeRows)(std::size_t expectedRows) = nullptr;
    NewRow (*newRow)(void* rows) = nullptr;

    const FieldInfo* FindField(std::string_view fieldName) const;

    bool IsInteger() const { return kind <= ValueKind::UInt64; }
    // Numbers, booleans and characters: read straight from a cell, never parsed as syntax.
    bool IsPrimitive() const { return kind <= ValueKind::Char; }
    // Values that have no "none" of their own: a list element of such a type that cannot be
    // read fails the whole list instead of being stored empty.
    bool IsPlain() const { return IsPrimitive() || kind == ValueKind::Enum; }
};
