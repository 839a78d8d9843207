// TypeOf<T>(): the ValueType of a C++ type, built once on first use.
//
// Built-in kinds: the fixed-width integers, float, double, bool, char, std::string,
// Array<T>, std::vector<T>, std::map / std::unordered_map with scalar, text or enum keys, and
// nlohmann::json (include data/json_value.h for that one). Two kinds are declared by the type:
//
// * A record lists its fields once, in declaration order, in a static Describe():
//
//       struct CoinConfig : Conditionable {
//           std::int32_t Id = 0;
//           std::int32_t Weight = 0;
//           static constexpr auto Describe() {
//               return Record("CoinConfig", Field("Id", &CoinConfig::Id),
//                             Field("Weight", &CoinConfig::Weight));
//           }
//       };
//
//   Private fields may be listed too. A field given JsonObjectAttribute{} after its member, or a
//   field whose record type declares `using JsonObject = JsonObjectAttribute;`, is read from
//   JSON text by the table loader.
//
// * An enum specialises EnumTraits with its name and members:
//
//       template <> struct EnumTraits<RewardType> {
//           static constexpr std::string_view name = "RewardType";
//           static constexpr EnumMember members[] = {{"coin", 1}, {"Ad", 2}, {"gold", 3}};
//       };
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/array.h"
#include "data/conditionable.h"
#include "data/json_object_attribute.h"
#include "data/scalar_text.h"
#include "data/table_key.h"
#include "data/value_type.h"

template <class E>
struct EnumTraits;

// One field of a record, as Describe() lists it.
template <class Owner, class Member>
struct FieldDescription {
    std::string_view name;
    Member Owner::*member;
    int jsonMarkers = 0;
};

template <class Owner, class Member, class... Markers>
requires(std::is_same_v<Markers, JsonObjectAttribute>&&...) constexpr FieldDescription<
    Owner, Member> Field(std::string_view name, Member Owner::*member, Markers...) {
    return {name, member, static_cast<int>(sizeof...(Markers))};
}

template <class... Fields>
struct RecordDescription {
    std::string_view name;
    std::tuple<Fields...> fields;
};

template <class... Fields>
constexpr RecordDescription<Fields...> Record(std::string_view name, Fields... fields) {
    return {name, std::tuple<Fields...>(fields...)};
}

template <class T>
const ValueType& TypeOf();

namespace type_of_detail {

template <class T>
inline constexpr bool kAlwaysFalse = false;

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsArray : std::false_type {};
template <class T>
struct IsArray<Array<T>> : std::true_type {};

template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};

template <class T>
concept RecordType = requires {
    T::Describe();
};

template <class T>
concept EnumType = std::is_enum_v<T> && requires {
    EnumTraits<T>::name;
};

template <class T>
concept MarkedJsonObject = requires {
    typename T::JsonObject;
};

// The scalar types: each fixed-width integer, the two floating types, bool and char.
template <class T>
struct Scalar;
#define BRICKHOP_SCALAR(Type, Kind, Name)                  \
    template <>                                            \
    struct Scalar<Type> {                                  \
        static constexpr ValueKind kind = ValueKind::Kind; \
        static constexpr std::string_view name = Name;     \
    }
BRICKHOP_SCALAR(std::int8_t, Int8, "int8_t");
BRICKHOP_SCALAR(std::int16_t, Int16, "int16_t");
BRICKHOP_SCALAR(std::int32_t, Int32, "int32_t");
BRICKHOP_SCALAR(std::int64_t, Int64, "int64_t");
BRICKHOP_SCALAR(std::uint8_t, UInt8, "uint8_t");
BRICKHOP_SCALAR(std::uint16_t, UInt16, "uint16_t");
BRICKHOP_SCALAR(std::uint32_t, UInt32, "uint32_t");
BRICKHOP_SCALAR(std::uint64_t, UInt64, "uint64_t");
BRICKHOP_SCALAR(float, Float, "float");
BRICKHOP_SCALAR(double, Double, "double");
BRICKHOP_SCALAR(bool, Bool, "bool");
BRICKHOP_SCALAR(char, Char, "char");
#undef BRICKHOP_SCALAR

template <class T>
concept ScalarType = requires {
    Scalar<T>::kind;
};

