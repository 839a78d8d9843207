// Strict reading of the animation and skeleton JSON documents. Every reader takes the place in
// the document it reads ("states[2].clip") so that a failure names exactly what is wrong; the
// first failure throws DataError, which the loaders turn into one logged error and no result.
//
// Only the loaders use this: nothing outside them ever sees a DataError.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/graphics.h"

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

}  // namespace engine::internal
