// JsonObjectAttribute: the marker that makes the table loader read a field's cells as JSON text
// instead of the value syntax. It marks a field when passed after the member in Field(...), and
// a record type when the type declares `using JsonObject = JsonObjectAttribute;` (every field
// of that type is then read as JSON). It has no fields; only its presence counts.
#pragma once

struct JsonObjectAttribute {};
