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

    // A column's kind and its value of that kind (a text is a view that
    // holds until the next row).
    struct Value {
        Kind kind = Kind::Null;
        int64_t integer = 0;
        double real = 0;
        std::string_view text;
    };

    int ColumnCount() const;
    // The kind and the value in one look at the column: a row read whole
    // costs about half the calls into SQLite of KindOf() and a value each.
    Value At(int i) const;
    Kind KindOf(int i) const;
    int64_t Integer(int i) const;
    double Real(int i) const;
    std::string_view Text(int i) const;

private:
    sqlite3_stmt* stmt_;
};

} // namespace nv