// Names as messages show them. Computed without touching TypeOf, so building a description
// never waits on the description of a type it contains.
template <class T>
std::string TypeName() {
    if constexpr (ScalarType<T>) {
        return std::string(Scalar<T>::name);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "std::string";
    } else if constexpr (EnumType<T>) {
        return std::string(EnumTraits<T>::name);
    } else if constexpr (RecordType<T>) {
        return std::string(T::Describe().name);
    } else if constexpr (IsArray<T>::value) {
        return "Array<" + TypeName<typename T::value_type>() + ">";
    } else if constexpr (IsVector<T>::value) {
        return "std::vector<" + TypeName<typename T::value_type>() + ">";
    } else if constexpr (IsMap<T>::value) {
        return "std::map<" + TypeName<typename T::key_type>() + ", " +
               TypeName<typename T::mapped_type>() + ">";
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
        return "nlohmann::json";
    } else {
        static_assert(kAlwaysFalse<T>, "this type cannot be read from a table");
    }
}

// Operations every type has.
template <class T>
void AddCommonOperations(ValueType& type) {
    type.make = [] { return std::any(T{}); };
    type.unbox = [](std::any& box) -> void* { return std::any_cast<T>(&box); };
    type.reset = [](void* value) { *static_cast<T*>(value) = T{}; };
    type.moveAssign = [](void* to, void* from) {
        *static_cast<T*>(to) = std::move(*static_cast<T*>(from));
    };
}

template <class T>
bool ParseScalar(const ValueType&, std::string_view text, void* out, std::string& error) {
    using scalar_text::Status;
    T value{};
    Status status;
    if constexpr (std::is_same_v<T, bool>) {
        status = scalar_text::ReadBool(text, value);
    } else if constexpr (std::is_same_v<T, char>) {
        status = scalar_text::ReadChar(text, value);
    } else if constexpr (std::is_floating_point_v<T>) {
        status = scalar_text::ReadFloat(text, value);
    } else {
        status = scalar_text::ReadInteger(text, value);
    }
    if (status == Status::Ok) {
        *static_cast<T*>(out) = value;
        return true;
    }
    // Appended piece by piece: GCC 12 warns falsely on chains of string concatenation.
    error.assign(1, '"');
    error.append(text)
        .append(status == Status::OutOfRange ? "\" is out of range for " : "\" is not a valid ")
        .append(TypeName<T>());
    return false;
}

bool ParseEnum(const ValueType& self, std::string_view text, void* out, std::string& error);

// The rows of one loaded table. Records are made in place in blocks of raw storage that never
// move, so a record keeps its address while its table lives. The first block holds the rows the
// loader expects (it counts the lines first), so a loaded table's records usually sit in one
// allocation; rows beyond it go into further blocks, each twice the last.
template <class T>
class RowBlocks {
public:
    explicit RowBlocks(std::size_t expectedRows)
        : nextBlockRows_(std::max(expectedRows, kMinBlockRows)) {}
    RowBlocks(const RowBlocks&) = delete;
    RowBlocks& operator=(const RowBlocks&) = delete;
    ~RowBlocks() {
        std::allocator<T> allocator;
        for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block) {
            std::destroy_n(block->rows, block->used);
            allocator.deallocate(block->rows, block->capacity);
        }
    }

    T& Add() {
        if (blocks_.empty() || blocks_.back().used == blocks_.back().capacity) {
            Block& block = blocks_.emplace_back();
            block.rows = std::allocator<T>().allocate(nextBlockRows_);
            block.capacity = nextBlockRows_;
            nextBlockRows_ *= 2;
        }
        Block& block = blocks_.back();
        T* const record = std::construct_at(block.rows + block.used);
        ++block.used;  // only once made: a record whose making throws is never destroyed
        return *record;
    }

private:
    static constexpr std::size_t kMinBlockRows = 16;
    struct Block {
        T* rows = nullptr;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };
    std::vector<Block> blocks_;
    std::size_t nextBlockRows_;
};

template <class Owner, std::size_t Index>
void* FieldAddress(void* record) {
    static constexpr auto member = std::get<Index>(Owner::Describe().fields).member;
    return &(static_cast<Owner*>(record)->*member);
}

template <class Owner, std::size_t... Indices>
std::vector<FieldInfo> RecordFields(std::index_sequence<Indices...>) {
    constexpr auto description = Owner::Describe();
    std::vector<FieldInfo> fields;
    (fields.push_back(FieldInfo{
         std::get<Indices>(description.fields).name,
         &TypeOf<std::remove_cvref_t<decltype(std::declval<Owner&>().*
                                              (std::get<Indices>(description.fields).member))>>,
         std::get<Indices>(description.fields).jsonMarkers,
         &FieldAddress<Owner, Indices>,
     }),
     ...);
    return fields;
}

