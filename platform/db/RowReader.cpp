#include "platform/db/RowReader.h"

#include <sqlite3.h>

namespace nv {

int RowReader::ColumnCount() const
{
    return sqlite3_column_count(stmt_);
}

RowReader::Value RowReader::At(int i) const
{
    // The column's own value, read in place. SQLite calls it unprotected:
    // safe where one thread uses the connection at a time, as the
    // connections here are opened for (without SQLite's mutex).
    sqlite3_value* v = sqlite3_column_value(stmt_, i);
    Value out;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out.kind = Kind::Integer;
        out.integer = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT:
        out.kind = Kind::Real;
        out.real = sqlite3_value_double(v);
        break;
    case SQLITE_NULL: break;
    default: {
        out.kind = Kind::Text;
        const void* p = sqlite3_value_blob(v);
        const auto n = static_cast<size_t>(sqlite3_value_bytes(v));
        if (p) out.text = std::string_view(static_cast<const char*>(p), n);
        break;
    }
    }
    return out;
}

RowReader::Kind RowReader::KindOf(int i) const
{
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER: return Kind::Integer;
    case SQLITE_FLOAT: return Kind::Real;
    case SQLITE_NULL: return Kind::Null;
    default: return Kind::Text;
    }
}

int64_t RowReader::Integer(int i) const
{
    return sqlite3_column_int64(stmt_, i);
}

double RowReader::Real(int i) const
{
    return sqlite3_column_double(stmt_, i);
}

std::string_view RowReader::Text(int i) const
{
    const void* p = sqlite3_column_blob(stmt_, i);
    const auto n = static_cast<size_t>(sqlite3_column_bytes(stmt_, i));
    return p ? std::string_view(static_cast<const char*>(p), n) : std::string_view();
}

} // namespace nv
