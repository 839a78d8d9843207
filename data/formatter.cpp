/*
 * Converts parsed cell values to typed objects by walking a FormatNode tree and a ValueType
 * description side by side. ConvertInto picks a reader by the target's kind; the container and
 * record readers call it again for nested values, and scalars end in ConvertText, which runs the
 * type's own parse function. Results go through untyped pointers, so a pointer must always address
 * an object of the type passed with it. A false result means nothing was converted, and the caller
 * decides whether to keep a default, skip the entry or throw. ReadBareList bypasses the tree for
 * flat lists of primitives.
 */
#include "data/formatter.h"

#include <string>
#include <vector>

#include "data/table_error.h"
#include "engine/log.h"

namespace {

// A value of a type to convert into before it is moved into its container, so that a value
// that converts to none leaves nothing half-read behind. Containers reuse one for all their
// elements, resetting it after each move.
struct Scratch {
    explicit Scratch(const ValueType& type) : box(type.make()), value(type.unbox(box)) {}
    // Must stay declared before value: members initialise in declaration order, and value points
    // at the object held in box.
    std::any box;
    void* value;
};

void LogConversionFailure(std::string_view valueText, const ValueType& type,
                          std::string_view reason) {
    // C++ has no call trace to show; the last part names where the conversion failed instead.
    engine::log::Error(engine::Format("objValue:{0} type:{1} enum:{2} <=> {3} {4}", valueText,
                                      type.name, type.kind == ValueKind::Enum, reason,
                                      "at Formatter::ConvertType"));
}

// Scalar conversion of text: the one place conversion failures are logged.
bool ConvertText(std::string_view text, const ValueType& type, void* out) {
    std::string reason;
    // A type without a parse function takes the same logged failure path as text that does not
    // parse.
    if (!type.parse) {
        reason = "text cannot be converted to " + type.name;
    } else if (type.parse(type, text, out, reason)) {
        return true;
    }
    LogConversionFailure(text, type, reason);
    return false;
}

// Only text reaches a parse function. None, lists and dictionaries are logged here, so a caller
// need not log a false result again.
bool ConvertScalar(FormatNode value, const ValueType& type, void* out) {
    switch (value.kind()) {
        case FormatKind::Text:
            return ConvertText(value.text(), type, out);
        case FormatKind::None:
            LogConversionFailure("", type, "no value to convert to " + type.name);
            return false;
        case FormatKind::List:
        case FormatKind::Dictionary:
            LogConversionFailure(value.ToString(), type,
                                 (value.kind() == FormatKind::List ? "a list" : "a dictionary") +
                                     std::string(" cannot be converted to ") + type.name);
            return false;
    }
    return false;
}

// Every field named by an entry of `dict` that holds a value; other fields keep theirs.
void AssignFields(void* object, const ValueType& type, FormatNode dict) {
    // Walks the type's fields rather than the entries, so an entry naming no field is ignored.
    // Find gives a none node for a missing name, which makes a missing entry and a none entry
    // alike. A failed conversion is not passed on, and the remaining fields are still assigned.
    for (const FieldInfo& field : type.fields) {
        const FormatNode entry = dict.Find(field.name);
        if (!entry.IsNone()) {
            Formatter::ConvertInto(entry, field.Type(), field.In(object));
        }
    }
}

bool ReadArray(FormatNode value, const ValueType& type, void* out) {
    if (value.kind() != FormatKind::List) {
        return false;
    }
    const ValueType& element = type.element();
    // Comes after the kind check, so a value that is not a list leaves the target's size and
    // elements alone.
    type.resize(out, value.size());
    std::size_t index = 0;
    Scratch scratch(element);
    for (FormatNode item : value) {
        if (Formatter::ConvertInto(item, element, scratch.value)) {
            type.setAt(out, index, scratch.value);
            element.reset(scratch.value);
        }
        // Advances for failed items too, keeping later ones in position: if x does not convert,
        // [1,x,3] sets elements 0 and 2 and leaves element 1 as resize made it.
        ++index;
    }
    return true;
}

bool ReadList(FormatNode value, const ValueType& type, void* out) {
    if (value.kind() != FormatKind::List) {
        return false;
    }
    const ValueType& element = type.element();
    type.clear(out);
    type.reserve(out, value.size());
    std::size_t index = 0;
    Scratch scratch(element);
    for (FormatNode item : value) {
        // An element that converts to none is stored empty, but a plain value has no empty
        // form: storing its initial value would invent data, so the whole value fails.
        if (!Formatter::ConvertInto(item, element, scratch.value) && element.IsPlain()) {
            throw TableError(engine::Format("element {0} of {1} cannot be read as {2}: {3}", index,
                                            type.name, element.name, item.ToString()));
        }
        // Also reached when a non-plain element failed; it is appended in its initial state, so
        // the list keeps one element per item.
        type.append(out, scratch.value);
        element.reset(scratch.value);
        ++index;
    }
    return true;
}

bool ReadDictionary(FormatNode value, const ValueType& type, void* out) {
    if (value.kind() != FormatKind::Dictionary) {
        return false;
    }
    const ValueType& keyType = type.key();
    const ValueType& valueType = type.element();
    type.clear(out);
    for (FormatNode entry : value) {
        Scratch key(keyType);
        // Keys are plain text in the tree, not nodes, so they skip ConvertInto. An entry whose key
        // does not convert is logged and dropped, and the rest are still read.
        if (!ConvertText(entry.key(), keyType, key.value)) {
            continue;
        }
        // A value that converts to none is stored at its initial value.
        Scratch mapped(valueType);
        Formatter::ConvertInto(entry, valueType, mapped.value);
        // The tree has already merged entries with identical key text, so a refusal here means
        // different texts gave equal keys, as 1 and 01 would if both parse to the number 1.
        if (!type.insert(out, key.value, mapped.value)) {
            throw TableError("An item with the same key has already been added. Key: " +
                             std::string(entry.key()));
        }
    }
    return true;
}

bool ReadRecord(FormatNode value, const ValueType& type, void* out) {
    if (value.kind() != FormatKind::Dictionary) {
        return false;
    }
    // Fields the dictionary does not name end at their initial values, unlike in AssignObject,
    // which keeps them. An empty dictionary therefore succeeds and yields a freshly reset record.
    type.reset(out);
    if (value.size() > 0) {
        AssignFields(out, type, value);
    }
    return true;
}

}  // namespace

