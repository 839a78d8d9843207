// Conversions of parsed values to typed values: every value kind, what gives none, what is
// logged and what is raised.
#include "data/formatter.h"

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "data/table_error.h"
#include "engine/log.h"
#include "test_records.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// Converts text and parsed trees to typed values and checks the result together with the errors
// logged on the way. ConvertType handles single values and logs each refusal, ToObject builds
// whole objects, and AssignObject changes existing ones. Three outcomes are kept apart: none for a
// value of the wrong shape, a log entry for text that does not convert, and a TableError where the
// result could not be completed. Log captures are placed so that they count just the calls being
// examined.
template <class T>
std::optional<T> Convert(std::string_view text) {
    std::any value = Formatter::ConvertType(text, TypeOf<T>());
    if (!value.has_value()) {
        return std::nullopt;
    }
    return std::any_cast<T>(value);
}

template <class T>
struct ScalarCase {
    // The text to convert; an expected value of nullopt means that the conversion must be refused.
    const char* text;
    std::optional<T> expected;
};

// Each case converts as expected; each refusal logs exactly one error.
template <class T>
void CheckScalars(std::initializer_list<ScalarCase<T>> cases) {
    for (const ScalarCase<T>& c : cases) {
        // A fresh capture for each case keeps the error count from including earlier refusals.
        LogCapture log;
        EXPECT_EQ(Convert<T>(c.text), c.expected) << TypeOf<T>().name << " from '" << c.text << "'";
        EXPECT_EQ(log.CountOf(LogLevel::Error), c.expected ? 0u : 1u) << c.text;
    }
}

