// Fuzzes the value syntax: any text parses without failing, converts into a record with every
// kind of field (raising only TableError), and the loader's short cuts give exactly what the
// general reading gives: the direct reading of bare list cells (values, messages and failures),
// and the direct readers of int32, float and int32-list cells (data/direct_cell.h), which must
// give the general reading's value, bit for bit, whenever they take a cell, where the general
// reading logs nothing and raises nothing, and must leave their target alone otherwise; and
// their row forms, which read a cell where it stands in a row, must take the cell exactly when
// the whole-cell forms take it, with the same value, and end it where it ends.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/direct_cell.h"
#include "data/formatter.h"
#include "data/table_error.h"
#include "engine/log.h"
#include "fuzz_check.h"
#include "fuzz_records.h"

namespace {

using fuzz_check::Fail;

template <class List>
struct Outcome {
    bool handled = true;
    List value;
    std::optional<std::string> failure;
    std::vector<std::string> log;

    bool operator==(const Outcome&) const = default;
};

template <class List>
Outcome<List> ReadCell(std::string_view cell, bool direct) {
    Outcome<List> outcome;
    engine::LogCapture capture;
    try {
        if (direct) {
            outcome.handled = Formatter::ReadBareList(cell, TypeOf<List>(), &outcome.value);
        } else {
            FormatTree tree;
            tree.ParseEnclosed('[', cell, ']');
            Formatter::ConvertInto(tree.Root(), TypeOf<List>(), &outcome.value);
        }
    } catch (const TableError& failure) {
        outcome.failure = failure.what();
    }
    for (const engine::LogEntry& entry : capture.Entries()) {
        outcome.log.push_back(entry.message);
    }
    return outcome;
}

template <class List>
void CheckBareListAgrees(std::string_view cell) {
    const Outcome<List> direct = ReadCell<List>(cell, true);
    if (direct.handled && !(direct == ReadCell<List>(cell, false))) {
        Fail("reading a bare list cell differs from parsing it");
    }
}

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// One scalar cell read the general way into `field` of a fresh record; true when that logged
// nothing.
bool ReadScalarCellGenerally(std::string_view cell, const char* field, FuzzRecord& record) {
    engine::LogCapture capture;
    Formatter::AssignObject(&record, *TypeOf<FuzzRecord>().FindField(field), cell);
    return capture.Entries().empty();
}

void CheckDirectCellsAgree(std::string_view cell) {
    constexpr std::int32_t kUntouchedInt = 12345;
    constexpr float kUntouchedFloat = 0.75f;
    std::int32_t number = kUntouchedInt;
    if (direct_cell::ReadInt32(cell, number)) {
        FuzzRecord general;
        if (!ReadScalarCellGenerally(cell, "Id", general) || general.Id != number) {
            Fail("the direct int32 reader differs from the general reading");
        }
    } else if (number != kUntouchedInt) {
        Fail("the direct int32 reader changed a cell it did not take");
    }

    float real = kUntouchedFloat;
    if (direct_cell::ReadFloat(cell, real)) {
        FuzzRecord general;
        if (!ReadScalarCellGenerally(cell, "F", general) || !SameBits(general.F, real)) {
            Fail("the direct float reader differs from the general reading");
        }
    } else if (!SameBits(real, kUntouchedFloat)) {
        Fail("the direct float reader changed a cell it did not take");
    }

    const std::vector<std::int32_t> untouched{kUntouchedInt};
    std::vector<std::int32_t> list = untouched;
    if (direct_cell::ReadInt32List(cell, list)) {
        const Outcome<std::vector<std::int32_t>> general =
            ReadCell<std::vector<std::int32_t>>(cell, false);
        if (general.failure || !general.log.empty() || general.value != list) {
            Fail("the direct int32 list reader differs from parsing the cell");
        }
    } else if (list != untouched) {
        Fail("the direct int32 list reader changed a cell it did not take");
    }
}

// The input as the first cell of a row, which ends at its first tab or CR LF.
void CheckRowFormsAgree(std::string_view text) {
    const std::string row = std::string(text) + "\r\n";
    std::size_t length = 0;
    while (!direct_cell::AtCellEnd(row.data() + length)) {
        ++length;
    }
    const std::string_view cell(row.data(), length);
    const char* const cellEnd = row.data() + length;
    // Taken by both with the same value and end, or by neither with the target untouched.
    auto agree = [&](bool whole, const char* end, bool sameValue, bool untouched) {
        return whole ? end == cellEnd && sameValue : end == nullptr && untouched;
    };

    std::int32_t wholeNumber = 7;
    std::int32_t rowNumber = 7;
    const bool wholeInt = direct_cell::ReadInt32(cell, wholeNumber);
    const char* const intEnd = direct_cell::ReadInt32InRow(row.data(), rowNumber);
    if (!agree(wholeInt, intEnd, wholeNumber == rowNumber, rowNumber == 7)) {
        Fail("the row form of the int32 reader differs from the whole-cell form");
    }

    float wholeReal = 0.75f;
    float rowReal = 0.75f;
    const bool wholeFloat = direct_cell::ReadFloat(cell, wholeReal);
    const char* const floatEnd = direct_cell::ReadFloatInRow(row.data(), rowReal);
    if (!agree(wholeFloat, floatEnd, SameBits(wholeReal, rowReal), SameBits(rowReal, 0.75f))) {
        Fail("the row form of the float reader differs from the whole-cell form");
    }

    const std::vector<std::int32_t> untouched{7};
    std::vector<std::int32_t> wholeList = untouched;
    std::vector<std::int32_t> rowList = untouched;
    const bool wholeInts = direct_cell::ReadInt32List(cell, wholeList);
    const char* const listEnd = direct_cell::ReadInt32ListInRow(row.data(), rowList);
    if (!agree(wholeInts, listEnd, wholeList == rowList, rowList == untouched)) {
        Fail("the row form of the int32 list reader differs from the whole-cell form");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::log::SetEcho(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::size_t end = 0;
    const FormatTree tree = Formatter::Format(text, size / 2, end);
    if (end > text.size()) {
        Fail("end beyond the text");
    }
    (void)tree.Root().ToString();

    try {
        (void)Formatter::ToObject<FuzzRecord>(text);
    } catch (const TableError&) {
    }
    try {
        (void)Formatter::ToObject<std::vector<FuzzPoint>>(text);
    } catch (const TableError&) {
    }

    CheckBareListAgrees<std::vector<std::int32_t>>(text);
    CheckBareListAgrees<Array<std::uint8_t>>(text);
    CheckBareListAgrees<std::vector<float>>(text);
    CheckBareListAgrees<std::vector<bool>>(text);
    CheckBareListAgrees<Array<char>>(text);
    CheckDirectCellsAgree(text);
    CheckRowFormsAgree(text);
    return 0;
}
