// StoredJson: lists and records kept as JSON text under a key of the save store, written in the
// one stored form (util/json_writer.h) and read back (util/json_reader.h).
//
// A stored text that cannot be read is treated as absent: the reader logs a warning naming the
// key and leaves the target as it was. The text itself stays in the store, untouched, until the
// owner next saves that key, so a damaged value can still be looked at.
//
// Limits: main thread only, like the store.
#pragma once

#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/store.h"
#include "util/json_reader.h"
#include "util/json_writer.h"

namespace stored_json {

enum class ReadResult { Absent, Read, Unreadable };

// The warning logged for a key whose text cannot be read.
std::string UnreadableMessage(std::string_view key);

// Reads the text stored under `key` into `out`.
template <class T>
ReadResult Read(std::string_view key, T& out) {
    engine::Store& store = engine::Store::Current();
    if (!store.HasKey(key)) {
        return ReadResult::Absent;
    }
    if (!json_reader::FromJson(store.GetText(key), out)) {
        engine::log::Warning(UnreadableMessage(key));
        return ReadResult::Unreadable;
    }
    return ReadResult::Read;
}

// Stores the JSON form of `value` under `key`; false when the store could not keep it (logged
// by the store).
template <class T>
bool Write(std::string_view key, const T& value) {
    return engine::Store::Current().SetText(key, json_writer::ToJson(value));
}

}  // namespace stored_json
