// Strict reading of the animation and skeleton JSON documents. Every reader takes the place in
// the document it reads ("states[2].clip") so that a failure names exactly what is wrong; the
// first failure throws DataError, which the loaders turn into one logged error and no result.
//
// Only the loaders use this: nothing outside them ever sees a DataError.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/graphics.h"
#include "engine/log.h"

namespace engine::internal {

using Json = nlohmann::json;

class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& where, std::string_view what);

// Parses a whole document; a syntax error becomes a DataError saying where it is.
Json ParseDocument(std::string_view text);

std::string Child(const std::string& where, std::string_view key);
std::string Index(const std::string& where, std::size_t index);

// The object at `where`, or a failure naming what it is instead.
const Json& RequireObject(const Json& value, const std::string& where);
const Json& RequireArray(const Json& value, const std::string& where);
// A member that must be there.
const Json& Require(const Json& object, std::string_view key, const std::string& where);
// A member that may be left out (null counts as left out).
const Json* Optional(const Json& object, std::string_view key);

// Finite numbers that fit a float; integers that fit an int.
float ReadFloat(const Json& value, const std::string& where);
int ReadInt(const Json& value, const std::string& where);
bool ReadBool(const Json& value, const std::string& where);
std::string ReadString(const Json& value, const std::string& where);
// A non-empty name.
std::string ReadName(const Json& value, const std::string& where);
// "#RRGGBB" or "#RRGGBBAA".
Color ReadColor(const Json& value, const std::string& where);

float OptionalFloat(const Json& object, std::string_view key, const std::string& where,
                    float fallback);
bool OptionalBool(const Json& object, std::string_view key, const std::string& where,
                  bool fallback);

// Fails when a key time is before the one ahead of it: curves are evaluated by walking forward.
void RequireAscending(float previous, float time, const std::string& where);

// Parses `json` and reads it with `read(document)` into a shared T; any fault is logged once as
// "<kind> '<source>': <what went wrong>" and gives null, so bad data never stops the game.
template <class T, class Read>
std::shared_ptr<const T> ReadDocumentLogged(std::string_view json, std::string_view kind,
                                            std::string_view sourceName, Read read) {
    try {
        return std::make_shared<const T>(read(ParseDocument(json)));
    } catch (const DataError& e) {
        log::Error(Format("{0} '{1}': {2}", kind, sourceName, e.what()));
    } catch (const std::exception& e) {
        // Anything else the reader meets (out of memory on a huge document) is bad data too.
        log::Error(Format("{0} '{1}': cannot be read ({2})", kind, sourceName, e.what()));
    }
    return nullptr;
}

}  // namespace engine::internal
