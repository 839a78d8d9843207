// Table: one loaded table, a map from each row's key to the record built from that row. Records
// are kept in the order their keys were first stored (for a loaded table, the row order of the
// file); storing again under a key replaces the record in place. Nothing is ever removed.
//
// A table is filled by one loader before it is shared and only read afterwards; it takes no
// locks. Lookup by key is one array or hash lookup (data/int32_index.h for the usual 32-bit
// integer keys); the floor lookup walks every key.
//
// A loaded table keeps its records in one row store: each record it hands out shares ownership
// of that store, so a record stays alive while any reference to it is held, even after its
// table is gone. Per row the table keeps only a plain pointer into the store (a record stored
// from code keeps its own reference beside it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/conditionable.h"
#include "data/int32_index.h"
#include "data/table_digest.h"
#include "data/table_key.h"

struct ValueType;

namespace table_builder {
class TableFiller;
}

class Table : public Conditionable {
public:
    using Section = std::shared_ptr<Conditionable>;

    // The record type the table was built for; null for a table filled in code.
    const ValueType* type = nullptr;
    // The digest of the text the table was built from (32 upper-case hex digits); empty for a
    // table filled in code. Reads as a string.
    TableDigest md5;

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
        Section operator*() const { return table_->SectionAt(index_); }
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
    friend class table_builder::TableFiller;

    // Row number of each key. Every table of the game is keyed by a 32-bit integer, so those
    // keys have a map of their own that hashes a plain int.
    std::size_t FindRow(const TableKey& id) const;  // Int32Index::kNone when absent
    std::size_t RowFor(const TableKey& id);         // a new row at the end for a new key
    std::size_t RowFor(std::int32_t id) { return int32Rows_.Insert(id, rows_.size()).first; }
    // Stores a record at `row` (rows_.size() for a new last row): one kept by the row store,
    // or one stored from code with its own owner.
    void StoreRow(std::size_t row, Conditionable* stored) {
        if (row == rows_.size()) {
            rows_.push_back(stored);
            if (!owners_.empty()) {
                owners_.emplace_back();
            }
        } else {
            rows_[row] = stored;
            if (!owners_.empty()) {
                owners_[row] = nullptr;
            }
        }
    }
    void StoreRow(std::size_t row, Section owned);
    Section SectionAt(std::size_t row) const;

    std::vector<Conditionable*> rows_;
    // Empty while every row lives in rowStore_; otherwise the owner of each row, null for the
    // rows in rowStore_ and for empty rows.
    std::vector<Section> owners_;
    std::shared_ptr<void> rowStore_;
    Int32Index int32Rows_;
    std::unordered_map<TableKey, std::size_t, TableKeyHash> otherRows_;
};
