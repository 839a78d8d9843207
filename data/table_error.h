// TableError: the failure the table layer raises to its caller instead of logging it: reading
// values into an unsuitable target ("type error"), two dictionary entries whose keys read as the
// same key, a list element of a plain type that cannot be read, and a record that cannot be
// made. The table loader catches it per table, reports it and keeps no part of that table.
#pragma once

#include <stdexcept>
#include <string>

class TableError : public std::runtime_error {
public:
    explicit TableError(const std::string& message) : std::runtime_error(message) {}
};
