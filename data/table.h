// Table: one loaded table, a map from each row's key to the record built from that row. Records
// are kept in the order their keys were first stored (for a loaded table, the row order of the
// file); storing again under a key replaces the record in place. Nothing is ever removed.
//
// A table is filled by one loader before it is shared and only read afterwards; it takes no
// locks. Lookup by key is a hash lookup; the floor lookup walks every key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/conditionable.h"
#include "data/int32_index.h"
#include "data/table_key.h"

struct ValueType;

class Table : public Conditionable {
public:
    using Section = std::shared_ptr<Conditionable>;

    // The record type the table was built for; null for a table filled in code.
    const ValueType* type = nullptr;
    // The digest of the text the table was built from (32 upper-case hex digits); empty for a
    // table filled in code.
    std::string md5;

    // The record stored under `id`, or empty when there is none.
    Section GetSection(const TableKey& id) const;
    Section operator[](const TableKey& id) const { return GetSection(id); }
    // Stores `section` under `id`, replacing what was there; an empty key is ignored.
    void SetSection(const TableKey& id, Section section);
    int count() const { return static_cast<int>(rows_.size()); }
    // The record under `id`; otherwise the one with the largest positive 32-bit integer key
    // below `id` read as an integer, or the record under key 0 when no positive key is below it.
    Section GetSectionEqualOrLess(const TableKey& id) const;

    // Room for this many rows, so a loader that knows its row count does not rehash.
    void Reserve(std::size_t rows);

    // Walks the records in key order of first insertion. Stays valid while records are added.
    class Iterator {
    public:
        Iterator(const Table* table, std::size_t index) : table_(table), index_(index) {}
        const Section& operator*() const { return table_->rows_[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        const Table* table_;
        std::size_t index_;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, rows_.size()}; }

private:
    // Row number of each key. Every table of the game is keyed by a 32-bit integer, so those
    // keys have a map of their own that hashes a plain int.
    const std::size_t* FindRow(const TableKey& id) const;

    std::vector<Section> rows_;
    Int32Index int32Rows_;
    std::unordered_map<TableKey, std::size_t, TableKeyHash> otherRows_;
};
