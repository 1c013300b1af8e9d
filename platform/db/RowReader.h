#pragma once
// The row a statement is on, read column by column straight from SQLite: no
// value is copied until the caller takes it. A text is a view that holds
// until the next row.
#include <cstdint>
#include <string_view>

struct sqlite3_stmt;

namespace nv {

class RowReader {
public:
    // What a column holds; a blob reads as a text of its bytes, as DbValue
    // takes it.
    enum class Kind { Null, Integer, Real, Text };

    explicit RowReader(sqlite3_stmt* stmt) : stmt_(stmt) {}

    int ColumnCount() const;
    Kind KindOf(int i) const;
    int64_t Integer(int i) const;
    double Real(int i) const;
    std::string_view Text(int i) const;

private:
    sqlite3_stmt* stmt_;
};

} // namespace nv
