/*
 * Turns typed party fields into column values and runs one side's queries and writes on the party
 * table, with table and column names taken from the side's words. The free helpers check and parse
 * the twelve grid columns. PartyBook builds search sources from the table's own column list and
 * hands out the next number. Register, Update and DeleteRow each open a Transaction and commit it
 * as their last step, so a check or database error thrown before that leaves nothing written.
 * Register inserts the row, then the opening line through ZenkiKurikoshiAdd, then renews the party
 * registration for the number.
 */
#include "ledger/master/PartyBook.h"

#include "engine/core/EngineLog.h"
#include "ledger/common/EntryValue.h"
#include "ledger/common/Money.h"
#include "ledger/common/PartyRegistrations.h"
#include "ledger/common/ShownFailure.h"
#include "ledger/master/CarryForward.h"
#include "platform/core/Cp932.h"
#include "platform/db/DbError.h"

#include <cmath>
#include <limits>

namespace nv {

namespace {

// The upper bound of a party number; the message in ParsePartyTexts spells out 1 to 9999999, so
// the two must agree.
constexpr int64_t kHighestPartyNo = 9'999'999;

// Widths of the text columns, by PartyColumn.
constexpr size_t kWidths[kPartyColumnCount] = {0, 1, 20, 50, 10, 70, 15, 15, 10, 10, 10, 0};

// Wraps a name in double quotes and doubles each quote inside it, as SQL quotes an identifier: a"b
// becomes "a""b". Table and column names come from the side's words and are spliced into SQL this
// way.
std::string Quote(const std::string& name)
{
    std::string q = "\"";
    for (char c : name) {
        q += c;
        if (c == '"') q += '"';
    }
    return q + "\"";
}

// Puts a backslash before each backslash, percent and underscore so they match themselves under
// LIKE ... ESCAPE '\': 10% becomes 10\%, which SearchRows wraps as %10\%%.
std::string LikeEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

// Accepts the parsed number only when it has no fraction and lies within [low, high]: "12.0" gives
// 12, while "12.5" or a value past high gives nullopt. The range check runs on the double, before
// the cast.
std::optional<int64_t> WholeNumber(const std::string& text, double low, double high)
{
    std::optional<double> d = ParseNumberText(text);
    if (!d || std::floor(*d) != *d || *d < low || *d > high) return std::nullopt;
    return static_cast<int64_t>(*d);
}

} // namespace

// The words are function statics, so the returned references stay valid; any side other than Sales
// gets the purchase words.
const RegisterWords& RegisterWordsOf(JournalSide side)
{
    static const RegisterWords purchases{"仕入先の登録、検索と削除", "仕入先の登録、検索、削除", "仕入先", "仕入張"};
    static const RegisterWords sales{"売上先の登録、検索と削除", "顧客先の登録、検索、削除", "売上先", "売上張"};
    return side == JournalSide::Sales ? sales : purchases;
}

// Returns a reference into settings, valid only as long as settings is.
const std::string& CompanyClosingDayText(const CompanySettings& settings, JournalSide side)
{
    return side == JournalSide::Sales ? settings.SalesClosingDay : settings.PurchaseClosingDay;
}

// The party number and name take their names from the side's words, which is why their kNames
// entries are nullptr and never returned. column must lie in 0..kPartyColumnCount-1, as kNames is
// indexed directly.
std::string PartyColumnName(const SideWords& words, int column)
{
    static const char* const kNames[kPartyColumnCount] = {
        nullptr, "検索キー", "ふりがな", nullptr, "郵便番号", "住所", "電話", "ファックス", kColClosingDay,
        "請求期日", "支払定日", kColCarryForward};
    if (column == kPartyNo) return words.PartyNo;
    if (column == kName) return words.PartyName;
    return kNames[column];
}

// Same range as PartyColumnName; the 0 widths belong to the number and carry-forward columns,
// which are never length-checked.
size_t PartyTextWidth(int column)
{
    return kWidths[column];
}

// Columns are checked in grid order and the first bad one throws, so the message names that field
// alone. The number is required; the carry-forward may be empty here and stays Null, for Register
// to refuse; every other empty text stays Null as well.
PartyValues ParsePartyTexts(const SideWords& words, const PartyTexts& texts)
{
    PartyValues out;
    for (int c = 0; c < kPartyColumnCount; ++c) {
        const std::string& t = texts[size_t(c)];
        const std::string field = PartyColumnName(words, c);
        if (c == kPartyNo) {
            if (t.empty()) throw PartyInputError(field + "を入力してください。");
            std::optional<int64_t> n = WholeNumber(t, 1, double(kHighestPartyNo));
            if (!n) throw PartyInputError(field + "は1から9999999までの整数で入力してください。");
            out[size_t(c)] = *n;
        } else if (c == kCarryForward) {
            if (t.empty()) continue;
            std::optional<int64_t> n = WholeNumber(t, double(std::numeric_limits<int32_t>::min()),
                                                   double(std::numeric_limits<int32_t>::max()));
            if (!n)
                throw PartyInputError(field + "は円単位の整数（" + FigureText(kLowestBalance) + "から" +
                                      FigureText(kHighestBalance) + "まで）で入力してください。");
            out[size_t(c)] = *n;
        } else if (!t.empty()) {
            // Width counts UTF-8 characters, not bytes: a 20-wide kana column holds 20 kana
            // although each takes three bytes.
            if (Utf8CharCount(t) > kWidths[c])
                throw PartyInputError(field + "は" + std::to_string(kWidths[c]) + "文字以内で入力してください。");
            if (!Utf8ToCp932(t)) throw PartyInputError(field + "に使えない文字が含まれています。");
            out[size_t(c)] = t;
        }
    }
    return out;
}

std::string PartyBook::Quoted(const std::string& column) const
{
    return Quote(column);
}

// table_info gives the name in column 1 and the declared type in column 2. TEXT columns get class
// -1 so SearchRows compares them as text; every other non-BLOB column gets 0 and must be searched
// with a number. A missing table yields no rows, which Open turns into its no-database message.
std::vector<SearchField> PartyBook::SearchFields()
{
    std::vector<SearchField> fields;
    for (const auto& row : db_.Query("PRAGMA table_info(" + Quote(words_.PartyTable) + ")")) {
        std::string name = TextOf(row.at(1)).value_or("");
        std::string type = TextOf(row.at(2)).value_or("");
        // STRICT tables know no date type: no field takes the date class.
        if (type == "BLOB") continue;
        fields.push_back({name, type == "TEXT" ? -1 : 0});
    }
    return fields;
}

// The sort name is checked against the table's own columns before it is quoted into ORDER BY, so
// an unknown name throws SearchError. _rowid_ after it orders rows with equal sort values by row
// id. An empty sort leaves orderBy unset.
RecordSource PartyBook::AllRows(const std::string& sort)
{
    RecordSource src;
    src.table = words_.PartyTable;
    if (!sort.empty()) {
        bool known = false;
        for (const SearchField& f : SearchFields()) known = known || f.name == sort;
        if (!known) throw SearchError("並べ替えの項目がありません: " + sort);
        src.orderBy = Quote(sort) + ", _rowid_";
    }
    return src;
}

// Starts from AllRows so the sort is checked the same way. The field and operator are placed in
// the SQL text only after matching SearchFields and kSearchOperators; the value goes in as a bound
// parameter.
RecordSource PartyBook::SearchRows(const std::string& field, const std::string& op, const std::string& value,
                                   const std::string& sort)
{
    RecordSource src = AllRows(sort);
    std::optional<SearchField> chosen;
    for (const SearchField& f : SearchFields())
        if (f.name == field) chosen = f;
    if (!chosen) throw SearchError("検索対象の項目がありません: " + field);
    bool knownOp = false;
    for (const char* o : kSearchOperators) knownOp = knownOp || op == o;
    if (!knownOp) throw SearchError("検索式が正しくありません: " + op);
    // The cast makes Like work on number columns too: value 12 matches a stored 3120.
    if (op == "Like") {
        src.where = "CAST(" + Quote(field) + " AS TEXT) LIKE ? ESCAPE '\\'";
        src.params.emplace_back("%" + LikeEscaped(value) + "%");
    } else if (chosen->typeClass == -1) {
        src.where = Quote(field) + " " + op + " ? COLLATE NOCASE";
        src.params.emplace_back(value);
    } else {
        std::optional<double> n = ParseNumberText(value);
        if (!n) throw SearchError(field + "は数値で検索してください。");
        src.where = Quote(field) + " " + op + " ?";
        if (std::floor(*n) == *n && std::fabs(*n) < 9.0e15) src.params.emplace_back(static_cast<int64_t>(*n));
        else src.params.emplace_back(*n);
    }
    return src;
}

// MAX over the union sees both tables, so a number still held by lines of a gone party is skipped:
// parties up to 120 and lines up to 125 give 126. With both tables empty MAX is NULL, IntegerOf
// yields none and the result is 1.
int64_t PartyBook::NextNumber()
{
    // Lines whose party is gone (deleted by an earlier version, or by
    // another window while its journal was open) are never inherited.
    const std::string no = Quote(words_.PartyNo);
    DbValue v = db_.QueryValue("SELECT MAX(n) FROM (SELECT MAX(" + no + ") AS n FROM " + Quote(words_.PartyTable) +
                               " UNION ALL SELECT MAX(" + no + ") FROM " + Quote(words_.LineTable) + ")");
    std::optional<int64_t> n = IntegerOf(v);
    return n ? *n + 1 : 1;
}

// True when a party row holds the number; lines are not counted here.
bool PartyBook::NumberTaken(int64_t partyNo)
{
    return IntegerOf(db_.QueryValue("SELECT COUNT(*) FROM " + Quote(words_.PartyTable) + " WHERE " +
                                        Quote(words_.PartyNo) + " = ?",
                                    {partyNo}))
               .value_or(0) > 0;
}

// Counts the side's lines with this number whether or not a party holds it; 0 when the count
// cannot be read.
int64_t PartyBook::LineCount(int64_t partyNo)
{
    return IntegerOf(db_.QueryValue("SELECT COUNT(*) FROM " + Quote(words_.LineTable) + " WHERE " +
                                        Quote(words_.PartyNo) + " = ?",
                                    {partyNo}))
        .value_or(0);
}

// exceptRowId leaves the row being updated out, so a party keeping its own number passes. Lines
// left under the number refuse it too. Callers run this inside their transaction, so the check and
// the write that follows commit together.
void PartyBook::CheckFreeNumber(int64_t partyNo, std::optional<int64_t> exceptRowId)
{
    std::string sql = "SELECT COUNT(*) FROM " + Quote(words_.PartyTable) + " WHERE " + Quote(words_.PartyNo) + " = ?";
    std::vector<DbValue> params{partyNo};
    if (exceptRowId) {
        sql += " AND _rowid_ <> ?";
        params.emplace_back(*exceptRowId);
    }
    if (IntegerOf(db_.QueryValue(sql, params)).value_or(0) > 0)
        throw PartyInputError(std::string(words_.PartyNo) + " " + std::to_string(partyNo) + " は既に登録されています。");
    if (LineCount(partyNo) > 0)
        throw PartyInputError(std::string(words_.PartyNo) + " " + std::to_string(partyNo) + " には削除された" +
                              RegisterWordsOf(words_.Side).Who + "の" + RegisterWordsOf(words_.Side).JournalWord +
                              "の行が残っているため使えません。");
}

// The amount and number are checked before the transaction opens. The insert names all twelve
// columns by the side's names in grid order, with values bound one for one. A throw from
// ZenkiKurikoshiAdd or the renewal leaves t uncommitted.
int64_t PartyBook::Register(const PartyValues& values, const CompanySettings& settings, StatusBarPanels& statusBar)
{
    if (IsNull(values[kCarryForward])) throw PartyInputError("登録時繰越金額を入力してください。");
    std::optional<int64_t> no = IntegerOf(values[kPartyNo]);
    if (!no) throw PartyInputError(std::string(words_.PartyNo) + "を入力してください。");
    Transaction t(db_);
    CheckFreeNumber(*no, std::nullopt);
    std::string cols, marks;
    std::vector<DbValue> params;
    for (int c = 0; c < kPartyColumnCount; ++c) {
        cols += (c ? ", " : "") + Quote(PartyColumnName(words_, c));
        marks += c ? ", ?" : "?";
        params.push_back(values[size_t(c)]);
    }
    db_.Execute("INSERT INTO " + Quote(words_.PartyTable) + " (" + cols + ") VALUES (" + marks + ")", params);
    // Read right after the party insert; after ZenkiKurikoshiAdd it would give the opening line's
    // id instead.
    int64_t rowId = db_.LastInsertRowId();
    ZenkiKurikoshiAdd(*no, values[kCarryForward], settings, statusBar);
    // A journal still open on a party that held the number before is
    // refused from now on, not saved under this one.
    RenewPartyRegistration(db_, words_, *no);
    t.Commit();
    return rowId;
}

// データ数 is the count of the party's lines already in the period; for a number that passed
// CheckFreeNumber that count is 0. A period that cannot be opened throws DbError, so Register's
// transaction is not committed.
void PartyBook::ZenkiKurikoshiAdd(int64_t partyNo, const DbValue& carryForward, const CompanySettings& settings,
                                  StatusBarPanels& statusBar)
{
    std::optional<Recordset> period = gsOpenPeriodData(db_, settings, statusBar, words_.Side, partyNo);
    if (!period) throw DbError(0, std::string(words_.LineTable) + "の期間データを開けません。");
    db_.Execute("INSERT INTO " + Quote(words_.LineTable) + " (" + Quote(words_.PartyNo) +
                    ", \"データ数\", \"年\", \"月\", \"日\", \"品名\", \"差引残高\") VALUES (?, ?, ?, ?, ?, ?, ?)",
                {partyNo, int64_t{period->RecordCount()}, int64_t(settings.StartYear), int64_t(settings.StartMonth),
                 int64_t(settings.StartDay), std::string(kOpeningLineName), carryForward});
}

// The number stored in the table, read inside the transaction, is compared with the new one. A new
// number must be free apart from this row, and the old one must have no lines, since those lines
// keep the old number. All twelve columns are written even when unchanged.
void PartyBook::Update(int64_t rowId, const PartyValues& values)
{
    std::optional<int64_t> no = IntegerOf(values[kPartyNo]);
    if (!no) throw PartyInputError(std::string(words_.PartyNo) + "を入力してください。");
    Transaction t(db_);
    auto old = db_.Query("SELECT " + Quote(words_.PartyNo) + " FROM " + Quote(words_.PartyTable) +
                             " WHERE _rowid_ = ?",
                         {rowId});
    if (old.empty()) throw DbError(0, "この行は他で削除されています。");
    // A Null stored number reads as 0.
    int64_t oldNo = IntegerOf(old[0][0]).value_or(0);
    if (*no != oldNo) {
        CheckFreeNumber(*no, rowId);
        if (LineCount(oldNo) > 0)
            throw PartyInputError(std::string(words_.PartyNo) + " " + std::to_string(oldNo) + " には" +
                                  RegisterWordsOf(words_.Side).JournalWord + "があるため番号を変更できません。");
    }
    std::string sets;
    std::vector<DbValue> params;
    for (int c = 0; c < kPartyColumnCount; ++c) {
        sets += (c ? ", " : "") + Quote(PartyColumnName(words_, c)) + " = ?";
        params.push_back(values[size_t(c)]);
    }
    // The row id is bound last to match the WHERE after the twelve SET values.
    params.emplace_back(rowId);
    db_.Execute("UPDATE " + Quote(words_.PartyTable) + " SET " + sets + " WHERE _rowid_ = ?", params);
    // The party's other fields leave its journals as they are; a number
    // changed leaves the old one and takes a new one.
    if (*no != oldNo) {
        RenewPartyRegistration(db_, words_, oldNo);
        RenewPartyRegistration(db_, words_, *no);
    }
    t.Commit();
}

// A row already deleted elsewhere throws before anything is deleted. The lines go first, under the
// number the row stores; the registration is renewed only when that number is an integer.
void PartyBook::DeleteRow(int64_t rowId)
{
    Transaction t(db_);
    auto row = db_.Query("SELECT " + Quote(words_.PartyNo) + " FROM " + Quote(words_.PartyTable) +
                             " WHERE _rowid_ = ?",
                         {rowId});
    if (row.empty()) throw DbError(0, "この行は他で削除されています。");
    db_.Execute("DELETE FROM " + Quote(words_.LineTable) + " WHERE " + Quote(words_.PartyNo) + " = ?", {row[0][0]});
    db_.Execute("DELETE FROM " + Quote(words_.PartyTable) + " WHERE _rowid_ = ?", {rowId});
    if (std::optional<int64_t> no = IntegerOf(row[0][0])) RenewPartyRegistration(db_, words_, *no);
    t.Commit();
}

// The stored value is compared with the wanted one, an empty day counting as Null; nothing is
// written when they match, so Setup can call this each time without a write. A row that is gone
// also gives false.
bool PartyBook::SetClosingDay(int64_t rowId, const std::string& day)
{
    auto rows = db_.Query("SELECT \"〆切期日\" FROM " + Quote(words_.PartyTable) + " WHERE _rowid_ = ?", {rowId});
    if (rows.empty()) return false;
    DbValue want = day.empty() ? DbValue{} : DbValue{day};
    if (rows[0][0] == want) return false;
    db_.Execute("UPDATE " + Quote(words_.PartyTable) + " SET \"〆切期日\" = ? WHERE _rowid_ = ?", {want, rowId});
    return true;
}

// ShownFailure's text is kept unless the error is a DbError reporting busy or a code whose low
// byte is 8; those two get their own messages.
std::string DescribeFailure(const Failure& e)
{
    std::string shown = ShownFailure("PartyRegister", e);
    if (auto db = dynamic_cast<const DbError*>(&e)) {
        if (db->IsBusy()) return "補助簿DBは他で使用中です。しばらくしてからやり直してください。";
        if ((db->Code() & 0xff) == 8) return "補助簿DBは読み取り専用のため書き込めません。";
    }
    return shown;
}

// Any std::exception from building or opening the source is logged and turned into an empty result
// rather than thrown, so callers must check it, as ZenkiKurikoshiAdd does.
std::optional<Recordset> gsOpenPeriodData(Database& db, const CompanySettings& settings, StatusBarPanels& statusBar,
                                          JournalSide side, int64_t partyNo)
{
    gsStatusText(statusBar, "データ処理中");
    std::optional<Recordset> rs;
    try {
        rs.emplace(db.OpenRecordset(PeriodLinesSource(WordsOf(side), partyNo, FiscalPeriod::From(settings))));
    } catch (const std::exception& e) {
        LogLine("PartyRegister", LogText(e));
        gsStatusText(statusBar, "検索失敗,全データ表示");
    }
    gsStatusText(statusBar, "検索終了");
    return rs;
}

} // namespace nv
