// Table builder: turns one table text into a Table of records of one record type; the reading
// half of TableDatabase::LoadByString (data/table_database.h states the text format).
//
// Columns are resolved to fields once, at the header. Each column then has a reader chosen for
// its field: the plain ints, floats, texts and int lists the game's tables are made of are read
// straight into the record (data/direct_cell.h) when the cell has their usual shape; every
// other cell, and every other kind of field, goes through the general reader (Formatter, or
// JSON for marked fields), which alone decides values, messages and failures for them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "data/table.h"
#include "data/value_type.h"

namespace table_builder {

// The table of `type` that `text` holds, its digest left for the caller to set; none when the
// text holds no table (with the key-column error logged when that is why). Raises TableError
// and any failure of record creation, which abandon the whole table.
std::shared_ptr<Table> Build(const ValueType& type, std::string_view text,
                             const std::string& tableName);

}  // namespace table_builder