template <class T>
ValueType Describe() {
    ValueType type;
    type.name = TypeName<T>();
    AddCommonOperations<T>(type);
    if constexpr (ScalarType<T>) {
        type.kind = Scalar<T>::kind;
        type.parse = &ParseScalar<T>;
        type.keyOf = [](const ValueType&, const void* value) {
            return TableKey(*static_cast<const T*>(value));
        };
    } else if constexpr (std::is_same_v<T, std::string>) {
        type.kind = ValueKind::Text;
        type.parse = [](const ValueType&, std::string_view text, void* out, std::string&) {
            static_cast<std::string*>(out)->assign(text);
            return true;
        };
        type.keyOf = [](const ValueType&, const void* value) {
            const auto& text = *static_cast<const std::string*>(value);
            return text.empty() ? TableKey() : TableKey(text);
        };
    } else if constexpr (EnumType<T>) {
        type.kind = ValueKind::Enum;
        for (const EnumMember& member : EnumTraits<T>::members) {
            type.members.push_back(member);
        }
        type.parse = &ParseEnum;
        type.keyOf = [](const ValueType& self, const void* value) {
            return TableKey::Enum(self, static_cast<std::int64_t>(*static_cast<const T*>(value)));
        };
        type.enumGet = [](const void* value) {
            return static_cast<std::int64_t>(*static_cast<const T*>(value));
        };
        type.enumSet = [](void* value, std::int64_t number) {
            *static_cast<T*>(value) = static_cast<T>(number);
        };
    } else if constexpr (IsArray<T>::value || IsVector<T>::value) {
        using Element = typename T::value_type;
        type.kind = IsArray<T>::value ? ValueKind::Array : ValueKind::List;
        type.element = &TypeOf<Element>;
        type.size = [](const void* container) { return static_cast<const T*>(container)->size(); };
        if constexpr (IsArray<T>::value) {
            type.clear = [](void* container) { *static_cast<T*>(container) = T{}; };
            type.resize = [](void* array, std::size_t length) {
                *static_cast<T*>(array) = T(length);
            };
            type.setAt = [](void* array, std::size_t index, void* element) {
                (*static_cast<T*>(array))[index] = std::move(*static_cast<Element*>(element));
            };
        } else {
            type.clear = [](void* container) { static_cast<T*>(container)->clear(); };
            type.reserve = [](void* list, std::size_t capacity) {
                static_cast<T*>(list)->reserve(capacity);
            };
            type.append = [](void* list, void* element) {
                static_cast<T*>(list)->push_back(std::move(*static_cast<Element*>(element)));
            };
        }
    } else if constexpr (IsMap<T>::value) {
        using Key = typename T::key_type;
        using Mapped = typename T::mapped_type;
        static_assert(ScalarType<Key> || EnumType<Key> || std::is_same_v<Key, std::string>,
                      "dictionary keys are read from text: use a scalar, text or enum key");
        type.kind = ValueKind::Dictionary;
        type.key = &TypeOf<Key>;
        type.element = &TypeOf<Mapped>;
        type.clear = [](void* container) { static_cast<T*>(container)->clear(); };
        type.size = [](const void* container) { return static_cast<const T*>(container)->size(); };
        type.insert = [](void* dictionary, void* key, void* value) {
            return static_cast<T*>(dictionary)
                ->try_emplace(std::move(*static_cast<Key*>(key)),
                              std::move(*static_cast<Mapped*>(value)))
                .second;
        };
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
        type.kind = ValueKind::JsonTree;
    } else if constexpr (RecordType<T>) {
        constexpr auto description = T::Describe();
        type.kind = ValueKind::Record;
        type.fields = RecordFields<T>(
            std::make_index_sequence<std::tuple_size_v<decltype(description.fields)>>());
        type.jsonMarkers = MarkedJsonObject<T> ? 1 : 0;
        if constexpr (std::is_base_of_v<Conditionable, T>) {
            type.create = []() -> std::shared_ptr<Conditionable> { return std::make_shared<T>(); };
            type.cast = [](Conditionable* object) -> void* { return dynamic_cast<T*>(object); };
            type.makeRows = [](std::size_t expectedRows) {
                return std::shared_ptr<void>(std::make_shared<RowBlocks<T>>(expectedRows));
            };
            type.newRow = [](void* rows) -> ValueType::NewRow {
                T& record = static_cast<RowBlocks<T>*>(rows)->Add();
                return {&record, &record};
            };
        }
    }
    return type;
}

}  // namespace type_of_detail

template <class T>
const ValueType& TypeOf() {
    static const ValueType type = type_of_detail::Describe<std::remove_cv_t<T>>();
    return type;
}
