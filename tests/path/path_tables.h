// Table texts for the path tests, in the game's table format (CR LF lines, tab cells), and
// typed tables built from them by the game's own loader.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "data/table_database.h"
#include "data/table_t.h"
#include "data/type_of.h"

namespace path_test {

// Lines joined with CR LF, the last one too.
inline std::string TableText(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

template <class T>
std::shared_ptr<TableT<T>> MakeTable(const std::string& name, const std::string& text) {
    std::shared_ptr<Table> table = TableDatabase::LoadByString(TypeOf<T>(), text, name, "");
    EXPECT_TRUE(table) << name << " did not load";
    return std::make_shared<TableT<T>>(table ? table : std::make_shared<Table>());
}

}  // namespace path_test
