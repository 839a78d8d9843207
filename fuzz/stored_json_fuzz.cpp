// Fuzzes the reading of stored JSON values (owned roles, gift bags, the current role,
// advertisement counters, the reward box offer, the box clock's anchor): any text is either
// refused, leaving the target untouched, or read; what is read, written in the stored form and
// read again gives the same text, and that text is plain ASCII with no white space outside
// strings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "game/collection/ad_role.h"
#include "game/collection/box_clock.h"
#include "game/collection/box_reward_config.h"
#include "game/collection/role_config.h"
#include "game/collection/role_gift_bage_cofig.h"
#include "util/json_reader.h"
#include "util/json_writer.h"

namespace {

using fuzz_check::Fail;

void CheckStoredForm(std::string_view text) {
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte > 126) {
            Fail("a character outside 32..126 was written", text);
        }
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == ' ') {
            Fail("white space outside a string", text);
        }
    }
}

template <class T>
void RoundTrip(std::string_view input, const T& untouched) {
    T value = untouched;
    if (!json_reader::FromJson(input, value)) {
        if (json_writer::ToJson(value) != json_writer::ToJson(untouched)) {
            Fail("a refused text changed its target", input);
        }
        return;
    }
    const std::string written = json_writer::ToJson(value);
    CheckStoredForm(written);
    T again;
    if (!json_reader::FromJson(written, again)) {
        Fail("the stored form of a read value cannot be read", written);
    }
    if (json_writer::ToJson(again) != written) {
        Fail("reading the stored form back changed it", written);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    RoleConfig role;
    role.Id = 42;
    role.RoleName = "未动";
    RoundTrip(input, std::vector<RoleConfig>{role});
    RoundTrip(input, role);
    RoundTrip(input, std::vector<RoleGiftBageCofig>{});
    RoundTrip(input, std::vector<AdRole>{{3, 1}});
    RoundTrip(input, std::vector<BoxRewardConfig>{});
    RoundTrip(input, BoxClock::Anchor{"boot", 1, 2});
    return 0;
}