// Nodes point back at their tree object, so keep the returned tree in a variable for as long as
// its nodes are used.
FormatTree Formatter::Format(std::string_view fmtstr) {
    FormatTree tree;
    tree.Parse(fmtstr);
    return tree;
}

FormatTree Formatter::Format(std::string_view fmtstr, std::size_t begin, std::size_t& end) {
    FormatTree tree;
    // The result can serve as the next begin: reading 10,20 from 0 sets end to 3, where 20 starts.
    end = tree.Parse(fmtstr, begin);
    return tree;
}

bool Formatter::ConvertInto(FormatNode value, const ValueType& type, void* out) {
    switch (type.kind) {
        case ValueKind::Array:
            return ReadArray(value, type, out);
        case ValueKind::List:
            return ReadList(value, type, out);
        case ValueKind::Dictionary:
            return ReadDictionary(value, type, out);
        case ValueKind::Text:
            // Text and enum targets check the kind themselves, so a none, list or dictionary value
            // fails silently here, while the default branch logs it.
            return value.kind() == FormatKind::Text && ConvertText(value.text(), type, out);
        case ValueKind::Enum:
            return value.kind() == FormatKind::Text && !value.text().empty() &&
                   ConvertText(value.text(), type, out);
        case ValueKind::Record:
            return ReadRecord(value, type, out);
        case ValueKind::JsonTree:
            return false;  // JSON trees come only from JSON text
        default:
            return ConvertScalar(value, type, out);
    }
}

std::any Formatter::ToObject(const ValueType& type, std::string_view fmtstr) {
    const FormatTree tree = Format(fmtstr);
    // Tested before converting because ConvertScalar would log a none value as a failure.
    if (tree.Root().IsNone()) {
        return {};
    }
    return ToObject(type, tree.Root());
}

std::any Formatter::ToObject(const ValueType& type, FormatNode fmtObject) {
    Scratch scratch(type);
    if (!ConvertInto(fmtObject, type, scratch.value)) {
        return {};
    }
    // A member is not moved implicitly on return, so without std::move the whole value would be
    // copied.
    return std::move(scratch.box);
}

// Reads the text as it stands, without the parser, so quotes and separators reach the parse
// function unchanged.
std::any Formatter::ConvertType(std::string_view objValue, const ValueType& type) {
    Scratch scratch(type);
    if (!ConvertText(objValue, type, scratch.value)) {
        return {};
    }
    return std::move(scratch.box);
}

std::any Formatter::ConvertType(FormatNode objValue, const ValueType& type) {
    Scratch scratch(type);
    if (!ConvertScalar(objValue, type, scratch.value)) {
        return {};
    }
    return std::move(scratch.box);
}

void Formatter::AssignObject(void* object, const ValueType& objectType, FormatNode dict,
                             const ValueType* type) {
    const ValueType& target = type ? *type : objectType;
    // Types are compared by address, so an equal description held in another object is refused.
    // This check precedes the one on dict and throws even when there is nothing to assign.
    if (target.kind != ValueKind::Record || &target != &objectType) {
        throw TableError("type error");
    }
    if (dict.kind() == FormatKind::Dictionary) {
        AssignFields(object, target, dict);
    }
}

