// TableT<T>: a typed view of a Table that hands out records of one record type. It owns
// nothing but its reference to the table; many views may share one table. A record of another
// type reads as empty, both by key and in iteration (one type check per record).
#pragma once

#include <cstddef>
#include <memory>

#include "data/conditionable.h"
#include "data/table.h"

template <class T>
class TableT : public Conditionable {
public:
    explicit TableT(std::shared_ptr<Table> _table) : table(std::move(_table)) {}

    std::shared_ptr<Table> table;

    std::shared_ptr<T> GetSection(const TableKey& id) const {
        return table ? std::dynamic_pointer_cast<T>(table->GetSection(id)) : nullptr;
    }
    std::shared_ptr<T> operator[](const TableKey& id) const { return GetSection(id); }
    void SetSection(const TableKey& id, std::shared_ptr<T> _section) {
        if (table) {
            table->SetSection(id, std::move(_section));
        }
    }
    std::shared_ptr<T> GetSectionEqualOrLess(const TableKey& id) const {
        return table ? std::dynamic_pointer_cast<T>(table->GetSectionEqualOrLess(id)) : nullptr;
    }
    int count() const { return table ? table->count() : 0; }

    // Walks the table's records in order, each as a T (empty for a record of another type).
    class Iterator {
    public:
        explicit Iterator(Table::Iterator position) : position_(position) {}
        std::shared_ptr<T> operator*() const { return std::dynamic_pointer_cast<T>(*position_); }
        Iterator& operator++() {
            ++position_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return position_ == other.position_; }

    private:
        Table::Iterator position_;
    };
    Iterator begin() const {
        return Iterator(table ? table->begin() : Table::Iterator(nullptr, 0));
    }
    Iterator end() const { return Iterator(table ? table->end() : Table::Iterator(nullptr, 0)); }
};
