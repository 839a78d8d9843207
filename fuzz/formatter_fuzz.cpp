// Fuzzes the value syntax: any text parses without failing, converts into a record with every
// kind of field (raising only TableError), and the loader's direct reading of bare list cells
// gives exactly what parsing the cell gives: values, messages and failures.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/formatter.h"
#include "data/table_error.h"
#include "engine/log.h"
#include "fuzz_records.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "formatter_fuzz: %s\n", what);
    std::abort();
}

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::log::SetEcho(false);
        return true;
    }();
    (void)quiet;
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
    return 0;
}