TEST(ConvertType, IntegersOfEveryWidth) {
    // White space around the number, a plus sign and leading zeros are accepted, and "007" is
    // decimal 7. Both limits of the type convert, while one above the upper limit is refused. The
    // whole text must be a number, so "1.5" and "1 2" are not cut short to 1.
    CheckScalars<std::int32_t>({{"42", 42},
                                {" -7 ", -7},
                                {"+3", 3},
                                {"007", 7},
                                {"2147483647", std::numeric_limits<std::int32_t>::max()},
                                {"-2147483648", std::numeric_limits<std::int32_t>::min()},
                                {"2147483648", std::nullopt},
                                {"1.5", std::nullopt},
                                {"", std::nullopt},
                                {"-", std::nullopt},
                                {"0x10", std::nullopt},
                                {"1 2", std::nullopt},
                                {"--1", std::nullopt}});
    // The 8-bit types are read as numbers and not as characters, although C++ defines them as
    // character types.
    CheckScalars<std::int8_t>({{"127", 127}, {"-128", -128}, {"128", std::nullopt}});
    // A minus sign alone does not rule out an unsigned value: "-0" is 0, while "-1" is out of
    // range.
    CheckScalars<std::uint8_t>(
        {{"255", 255}, {"-0", 0}, {"256", std::nullopt}, {"-1", std::nullopt}});
    CheckScalars<std::int16_t>({{"-32768", -32768}, {"32768", std::nullopt}});
    CheckScalars<std::uint16_t>({{"65535", 65535}, {"65536", std::nullopt}});
    CheckScalars<std::uint32_t>({{"4294967295", 4294967295u}, {"4294967296", std::nullopt}});
    CheckScalars<std::int64_t>({{"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
                                {"9223372036854775808", std::nullopt}});
    // The second text is exactly one above the maximum; the longer one makes sure that overflow is
    // noticed and does not wrap around to a valid number.
    CheckScalars<std::uint64_t>(
        {{"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
         {"18446744073709551616", std::nullopt},
         {"99999999999999999999999", std::nullopt}});
}

TEST(ConvertType, FloatsBooleansAndCharacters) {
    CheckScalars<float>({{"0.5", 0.5f},
                         {" -1.25 ", -1.25f},
                         {"+2", 2.0f},
                         {"1e3", 1000.0f},
                         {"2.5E-1", 0.25f},
                         {".5", 0.5f},
                         {"1e39", std::nullopt},
                         {"1,5", std::nullopt},
                         {"abc", std::nullopt},
                         {"+-1", std::nullopt}});
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38, so the same text is
    // refused above and accepted here.
    CheckScalars<double>({{"-2.5e3", -2500.0}, {"1e39", 1e39}, {"0.1", 0.1}});
    // Only the two words count, in any case; "1" is not taken as true.
    CheckScalars<bool>({{"true", true},
                        {"FALSE", false},
                        {" True ", true},
                        {"1", std::nullopt},
                        {"yes", std::nullopt}});
    // A character is not trimmed, so a single space is a valid value. The text must be exactly one
    // character long.
    CheckScalars<char>({{"z", 'z'}, {" ", ' '}, {"", std::nullopt}, {"ab", std::nullopt}});
    // A string takes its text unchanged, quotes and outer spaces included, and empty text is a
    // value rather than a refusal.
    CheckScalars<std::string>({{"", ""}, {" as is \"q\" ", " as is \"q\" "}});
}

TEST(ConvertType, EnumsByNameInAnyCaseOrByMemberValue) {
    // A number must equal the value of a member: 4 is Blue and 1 is Red, but 3 belongs to none and
    // is refused.
    CheckScalars<Color>({{"Green", Color::Green},
                         {"BLUE", Color::Blue},
                         {" red ", Color::Red},
                         {"4", Color::Blue},
                         {"1", Color::Red},
                         {"3", std::nullopt},
                         {"Purple", std::nullopt},
                         {"", std::nullopt}});
}

TEST(ConvertType, FailureMessageNamesValueTypeAndReason) {
    LogCapture log;
    // The results are dropped, as only the messages matter. The five calls follow the order of the
    // expected texts.
    Convert<std::int32_t>("x");
    Convert<std::uint8_t>("300");
    Convert<Color>("Purple");
    Formatter::ConvertType(Formatter::Format("[1]").Root(), TypeOf<std::int32_t>());
    // A default FormatNode is none, so nothing is printed after "objValue:" in its message.
    Formatter::ConvertType(FormatNode(), TypeOf<float>());
    const char* expected[] = {
        R"(objValue:x type:int32_t enum:False <=> "x" is not a valid int32_t at Formatter::ConvertType)",
        R"(objValue:300 type:uint8_t enum:False <=> "300" is out of range for uint8_t at Formatter::ConvertType)",
        R"(objValue:Purple type:Color enum:True <=> "Purple" names no member of Color at Formatter::ConvertType)",
        R"(objValue:["1"] type:int32_t enum:False <=> a list cannot be converted to int32_t at Formatter::ConvertType)",
        R"(objValue: type:float enum:False <=> no value to convert to float at Formatter::ConvertType)",
    };
    // The sizes are compared with ASSERT first, because the loop indexes the entries by the
    // expected count.
    ASSERT_EQ(log.Entries().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(log.Entries()[i].level, LogLevel::Error);
        EXPECT_EQ(log.Entries()[i].message, expected[i]);
    }
}

TEST(ToObject, ReadsARecordWithEveryKindOfField) {
    LogCapture log;
    // The text in S is quoted because a bare text would end at its comma. Line breaks and spaces
    // in front of a key are skipped, so the record can run over several lines.
    const auto value = Formatter::ToObject<Everything>(
        R"({I8=-8, I16=-16, I32=-32, I64=-64, U8=8, U16=16, U32=32, U64=64, F=1.5, D=-2.5e3,
            B=TRUE, C=z, S="hello, world", E=green, A=[1,2], L=[3, 4], Names=[a,"b,c"],
            Colors=[blue,1], Counts={x=1,y=2}, ById={1=one,2="two"}, P={X=5,Y=6},
            Ps=[{X=7},{Y=8}], _hidden=9})");
    ASSERT_TRUE(value);
    const Everything& e = *value;
    EXPECT_EQ(e.I8, -8);
    EXPECT_EQ(e.I16, -16);
    EXPECT_EQ(e.I32, -32);
    EXPECT_EQ(e.I64, -64);
    EXPECT_EQ(e.U8, 8);
    EXPECT_EQ(e.U16, 16);
    EXPECT_EQ(e.U32, 32u);
    EXPECT_EQ(e.U64, 64u);
    EXPECT_EQ(e.F, 1.5f);
    EXPECT_EQ(e.D, -2500.0);
    EXPECT_TRUE(e.B);
    EXPECT_EQ(e.C, 'z');
    EXPECT_EQ(e.S, "hello, world");
    EXPECT_EQ(e.E, Color::Green);
    EXPECT_EQ(e.A, (Array<std::int32_t>{1, 2}));
    EXPECT_EQ(e.L, (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(e.Names, (std::vector<std::string>{"a", "b,c"}));
    EXPECT_EQ(e.Colors, (std::vector<Color>{Color::Blue, Color::Red}));
    EXPECT_EQ(e.Counts, (std::map<std::string, std::int32_t>{{"x", 1}, {"y", 2}}));
    EXPECT_EQ(e.ById, (std::unordered_map<std::int32_t, std::string>{{1, "one"}, {2, "two"}}));
    EXPECT_EQ(e.P, (Point{5, 6}));
    // A coordinate that is not given keeps its initial 0, so {X=7} becomes (7, 0) and {Y=8}
    // becomes (0, 8).
    EXPECT_EQ(e.Ps, (std::vector<Point>{{7, 0}, {0, 8}}));
    // The field is described under the key "_hidden" and read back through its accessor.
    EXPECT_EQ(e.Hidden(), 9);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(ToObject, ValuesOfTheWrongShapeGiveNone) {
    LogCapture log;
    EXPECT_FALSE(Formatter::ToObject<std::vector<std::int32_t>>("5"));
    EXPECT_FALSE(Formatter::ToObject<Array<std::int32_t>>("{a=1}"));
    EXPECT_FALSE((Formatter::ToObject<std::map<std::string, std::int32_t>>("[1]")));
    EXPECT_FALSE(Formatter::ToObject<Point>("[1]"));
    EXPECT_FALSE(Formatter::ToObject<std::string>("[a]"));
    // Empty text for an enum gives none without a log entry here, whereas ConvertType logs an
    // error for the same empty text.
    EXPECT_FALSE(Formatter::ToObject<Color>(R"("")"));
    EXPECT_FALSE(Formatter::ToObject<std::int32_t>("   "));
    // This overload takes the type as a value and returns a std::any, so none shows as an any
    // without content.
    EXPECT_FALSE(Formatter::ToObject(TypeOf<Point>(), "").has_value());
    EXPECT_TRUE(log.Entries().empty()) << "shape mismatches are not conversion errors";
}

TEST(ToObject, ArrayElementThatDoesNotConvertKeepsItsInitialValue) {
    LogCapture log;
    const auto array = Formatter::ToObject<Array<std::int32_t>>("[1, x, 3]");
    ASSERT_TRUE(array);
    // The array's slots exist before conversion, so the middle one keeps 0 and its neighbours stay
    // in place. The failure is still logged once.
    EXPECT_EQ(*array, (Array<std::int32_t>{1, 0, 3}));
    EXPECT_EQ(log.CountOf(LogLevel::Error), 1u);
}

TEST(ToObject, ListElementOfAPlainTypeThatDoesNotConvertFailsTheWholeValue) {
    LogCapture log;
    // Unlike an array, a vector of numbers, enums or booleans has no initial value to fall back
    // on, so one bad element raises an error for the whole list.
    EXPECT_THROW(Formatter::ToObject<std::vector<std::int32_t>>("[1, x, 3]"), TableError);
    EXPECT_THROW(Formatter::ToObject<std::vector<Color>>("[Red,Purple]"), TableError);
    EXPECT_THROW(Formatter::ToObject<std::vector<bool>>("[true,[x]]"), TableError);
    // Elements that have an empty form are stored empty instead.
    const auto names = Formatter::ToObject<std::vector<std::string>>("[a,[b],c]");
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::string>{"a", "", "c"}));
    const auto points = Formatter::ToObject<std::vector<Point>>("[{X=1},2]");
    ASSERT_TRUE(points);
    // The second element, 2, is not a dictionary and becomes a Point with both coordinates 0, so
    // the number of elements is preserved.
    EXPECT_EQ(*points, (std::vector<Point>{{1, 0}, {0, 0}}));
}

TEST(ToObject, DictionaryKeysAreConvertedAndMustStayUnique) {
    LogCapture log;
    using ById = std::map<std::int32_t, std::string>;
    // A key that does not convert skips its entry (and logs); a value that does not convert is
    // stored at its initial value.
    EXPECT_EQ(Formatter::ToObject<ById>("{x=a, 2=b}"), (ById{{2, "b"}}));
    // A bad value is treated differently from a bad key: the entry for "a" stays and holds 0.
    EXPECT_EQ((Formatter::ToObject<std::map<std::string, std::int32_t>>("{a=x,b=2}")),
              (std::map<std::string, std::int32_t>{{"a", 0}, {"b", 2}}));
    // One error comes from the key x in the first conversion, the other from the value x in the
    // second.
    EXPECT_EQ(log.CountOf(LogLevel::Error), 2u);
    // The same text key twice is one entry already in the parsed tree; two texts that convert
    // to one key are a failure.
    EXPECT_EQ(Formatter::ToObject<ById>("{1=a,1=b}"), (ById{{1, "b"}}));
    // Caught by hand because the message is checked too. "1" and "01" are different texts but both
    // convert to 1, and the message quotes the key as written, 01.
    try {
        Formatter::ToObject<ById>("{1=a, 01=b}");
        ADD_FAILURE() << "expected a duplicate-key failure";
    } catch (const TableError& failure) {
        EXPECT_STREQ(failure.what(), "An item with the same key has already been added. Key: 01");
    }
}

TEST(ToObject, RecordFieldsMatchKeysExactly) {
    // The key x does not match the field X, so it is ignored and X keeps its initial 0.
    EXPECT_EQ(Formatter::ToObject<Point>("{x=1, Y=2}"), (Point{0, 2}));
    EXPECT_EQ(Formatter::ToObject<Point>("{}"), (Point{0, 0}));
    // A list does not fit X, which stays 0 without failing the record; the quoted "3" still
    // converts to a number for Y.
    EXPECT_EQ(Formatter::ToObject<Point>("{X=[1], Y=\"3\"}"), (Point{0, 3}));
}

TEST(AssignObject, SetsNamedFieldsAndLeavesTheRest) {
    Point point{1, 2};
    Formatter::AssignObject(point, "{Y=5}");
    // X keeps 2's neighbour value 1, since fields without a key are not reset.
    EXPECT_EQ(point, (Point{1, 5}));
    // Nothing to assign: no dictionary, or an empty one.
    Formatter::AssignObject(point, "[Y=6]");
    Formatter::AssignObject(point, "{}");
    EXPECT_EQ(point, (Point{1, 5}));
    // A value that does not convert leaves its field as it was.
    LogCapture log;
    // A failed conversion costs one log entry but does not set X back to 0.
    Formatter::AssignObject(point, "{X=oops}");
    EXPECT_EQ(point, (Point{1, 5}));
    EXPECT_EQ(log.CountOf(LogLevel::Error), 1u);
}

TEST(AssignObject, UnsuitableTargetRaisesTypeError) {
    // One parsed tree serves all the calls below and has to stay alive while its root node is in
    // use.
    const FormatTree tree = Formatter::Format("{X=1}");
    std::string text;
    std::vector<std::int32_t> list;
    Point point;
    // Reports a failure when the call returns normally, and otherwise compares the message, which
    // EXPECT_THROW would not do.
    auto expectTypeError = [](auto&& assign) {
        try {
            assign();
            ADD_FAILURE() << "expected type error";
        } catch (const TableError& failure) {
            EXPECT_STREQ(failure.what(), "type error");
        }
    };
    expectTypeError([&] { Formatter::AssignObject(text, tree.Root()); });
    expectTypeError([&] { Formatter::AssignObject(list, tree.Root()); });
    expectTypeError([&] {
        // The target is described as a Point, but the last argument names a different type, and
        // that disagreement raises the same error.
        Formatter::AssignObject(&point, TypeOf<Point>(), tree.Root(), &TypeOf<Everything>());
    });
    // The target is only rejected once there is a dictionary to assign, so the same string target
    // passes here.
    EXPECT_NO_THROW(Formatter::AssignObject(text, "5")) << "text without a dictionary sets nothing";
}

TEST(AssignObject, OneCellIntoOneField) {
    const ValueType& type = TypeOf<Everything>();
    auto set = [&](Everything& e, std::string_view field, std::string_view cell) {
        // FindField's result is dereferenced at once, so the field name must exist in the
        // description.
        Formatter::AssignObject(&e, *type.FindField(field), cell);
    };
    // One object is used throughout, so each check starts from what the previous cells left
    // behind.
    Everything e;
    // Values other than the defaults are set first, so "left alone" can be told apart from "reset
    // to the initial value".
    e.I32 = 7;
    e.E = Color::Blue;
    LogCapture log;
    set(e, "I32", " 42 ");
    EXPECT_EQ(e.I32, 42);
    set(e, "I32", "[1]");  // numbers are never parsed as syntax
    EXPECT_EQ(e.I32, 42);
    set(e, "S", R"("quoted", as is)");
    // The cell of a text field is taken literally, quotes and comma included, without going
    // through the value syntax.
    EXPECT_EQ(e.S, R"("quoted", as is)");
    set(e, "E", "");
    // An empty cell leaves the enum alone and, as the final count shows, logs nothing.
    EXPECT_EQ(e.E, Color::Blue);
    set(e, "E", "green");
    EXPECT_EQ(e.E, Color::Green);
    set(e, "L", "[5,6]");
    EXPECT_EQ(e.L, (std::vector<std::int32_t>{5, 6}));
    set(e, "L", "7");  // not a list: the field keeps its value
    EXPECT_EQ(e.L, (std::vector<std::int32_t>{5, 6}));
    set(e, "P", "{X=3}");
    EXPECT_EQ(e.P, (Point{3, 0}));
    set(e, "_hidden", "11");
    EXPECT_EQ(e.Hidden(), 11);
    // The single error comes from "[1]" for the number field. The empty enum cell and the 7
    // offered to the list are skipped without a message.
    EXPECT_EQ(log.CountOf(LogLevel::Error), 1u);
}

}  // namespace
