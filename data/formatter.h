// Formatter: reads values written in the table cells' value syntax (data/format_tree.h) and
// converts them to typed values: numbers, text, enum members, arrays, lists, dictionaries and
// whole records. Reading happens in two stages: Format parses text into an untyped tree, and
// ToObject converts a tree to a type, field by field for records.
//
// A conversion that cannot be made gives none (an empty std::any, an empty optional, or a
// target left untouched). Only scalar conversions log, each with
// "objValue:{0} type:{1} enum:{2} <=> {3} {4}". Three situations raise TableError instead:
// assigning fields of a target that is not a record ("type error"), two dictionary entries whose
// keys convert to the same key, and a list element of a plain type (number, boolean, character,
// enum) that converts to none.
//
// All operations work only on their arguments and may run on any thread.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

#include "data/format_tree.h"
#include "data/type_of.h"
#include "data/value_type.h"

class Formatter {
public:
    // The characters of the syntax.
    struct Token {
        static constexpr char listStart = '[';
        static constexpr char listEnd = ']';
        static constexpr char stringScope = '"';
        static constexpr char stringEscape = '\\';
        static constexpr char dictionaryStart = '{';
        static constexpr char dictionaryEnd = '}';
        static constexpr char fragmentSeparator = ',';
        static constexpr char dictionarySeparator = '=';
    };

    // A stretch of a text: where it begins and how long it is.
    struct Fragment {
        Fragment(std::int32_t _begin, std::int32_t _length) : begin(_begin), length(_length) {}
        std::int32_t begin;
        std::int32_t length;
    };

    // Reads one value from the start of the text; text after it is ignored.
    static FormatTree Format(std::string_view fmtstr);
    // Reads one value from `begin`; `end` receives the position after it and one separator.
    static FormatTree Format(std::string_view fmtstr, std::size_t begin, std::size_t& end);

    // Parses and converts; none when nothing could be read or converted.
    template <class T>
    static std::optional<T> ToObject(std::string_view fmtstr) {
        const FormatTree tree = Format(fmtstr);
        if (tree.Root().IsNone()) {
            return std::nullopt;
        }
        T value{};
        if (!ConvertInto(tree.Root(), TypeOf<T>(), &value)) {
            return std::nullopt;
        }
        return value;
    }
    static std::any ToObject(const ValueType& type, std::string_view fmtstr);
    static std::any ToObject(const ValueType& type, FormatNode fmtObject);

    // A scalar, text or enum value from text (or from a parsed value, which must be text).
    // Logs and gives none when the text does not convert.
    static std::any ConvertType(std::string_view objValue, const ValueType& type);
    static std::any ConvertType(FormatNode objValue, const ValueType& type);

    // Sets the fields of `object` (of type `objectType`) named by the entries of a parsed
    // dictionary, each converted to its field's type; other fields keep their values. `type`,
    // when given, must be `objectType`. Raises "type error" for a target that is not a record.
    static void AssignObject(void* object, const ValueType& objectType, FormatNode dict,
                             const ValueType* type = nullptr);
    // The same from text: nothing happens unless it parses to a dictionary with an entry.
    static void AssignObject(void* object, const ValueType& objectType, std::string_view fmtstr,
                             const ValueType* type = nullptr);
    template <class T>
    static void AssignObject(T& object, FormatNode dict) {
        AssignObject(&object, TypeOf<T>(), dict);
    }
    template <class T>
    static void AssignObject(T& object, std::string_view fmtstr) {
        AssignObject(&object, TypeOf<T>(), fmtstr);
    }

    // One table cell into one field of `record`: numbers and booleans are read from the cell as
    // it stands, text is the cell itself (quotes and all), an enum ignores an empty cell, and
    // everything else is parsed and converted. A cell that does not convert leaves the field as
    // it was. The second form reuses `scratch` to parse, for callers that read many cells.
    static void AssignObject(void* record, const FieldInfo& field, std::string_view fmtstr);
    static void AssignObject(void* record, const FieldInfo& field, std::string_view fmtstr,
                             FormatTree& scratch);

    // The common table cell of a list field, such as `10,20,30`: reads `cell` as the list
    // `[` + cell + `]` into `out`, an Array or List of numbers, booleans or characters, straight
    // from the text. Gives the same values, messages and failures as parsing, and returns false
    // without touching `out` for any cell it does not handle (quotes, brackets, braces, empty
    // elements), which must then be parsed.
    static bool ReadBareList(std::string_view cell, const ValueType& type, void* out);

    // Writing the syntax back is not supported: writes nothing.
    static void Serialize(std::ostream& writer, const void* object);

    // Converts a parsed value into `out`, an object of `type`. Returns false for none, with
    // `out` untouched; a raised failure may leave `out` partly filled.
    static bool ConvertInto(FormatNode value, const ValueType& type, void* out);
};
