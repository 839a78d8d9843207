/*
 * Looks up record fields by name and reads enum members from text. Describe() installs ParseEnum
 * as the parse operation of each enum type, and ParseEnum stores its result through that type's
 * enumSet.
 */
#include "data/value_type.h"

#include "data/scalar_text.h"
#include "data/type_of.h"

std::string FieldInfo::Description() const {
    std::string description = Type().name;
    description += ' ';
    description += name;
    return description;
}

// Exact, case-sensitive match; the first of equal names wins. The pointer refers into `fields`, so
// it lasts only while that vector is unchanged.
const FieldInfo* ValueType::FindField(std::string_view fieldName) const {
    for (const FieldInfo& field : fields) {
        if (field.name == fieldName) {
            return &field;
        }
    }
    return nullptr;
}

namespace type_of_detail {

// An enum member by name in any letter case, or by its number.
bool ParseEnum(const ValueType& self, std::string_view text, void* out, std::string& error) {
    const std::string_view word = scalar_text::Trim(text);
    // A leading sign or digit commits the text to the number path; it is never tried as a name
    // afterwards.
    const bool numeric = !word.empty() && (word.front() == '-' || word.front() == '+' ||
                                           (word.front() >= '0' && word.front() <= '9'));
    if (numeric) {
        std::int64_t number = 0;
        if (scalar_text::ReadInteger(word, number) == scalar_text::Status::Ok) {
            // Only listed values pass: with members 1, 2 and 3, "7" fails and `out` stays
            // untouched.
            for (const EnumMember& member : self.members) {
                if (member.value == number) {
                    self.enumSet(out, number);
                    return true;
                }
            }
        }
        error.assign("no member of ");
        error.append(self.name).append(" has the value \"").append(text).append("\"");
        return false;
    }
    for (const EnumMember& member : self.members) {
        if (scalar_text::EqualsIgnoreCase(member.name, word)) {
            self.enumSet(out, member.value);
            return true;
        }
    }
    error.assign(1, '"');
    error.append(text).append("\" names no member of ").append(self.name);
    return false;
}

}  // namespace type_of_detail
