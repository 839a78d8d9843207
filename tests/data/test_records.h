// Record types for the table tests: one with a field of every kind the readers support, and
// small ones for the loader's rules.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/array.h"
#include "data/conditionable.h"
#include "data/json_value.h"
#include "data/type_of.h"

enum class Color { Red = 1, Green = 2, Blue = 4 };

template <>
struct EnumTraits<Color> {
    static constexpr std::string_view name = "Color";
    static constexpr EnumMember members[] = {{"Red", 1}, {"Green", 2}, {"Blue", 4}};
};

// A nested record held by value (not a table row).
struct Point {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool operator==(const Point&) const = default;
    static constexpr auto Describe() {
        return Record("Point", Field("X", &Point::X), Field("Y", &Point::Y));
    }
};

struct Everything : Conditionable {
    std::int8_t I8 = 0;
    std::int16_t I16 = 0;
    std::int32_t I32 = 0;
    std::int64_t I64 = 0;
    std::uint8_t U8 = 0;
    std::uint16_t U16 = 0;
    std::uint32_t U32 = 0;
    std::uint64_t U64 = 0;
    float F = 0.0f;
    double D = 0.0;
    bool B = false;
    char C = '\0';
    std::string S;
    Color E = Color::Red;
    Array<std::int32_t> A;
    std::vector<std::int32_t> L;
    std::vector<std::string> Names;
    std::vector<Color> Colors;
    std::map<std::string, std::int32_t> Counts;
    std::unordered_map<std::int32_t, std::string> ById;
    Point P;
    std::vector<Point> Ps;

    std::int32_t Hidden() const { return _hidden; }

    static constexpr auto Describe() {
        return Record("Everything", Field("I8", &Everything::I8), Field("I16", &Everything::I16),
                      Field("I32", &Everything::I32), Field("I64", &Everything::I64),
                      Field("U8", &Everything::U8), Field("U16", &Everything::U16),
                      Field("U32", &Everything::U32), Field("U64", &Everything::U64),
                      Field("F", &Everything::F), Field("D", &Everything::D),
                      Field("B", &Everything::B), Field("C", &Everything::C),
                      Field("S", &Everything::S), Field("E", &Everything::E),
                      Field("A", &Everything::A), Field("L", &Everything::L),
                      Field("Names", &Everything::Names), Field("Colors", &Everything::Colors),
                      Field("Counts", &Everything::Counts), Field("ById", &Everything::ById),
                      Field("P", &Everything::P), Field("Ps", &Everything::Ps),
                      Field("_hidden", &Everything::_hidden));
    }

private:
    std::int32_t _hidden = 0;
};

// The record of the loader tests: an integer key, text, a number and a list.
struct Item : Conditionable {
    std::int32_t Id = 0;
    std::string Name;
    float Weight = 0.0f;
    std::vector<std::int32_t> Costs;
    bool Open = false;
    std::string b_x;
    static constexpr auto Describe() {
        return Record("Item", Field("Id", &Item::Id), Field("Name", &Item::Name),
                      Field("Weight", &Item::Weight), Field("Costs", &Item::Costs),
                      Field("Open", &Item::Open), Field("b_x", &Item::b_x));
    }
};

// A record keyed by text.
struct Word : Conditionable {
    std::string Key;
    std::int32_t Value = 0;
    static constexpr auto Describe() {
        return Record("Word", Field("Key", &Word::Key), Field("Value", &Word::Value));
    }
};

// A type whose every field is read from JSON text.
struct Reward {
    using JsonObject = JsonObjectAttribute;
    std::int32_t Kind = 0;
    std::vector<std::int32_t> Counts;
    static constexpr auto Describe() {
        return Record("Reward", Field("Kind", &Reward::Kind), Field("Counts", &Reward::Counts));
    }
};

// Fields read as JSON: one marked, one of a marked type, one JSON tree.
struct JsonItem : Conditionable {
    std::int32_t Id = 0;
    std::map<std::string, std::int32_t> Data;
    Reward Prize;
    nlohmann::json Tree;
    static constexpr auto Describe() {
        return Record("JsonItem", Field("Id", &JsonItem::Id),
                      Field("Data", &JsonItem::Data, JsonObjectAttribute{}),
                      Field("Prize", &JsonItem::Prize), Field("Tree", &JsonItem::Tree));
    }
};
