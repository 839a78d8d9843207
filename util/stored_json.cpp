/*
 * Builds the warning text that Read logs when a key's stored JSON fails to parse.
 */
#include "util/stored_json.h"

namespace stored_json {

std::string UnreadableMessage(std::string_view key) {
    std::string message = "Stored value of \"";
    message.append(key).append("\" cannot be read; it is ignored until it is saved again");
    return message;
}

}  // namespace stored_json
