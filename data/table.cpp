#include "data/table.h"

#include <utility>

const std::size_t* Table::FindRow(const TableKey& id) const {
    if (const auto* key = std::get_if<std::int32_t>(&id.value())) {
        return int32Rows_.Find(*key);
    }
    auto found = otherRows_.find(id);
    return found == otherRows_.end() ? nullptr : &found->second;
}

Table::Section Table::GetSection(const TableKey& id) const {
    const std::size_t* row = FindRow(id);
    return row ? rows_[*row] : nullptr;
}

void Table::SetSection(const TableKey& id, Section section) {
    if (id.empty()) {
        return;
    }
    const std::size_t next = rows_.size();
    std::size_t row = next;
    if (const auto* key = std::get_if<std::int32_t>(&id.value())) {
        row = int32Rows_.Insert(*key, next).first;
    } else {
        row = otherRows_.try_emplace(id, next).first->second;
    }
    if (row == next) {
        rows_.push_back(std::move(section));
    } else {
        rows_[row] = std::move(section);
    }
}

Table::Section Table::GetSectionEqualOrLess(const TableKey& id) const {
    if (Section exact = GetSection(id)) {
        return exact;
    }
    const std::optional<std::int32_t> target = id.ToInt32();
    if (!target) {
        return nullptr;
    }
    // Every key counts, whatever its type, read as an integer.
    std::int32_t best = 0;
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
