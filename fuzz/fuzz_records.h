// Records for the fuzz targets: fields of every kind the table readers support, so any input
// reaches every conversion.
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

// The numbers jump from 1 to 7, so an input number such as 3 matches no member and exercises the
// reading of unlisted enum values.
enum class FuzzKind { Zero = 0, One = 1, Many = 7 };

// The table is written by hand beside the enum: a member added to one must be added to the other,
// with the same number.
template <>
struct EnumTraits<FuzzKind> {
    static constexpr std::string_view name = "FuzzKind";
    static constexpr EnumMember members[] = {{"Zero", 0}, {"One", 1}, {"Many", 7}};
};

// A record within a record. FuzzRecord holds it both as a single field and as list elements, and
// the formatter target also reads a bare list of it.
struct FuzzPoint {
    std::int32_t X = 0;
    float Y = 0.0f;
    std::vector<FuzzKind> Kinds;
    static constexpr auto Describe() {
        return Record("FuzzPoint", Field("X", &FuzzPoint::X), Field("Y", &FuzzPoint::Y),
                      Field("Kinds", &FuzzPoint::Kinds));
    }
};

// Each field has an initialiser, so two fresh records start equal and a comparison shows only what
// the reading changed.
struct FuzzRecord : Conditionable {
    std::int32_t Id = 0;
    std::int8_t I8 = 0;
    std::int16_t I16 = 0;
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
    FuzzKind E = FuzzKind::Zero;
    Array<std::int32_t> A;
    std::vector<std::int32_t> L;
    std::vector<std::string> Texts;
    std::vector<std::vector<double>> Nested;
    std::map<std::string, std::int32_t> Counts;
    std::unordered_map<std::int64_t, std::string> ById;
    std::map<FuzzKind, bool> Flags;
    FuzzPoint P;
    std::vector<FuzzPoint> Points;
    // Has the same C++ type as Counts but is described with JsonObjectAttribute, so one map type
    // is covered under both descriptions.
    std::map<std::string, std::int32_t> JsonData;
    nlohmann::json Tree;

    // A member missing from this list is unknown to the readers and goes untested. The formatter
    // target finds "Id" and "F" by these strings, so renaming either one here breaks its lookup.
    static constexpr auto Describe() {
        return Record("FuzzRecord", Field("Id", &FuzzRecord::Id), Field("I8", &FuzzRecord::I8),
                      Field("I16", &FuzzRecord::I16), Field("I64", &FuzzRecord::I64),
                      Field("U8", &FuzzRecord::U8), Field("U16", &FuzzRecord::U16),
                      Field("U32", &FuzzRecord::U32), Field("U64", &FuzzRecord::U64),
                      Field("F", &FuzzRecord::F), Field("D", &FuzzRecord::D),
                      Field("B", &FuzzRecord::B), Field("C", &FuzzRecord::C),
                      Field("S", &FuzzRecord::S), Field("E", &FuzzRecord::E),
                      Field("A", &FuzzRecord::A), Field("L", &FuzzRecord::L),
                      Field("Texts", &FuzzRecord::Texts), Field("Nested", &FuzzRecord::Nested),
                      Field("Counts", &FuzzRecord::Counts), Field("ById", &FuzzRecord::ById),
                      Field("Flags", &FuzzRecord::Flags), Field("P", &FuzzRecord::P),
                      Field("Points", &FuzzRecord::Points),
                      Field("JsonData", &FuzzRecord::JsonData, JsonObjectAttribute{}),
                      Field("Tree", &FuzzRecord::Tree));
    }
};