void Formatter::AssignObject(void* object, const ValueType& objectType, std::string_view fmtstr,
                             const ValueType* type) {
    const FormatTree tree = Format(fmtstr);
    const FormatNode root = tree.Root();
    // Tested before the target's type, so text without entries returns quietly even for a target
    // that is not a record.
    if (root.kind() == FormatKind::Dictionary && root.size() > 0) {
        AssignObject(object, objectType, root, type);
    }
}

void Formatter::AssignObject(void* record, const FieldInfo& field, std::string_view fmtstr) {
    FormatTree scratch;
    AssignObject(record, field, fmtstr, scratch);
}

void Formatter::AssignObject(void* record, const FieldInfo& field, std::string_view fmtstr,
                             FormatTree& scratch) {
    const ValueType& type = field.Type();
    void* target = field.In(record);
    // Parsing would cut such cells short: a text cell a,b would become just a.
    if (type.IsPrimitive() || type.kind == ValueKind::Text) {
        ConvertText(fmtstr, type, target);
        return;
    }
    if (type.kind == ValueKind::Enum) {
        if (!fmtstr.empty()) {
            ConvertText(fmtstr, type, target);
        }
        return;
    }
    scratch.Parse(fmtstr);
    if (!scratch.Root().IsNone()) {
        // A list field needs its brackets here: the cell 10,20 parses as the text 10, which
        // ReadList rejects, leaving the field unchanged.
        ConvertInto(scratch.Root(), type, target);
    }
}

bool Formatter::ReadBareList(std::string_view cell, const ValueType& type, void* out) {
    if ((type.kind != ValueKind::Array && type.kind != ValueKind::List) ||
        !type.element().IsPrimitive()) {
        return false;
    }
    // The elements as the parser reads them: each starts at its first non-white character and
    // runs to the next comma, white space before the comma included. A blank piece after the
    // last comma is a trailing separator and adds nothing; a blank piece anywhere else is an
    // empty element, which only the parser reads, as it does quotes, brackets and braces.
    constexpr std::size_t kInline = 16;
    std::string_view inlinePieces[kInline];
    std::vector<std::string_view> morePieces;
    std::size_t count = 0;
    std::size_t begin = 0;
    // Runs one step past the end, where a pretend separator closes the last piece. In 10,20, the
    // real commas at 2 and 5 close both numbers, and step 6 finds the blank tail and stops.
    for (std::size_t i = 0; i <= cell.size(); ++i) {
        const char c = i < cell.size() ? cell[i] : Token::fragmentSeparator;
        if (c == Token::stringScope || c == Token::listStart || c == Token::listEnd ||
            c == Token::dictionaryStart || c == Token::dictionaryEnd) {
            return false;
        }
        if (c != Token::fragmentSeparator) {
            continue;
        }
        // All pieces are collected before anything is written, which is what lets a late bracket
        // or quote still return false with the target untouched.
        std::string_view piece = cell.substr(begin, i - begin);
        piece.remove_prefix(scalar_text::SkipWhiteSpace(piece, 0));
        begin = i + 1;
        if (piece.empty()) {
            // Only the blank piece at the very end is accepted, so an empty cell gives a count of
            // 0 and an empty list.
            if (i < cell.size()) {
                return false;
            }
            break;
        }
        if (count < kInline) {
            inlinePieces[count] = piece;
        } else {
            morePieces.push_back(piece);
        }
        ++count;
    }
    auto piece = [&](std::size_t i) {
        // Pieces 0 to 15 sit in the stack array; piece 16 is the first in morePieces.
        return i < kInline ? inlinePieces[i] : morePieces[i - kInline];
    };

    const ValueType& element = type.element();
    // Shared by all elements without a reset, since its value is used only after ConvertText has
    // succeeded for the current piece.
    Scratch scratch(element);
    if (type.kind == ValueKind::Array) {
        type.resize(out, count);
        for (std::size_t i = 0; i < count; ++i) {
            if (ConvertText(piece(i), element, scratch.value)) {
                type.setAt(out, i, scratch.value);
            }
        }
        return true;
    }
    type.clear(out);
    type.reserve(out, count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!ConvertText(piece(i), element, scratch.value)) {
            // Quote renders the piece as ToString renders a text node, so the message matches the
            // one ReadList throws.
            throw TableError(engine::Format("element {0} of {1} cannot be read as {2}: {3}", i,
                                            type.name, element.name, FormatNode::Quote(piece(i))));
        }
        type.append(out, scratch.value);
    }
    return true;
}

void Formatter::Serialize(std::ostream& writer, const void* object) {}
