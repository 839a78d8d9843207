/*
 * Maps keys to row numbers and row numbers to records. 32-bit integer keys go to int32Rows_, all
 * others to otherRows_, and both number rows in the same rows_.
 */
#include "data/table.h"

#include <utility>

std::size_t Table::FindRow(const TableKey& id) const {
    if (const auto* key = std::get_if<std::int32_t>(&id.value())) {
        return int32Rows_.Find(*key);
    }
    auto found = otherRows_.find(id);
    return found == otherRows_.end() ? Int32Index::kNone : found->second;
}

std::size_t Table::RowFor(const TableKey& id) {
    if (const auto* key = std::get_if<std::int32_t>(&id.value())) {
        return RowFor(*key);
    }
    // The size is used only for a new key. That row does not exist yet, so the caller must store
    // it before asking for another new key's row, or both would share one number.
    return otherRows_.try_emplace(id, rows_.size()).first->second;
}

Table::Section Table::SectionAt(std::size_t row) const {
    if (!owners_.empty() && owners_[row]) {
        return owners_[row];
    }
    Conditionable* const stored = rows_[row];
    // The result points at the record but shares ownership of the whole row store.
    return stored ? Section(rowStore_, stored) : nullptr;
}

Table::Section Table::GetSection(const TableKey& id) const {
    const std::size_t row = FindRow(id);
    return row == Int32Index::kNone ? nullptr : SectionAt(row);
}

void Table::SetSection(const TableKey& id, Section section) {
    if (id.empty()) {
        return;
    }
    StoreRow(RowFor(id), std::move(section));
}

void Table::StoreRow(std::size_t row, Section owned) {
    // This comes first because it appends a new row to rows_; the resize then covers it and gives
    // earlier rows null owners.
    StoreRow(row, owned.get());
    if (owners_.empty()) {
        owners_.resize(rows_.size());
    }
    owners_[row] = std::move(owned);
}

Table::Section Table::GetSectionEqualOrLess(const TableKey& id) const {
    // A key whose record is empty does not count as exact, and the search goes on.
    if (Section exact = GetSection(id)) {
        return exact;
    }
    const std::optional<std::int32_t> target = id.ToInt32();
    if (!target) {
        return nullptr;
    }
    // Every key counts, whatever its type, read as an integer.
    std::int32_t best = 0;
    // With keys 10, 20 and 30 and target 25, best moves from 0 to 10 to 20, whatever the visiting
    // order.
    auto consider = [&](std::optional<std::int32_t> key) {
        if (key && *key > best && *key < *target) {
            best = *key;
        }
    };
    int32Rows_.ForEachKey(consider);
    for (const auto& entry : otherRows_) {
        consider(entry.first.ToInt32());
    }
    return GetSection(TableKey(best));
}

void Table::Reserve(std::size_t rows) {
    rows_.reserve(rows);
    int32Rows_.Reserve(rows);
}
