/*
 * Wraps one SQLite prepared statement and turns SQLite failures into DbError. The constructor
 * prepares exactly one statement, Bind fills its parameters, Step walks its rows, Column or
 * ColumnInto read them, and Reset readies it for another round. Failed prepare, bind and step
 * calls go through ThrowSqlite, which keeps the extended code and SQLite's message for the log and
 * gives the user a Japanese text chosen by the primary code, plus the database file. The statement
 * is finalized only in the destructor.
 */
#include "platform/db/Statement.h"

#include "platform/db/DbError.h"

#include <sqlite3.h>

namespace nv {

bool DbError::IsBusy() const
{
    // The low byte of an extended code is its primary code, so SQLITE_BUSY_SNAPSHOT or
    // SQLITE_LOCKED_SHAREDCACHE count as busy too.
    int primary = code_ & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool DbError::IsConstraint() const
{
    return (code_ & 0xff) == SQLITE_CONSTRAINT;
}

DbError DbError::Misuse(std::string_view what)
{
    // Code 0 is no SQLite code, so a misuse is neither busy nor a constraint.
    return DbError(0, "内部の誤りのため、データベースの処理を続けられません。", "misuse: " + std::string(what));
}

void ThrowSqlite(sqlite3* db, int rc, std::string_view context, std::string_view file)
{
    // The connection's extended code is kept only when its primary code matches rc; otherwise it
    // belongs to an earlier call and rc stands.
    int code = db ? sqlite3_extended_errcode(db) : rc;
    if ((code & 0xff) != (rc & 0xff)) code = rc;
    // SQLite's own text is English: it stays in Detail() for the log, and
    // the user reads the cause and the file in Japanese.
    std::string detail = std::string(context) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    std::string text;
    // The text follows the primary code, so every extended variant of, say, SQLITE_IOERR reads the
    // same.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: text = "データベースは他のプログラムが使用中です。しばらく待ってからやり直してください。"; break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: text = "データベースファイルが壊れているか、データベースファイルではありません。"; break;
    case SQLITE_FULL: text = "ディスクに空きがないため、データベースに書き込めません。"; break;
    case SQLITE_CANTOPEN: text = "データベースファイルを開けません。"; break;
    case SQLITE_READONLY: text = "データベースファイルに書き込めません。"; break;
    case SQLITE_IOERR: text = "データベースファイルの読み書きでエラーが発生しました。"; break;
    case SQLITE_PERM:
    case SQLITE_AUTH: text = "データベースファイルにアクセスする権限がありません。"; break;
    case SQLITE_NOMEM: text = "メモリが足りません。"; break;
    case SQLITE_TOOBIG: text = "値が大きすぎます。"; break;
    case SQLITE_INTERRUPT: text = "データベースの処理が中断されました。"; break;
    case SQLITE_CONSTRAINT:
        text = "データベースの規則に合わない値です。";
        // A trigger's refusal is the schema author's own words.
        if (code == SQLITE_CONSTRAINT_TRIGGER && db) text += std::string(" ") + sqlite3_errmsg(db);
        break;
    default: text = "データベースの処理に失敗しました (エラー番号 " + std::to_string(code) + ")。"; break;
    }
    // A file the caller names wins over the connection's main file.
    const char* open = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (file.empty() && open) file = open;
    if (!file.empty()) text += "\n" + std::string(file);
    throw DbError(code, text, detail);
}

std::string QuoteIdentifier(std::string_view name)
{
    // Only an empty name, a double quote or a NUL is refused; spaces and any other characters stay
    // inside the quotes.
    if (name.empty() || name.find('"') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        throw DbError::Misuse("invalid identifier: " + std::string(name.substr(0, 64)));
    std::string q = "\"";
    q += name;
    q += '"';
    return q;
}

bool Statement::ReadOnly() const
{
    return sqlite3_stmt_readonly(stmt_) != 0;
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db), sql_(sql)
{
    const char* tail = nullptr;
    // The length is passed, so sql need not end in NUL; on failure SQLite leaves stmt_ null.
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, &tail);
    if (rc != SQLITE_OK) ThrowSqlite(db, rc, "prepare");
    // A text of only whitespace or comments compiles to no statement and is refused.
    if (!stmt_) throw DbError::Misuse("empty statement");
    // One statement per call: text after the first is refused, so nothing
    // rides along unseen.
    for (; tail && tail < sql.data() + sql.size(); ++tail) {
        char c = *tail;
        // Trailing semicolons and whitespace pass; a trailing comment does not.
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';') {
            // A throwing constructor runs no destructor, so the statement is finalized here.
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            throw DbError::Misuse("more than one statement in one call");
        }
    }
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

void Statement::Bind(const std::vector<DbValue>& params)
{
    // Every parameter must be given in order: element i binds to SQLite's 1-based index i+1, so
    // {42, "x"} fills ?1 and ?2.
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt_))
        throw DbError::Misuse("parameter count does not match the statement");
    for (size_t i = 0; i < params.size(); ++i) {
        int n = static_cast<int>(i + 1);
        int rc = SQLITE_OK;
        const DbValue& v = params[i];
        if (IsNull(v)) {
            rc = sqlite3_bind_null(stmt_, n);
        } else if (auto p = std::get_if<int64_t>(&v)) {
            rc = sqlite3_bind_int64(stmt_, n, *p);
        } else if (auto d = std::get_if<double>(&v)) {
            rc = sqlite3_bind_double(stmt_, n, *d);
        } else {
            const std::string& s = std::get<std::string>(v);
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so params may go away once Bind
            // returns.
            rc = sqlite3_bind_text64(stmt_, n, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (rc != SQLITE_OK) ThrowSqlite(db_, rc, "bind");
    }
}

void Statement::Reset()
{
    sqlite3_reset(stmt_);
    // Reset alone keeps the old bindings; clearing them means a step without a new Bind sees every
    // parameter as NULL.
    sqlite3_clear_bindings(stmt_);
}

bool Statement::Step()
{
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Rewinding before the throw leaves the statement ready for another Bind and Step by whoever
    // catches.
    sqlite3_reset(stmt_);
    ThrowSqlite(db_, rc, "step");
}

int Statement::ColumnCount() const
{
    return sqlite3_column_count(stmt_);
}

std::string Statement::ColumnName(int i) const
{
    const char* n = sqlite3_column_name(stmt_, i);
    return n ? n : "";
}

DbValue Statement::Column(int i) const
{
    DbValue v;
    ColumnInto(i, v);
    return v;
}

void Statement::ColumnInto(int i, DbValue& into) const
{
    // The stored type is read before any value, since fetching a value with a conversion can
    // change what this reports.
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
        into.emplace<int64_t>(sqlite3_column_int64(stmt_, i));
        return;
    case SQLITE_FLOAT:
        into.emplace<double>(sqlite3_column_double(stmt_, i));
        return;
    case SQLITE_NULL:
        into.emplace<std::monostate>();
        return;
    default: {
        // Text and blob both come as raw bytes; an empty value gives a null pointer, read as an
        // empty string.
        const void* p = sqlite3_column_blob(stmt_, i);
        const auto n = static_cast<size_t>(sqlite3_column_bytes(stmt_, i));
        const char* bytes = p ? static_cast<const char*>(p) : "";
        // A text read into the same column row after row keeps its buffer.
        if (auto* s = std::get_if<std::string>(&into))
            s->assign(bytes, n);
        else
            into.emplace<std::string>(bytes, n);
        return;
    }
    }
}

} // namespace nv
