/*
 * Keeps the party register's state for one side: the loaded rows, the current row, one added row
 * not yet stored, and the status text, telling the watcher of each change. Edits only mark a row
 * changed; SaveRow writes it through PartyBook when the cursor leaves the row and before search,
 * add and data entry. An added row has no id until RegisterNew stores it, and steps that would
 * lose it go through SettlePending, which returns a question when no answer was given and
 * otherwise registers, drops or returns to it. Open must succeed first, as the other steps use db_
 * and book_.
 */
#include "ledger/master/PartyRegister.h"

#include "engine/core/EngineLog.h"
#include "ledger/common/ImeHint.h"
#include "ledger/common/LedgerSchema.h"
#include "ledger/common/ModuleGlobal.h"
#include "ledger/common/ShownFailure.h"
#include "ledger/master/HandOffArrays.h"
#include "platform/automation/Automation.h"
#include "platform/core/Failure.h"
#include "platform/db/DbError.h"

#include <cstdio>

namespace nv {

namespace {

// A lock held by another connection is waited on for 1.5 seconds before the database reports busy.
constexpr int kBusyTimeoutMs = 1500;
constexpr const char* kNeedAmount = "登録時繰越金額を入力してください。";

// An empty text is Null, as a bound field stores it.
DbValue ValueOfText(const std::string& text)
{
    return text.empty() ? DbValue{} : DbValue{text};
}

// Integers as digits, doubles with up to 15 significant digits (0.1 shows as 0.1), text as is,
// Null as empty. Fed back through ValueOfText, the empty text gives Null again, so an untouched
// Null cell stays Null.
std::string CellText(const DbValue& v)
{
    if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.15g", *d);
        return buffer;
    }
    if (auto s = std::get_if<std::string>(&v)) return *s;
    return {};
}

} // namespace

PartyRegister::PartyRegister(JournalSide side, std::string appFolder, CompanySettings settings)
    : side_(side), words_(WordsOf(side)), appFolder_(std::move(appFolder)), settings_(std::move(settings))
{
}

PartyRegister::~PartyRegister() = default;

// The text people see comes from DescribeFailure, the cause from LogText.
StepOutcome PartyRegister::FailedStep(const Failure& e) const
{
    const std::string shown = DescribeFailure(e);   // logged
    return StepOutcome::Failed(shown, LogText(e));
}

// The busy timeout is set before the first query. Unless the database is busy or damaged, the
// shown text becomes kNoDatabaseMessage, so a missing file or table reads as no books.
StepOutcome PartyRegister::Open()
{
    try {
        db_ = OpenLedgerDatabase(DbPathFor(appFolder_, settings_.DatabaseName), LedgerPageCheck::Background);
        db_.SetBusyTimeout(kBusyTimeoutMs);
        book_ = std::make_unique<PartyBook>(db_, words_);
        // A table without columns means there are no books to use.
        fields_ = book_->SearchFields();
        if (fields_.empty()) throw DbError(0, std::string(words_.PartyTable) + " がありません");
        source_ = book_->AllRows();
    } catch (const Failure& e) {
        StepOutcome failed = FailedStep(e);
        if (!BooksBusy(e) && !BooksDamaged(e)) failed.said = kNoDatabaseMessage;
        return failed;
    }
    return StepOutcome::Done();
}

// The current party is kept by id, since the reload may change positions. The reload drops an
// added row, which has no id, and the cursor then goes to row 0.
StepOutcome PartyRegister::Setup()
{
    std::optional<int64_t> keep;
    if (current_ >= 0) keep = rows_[size_t(current_)].id;
    try {
        Reload(keep);
    } catch (const Failure& e) {
        StepOutcome failed = FailedStep(e);
        SetStatus(failed.said);
        return failed;
    }
    // The current party's closing day follows the company settings; while
    // the books' check runs the screen opens without waiting for it, and
    // the day follows at the next setup.
    const int r = current_;
    if (r < 0 || !rows_[size_t(r)].id || db_.HasWriteGate()) return StepOutcome::Done();
    const std::string& day = CompanyClosingDayText(settings_, side_);
    try {
        // After a write the cell shows the day, and changed is cleared again because the table
        // already holds it; otherwise leaving the row would rewrite all of its columns.
        if (book_->SetClosingDay(*rows_[size_t(r)].id, day)) {
            SetValue(r, kClosingDay, ValueOfText(day));
            rows_[size_t(r)].changed = false;
        }
    } catch (const Failure& e) {
        StepOutcome failed = FailedStep(e);
        SetStatus(failed.said);
        return failed;
    }
    return StepOutcome::Done();
}

// Rows come from source_, so a search in effect stays in effect. With no keepId, or one no longer
// found, row 0 is selected, which Select makes -1 in an empty list.
void PartyRegister::Reload(std::optional<int64_t> keepId)
{
    LoadRows(source_, PartyRowsWatcher::Change::Reload);
    addPending_ = false;
    int row = -1;
    for (size_t i = 0; keepId && row < 0 && i < rows_.size(); ++i)
        if (rows_[i].id == keepId) row = int(i);
    Select(row < 0 ? 0 : row);
}

// All records are read before the watcher is told, so a failing read throws with rows_ untouched.
// Columns the source lacks stay Null.
void PartyRegister::LoadRows(const RecordSource& source, PartyRowsWatcher::Change how)
{
    Recordset rs = db_.OpenRecordset(source);
    std::vector<Row> rows;
    if (rs.RecordCount() > 0) {
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
            Row row;
            row.id = rs.GetBookmark();
            for (int c = 0; c < kPartyColumnCount; ++c) {
                const std::string name = PartyColumnName(words_, c);
                if (rs.HasField(name)) row.values[size_t(c)] = rs.Fields(name);
            }
            rows.push_back(std::move(row));
        }
    }
    if (watcher_) watcher_->RowsChanging(how, -1);
    rows_ = std::move(rows);
    if (watcher_) watcher_->RowsChanged(how, -1);
}

// The only row without an id is the added one; Add reselects it instead of adding a second. -1
// when there is none.
int PartyRegister::NewRow() const
{
    for (int r = 0; r < RowCount(); ++r)
        if (!rows_[size_t(r)].id) return r;
    return -1;
}

std::string PartyRegister::Text(int row, int column) const
{
    return CellText(rows_.at(size_t(row)).values.at(size_t(column)));
}

// With no current row, field texts live in typed_, which each Select clears.
std::string PartyRegister::FieldText(int column) const
{
    return current_ >= 0 ? Text(current_, column) : typed_.at(size_t(column));
}

PartyTexts PartyRegister::Texts(int row) const
{
    PartyTexts texts;
    for (int c = 0; c < kPartyColumnCount; ++c) texts[size_t(c)] = Text(row, c);
    return texts;
}

// An equal value changes nothing and sends no notice, so SaveRow's rewrite notifies only for cells
// the parse changed: typed "012" becomes integer 12.
void PartyRegister::SetValue(int row, int column, DbValue value)
{
    Row& r = rows_.at(size_t(row));
    DbValue& cell = r.values.at(size_t(column));
    if (cell == value) return;
    cell = std::move(value);
    r.changed = true;
    if (watcher_) watcher_->CellChanged(row, column);
}

void PartyRegister::Edit(int row, int column, const std::string& text)
{
    if (row >= 0 && row < RowCount()) SetValue(row, column, ValueOfText(text));
}

void PartyRegister::EditField(int column, const std::string& text)
{
    if (current_ >= 0) Edit(current_, column, text);
    else typed_.at(size_t(column)) = text;
}

// A row outside the list gives -1, no current row.
void PartyRegister::Select(int row)
{
    current_ = row >= 0 && row < RowCount() ? row : -1;
    typed_ = {};
}

// Leaving the added row is settled first, and the answer decides where the cursor ends. Leaving a
// stored row saves it; a failed save keeps the cursor where it is.
StepOutcome PartyRegister::MoveTo(int row, Pending pending)
{
    if (row != current_ && IsNew(current_)) return SettlePending(pending, row);
    if (row != current_) {
        if (StepOutcome saved = SaveRow(current_); !saved) return saved;
    }
    Select(row);
    return StepOutcome::Done();
}

// Only stored rows marked changed are written, and only after ParsePartyTexts accepts all columns.
// On failure the typed cells and the changed flag stay, so the next attempt writes them again.
StepOutcome PartyRegister::SaveRow(int row)
{
    if (row < 0 || row >= RowCount() || !rows_[size_t(row)].id || !rows_[size_t(row)].changed) return StepOutcome::Done();
    PartyValues stored;
    try {
        stored = ParsePartyTexts(words_, Texts(row));
        book_->Update(*rows_[size_t(row)].id, stored);
    } catch (const Failure& e) {
        return FailedStep(e);
    }
    // SetValue sets changed again, so the flag is cleared after the loop.
    for (int c = 0; c < kPartyColumnCount; ++c) SetValue(row, c, stored[size_t(c)]);
    rows_[size_t(row)].changed = false;
    return StepOutcome::Done();
}

// The first row that fails becomes current so people see it, and the rows after it are not tried.
StepOutcome PartyRegister::SaveAll(Pending pending)
{
    if (StepOutcome settled = SettlePending(pending); !settled) return settled;
    for (int r = 0; r < RowCount(); ++r) {
        if (StepOutcome saved = SaveRow(r); !saved) {
            Select(r);
            return saved;
        }
    }
    return StepOutcome::Done();
}

StepOutcome PartyRegister::CheckSearch(const PartySearch& search)
{
    // Field, operator and value are all required; the sort may be empty.
    if (!search.field.empty() && !search.op.empty() && !search.value.empty()) return StepOutcome::Done();
    SetStatus("検索条件を設定してください");
    return StepOutcome::Refused(status_);
}

// The search is checked, the added row settled and the current row saved before the query. A
// failing query leaves rows_ and source_ as they were; source_ is replaced only after loading, so
// later reloads repeat this search.
StepOutcome PartyRegister::Search(const PartySearch& search, Pending pending)
{
    if (StepOutcome complete = CheckSearch(search); !complete) return complete;
    if (StepOutcome settled = SettlePending(pending); !settled) return settled;
    if (StepOutcome saved = SaveRow(current_); !saved) return saved;
    SetStatus("データ処理中");
    if (watcher_) watcher_->Busy();
    try {
        RecordSource found = book_->SearchRows(search.field, search.op, search.value, search.sort);
        LoadRows(found, PartyRowsWatcher::Change::Search);
        source_ = std::move(found);
    } catch (const Failure& e) {
        const std::string cause = LogText(e);
        LogLine("PartyRegister", cause);
        SetStatus("検索失敗");
        return StepOutcome::Failed({}, cause);
    }
    addPending_ = false;
    Select(0);
    SetStatus("検索終了");
    return StepOutcome::Done(status_);
}

// The proposed number is NextNumber's; Register still refuses it if another party takes it
// meanwhile. The new row goes last, marked changed, and the outcome's field points the caller at
// the name column.
StepOutcome PartyRegister::Add()
{
    if (const int r = NewRow(); r >= 0) {
        Select(r);
        return StepOutcome::Done();
    }
    if (StepOutcome saved = SaveRow(current_); !saved) return saved;
    int64_t next = 0;
    try {
        next = book_->NextNumber();
    } catch (const Failure& e) {
        return FailedStep(e);
    }
    Row row;
    row.values[kPartyNo] = next;
    row.values[kClosingDay] = ValueOfText(CompanyClosingDayText(settings_, side_));
    row.changed = true;
    const int r = RowCount();
    if (watcher_) watcher_->RowsChanging(PartyRowsWatcher::Change::Append, r);
    rows_.push_back(std::move(row));
    if (watcher_) watcher_->RowsChanged(PartyRowsWatcher::Change::Append, r);
    Select(r);
    addPending_ = true;
    StepOutcome added = StepOutcome::Done();
    added.field = kName;
    return added;
}

// The amount is checked first, with kCarryForward as the field to return to; without a row made by
// Add there is nothing to register.
StepOutcome PartyRegister::Register()
{
    if (FieldText(kCarryForward).empty()) return StepOutcome::Refused(kNeedAmount, kCarryForward);
    if (!addPending_ || NewRow() < 0) return StepOutcome::Refused("追加を最初にクリックしてください。");
    return RegisterNew();
}

// Once book_->Register succeeds the party is stored, so a failing reload only reaches the status
// and the step still counts as done. On a register failure the added row stays and becomes current
// to be corrected. The register itself is passed as the status bar.
StepOutcome PartyRegister::RegisterNew()
{
    const int r = NewRow();
    if (r < 0) return StepOutcome::Done();
    const PartyTexts texts = Texts(r);
    if (texts[kCarryForward].empty()) {
        Select(r);
        return StepOutcome::Refused(kNeedAmount, kCarryForward);
    }
    int64_t id = 0;
    try {
        id = book_->Register(ParsePartyTexts(words_, texts), settings_, *this);
    } catch (const Failure& e) {
        Select(r);
        return FailedStep(e);
    }
    try {
        Reload(id);
        // The reload's search text would say nothing of the new party.
        SetStatus(std::string(RegisterWordsOf(side_).Who) + "を登録しました");
    } catch (const Failure& e) {
        SetStatus(DescribeFailure(e));
    }
    return StepOutcome::Done(status_);
}

// Removes the added row from the list only; it was never in the table.
void PartyRegister::DiscardNew()
{
    const int r = NewRow();
    if (r < 0) return;
    if (watcher_) watcher_->RowsChanging(PartyRowsWatcher::Change::Remove, r);
    rows_.erase(rows_.begin() + r);
    if (watcher_) watcher_->RowsChanged(PartyRowsWatcher::Change::Remove, r);
    addPending_ = false;
    // As a grid moves its cursor off a line taken away: to the next line, or
    // to the one before at the end.
    if (current_ > r) Select(current_ - 1);
    else if (current_ == r) Select(r < RowCount() ? r : r - 1);
}

// Without an answer nothing changes and the question goes back. For Drop, goingTo was counted with
// the added row present, so a target after it moves up one: going to 5 past a dropped row 3
// selects 4. GoBack and a refused RegisterNew both stop the caller's step.
StepOutcome PartyRegister::SettlePending(Pending answer, int goingTo)
{
    const int r = NewRow();
    if (r < 0) return StepOutcome::Done();
    if (!answer) return StepOutcome::Asking(PendingNewQuestion());
    switch (*answer) {
    case PendingAnswer::Register: return RegisterNew();
    case PendingAnswer::Drop:
        DiscardNew();
        if (goingTo >= 0) Select(goingTo < r ? goingTo : goingTo - 1);
        return StepOutcome::Done();
    case PendingAnswer::GoBack: break;
    }
    Select(r);
    return StepOutcome::Refused({});
}

// A stored row needs agreed; the first call returns the question naming the party and its journal.
// The final Select puts the cursor on the row before the deleted one, or on 0: deleting row 3
// leaves row 2 current.
StepOutcome PartyRegister::Delete(int row, bool agreed)
{
    if (row < 0 || row >= RowCount()) return StepOutcome::Refused({});
    if (!IsNew(row) && !agreed) return StepOutcome::Asking(DeleteQuestion(row));
    if (IsNew(row)) {
        DiscardNew();
    } else {
        try {
            book_->DeleteRow(*rows_[size_t(row)].id);
            Reload(std::nullopt);
        } catch (const Failure& e) {
            return FailedStep(e);
        }
    }
    Select(row > 0 ? row - 1 : 0);
    return StepOutcome::Done();
}

// Only a stored current row opens a journal. The four arguments are locals passed by reference, so
// the pointers stay valid through fcFrmOp; a row whose texts do not parse fails before the object
// is created.
StepOutcome PartyRegister::OpenJournal()
{
    const int r = current_;
    if (r < 0 || !rows_[size_t(r)].id) return StepOutcome::Done();
    try {
        Variant folder(appFolder_);
        Variant mode(static_cast<int16_t>(words_.MenuMode));
        Variant settings = SettingsArrayOf(settings_);
        Variant party = sPartyFromRecord(words_, ParsePartyTexts(words_, Texts(r)));
        ObjectRef journal = CreateObject(words_.ProgId);
        std::vector<Variant> args{Variant::ByRef(&folder), Variant::ByRef(&mode), Variant::ByRef(&settings),
                                  Variant::ByRef(&party)};
        journal.CallArgs("fcFrmOp", args);
    } catch (const Failure& e) {
        return FailedStep(e);
    }
    return StepOutcome::Done();
}

// The current row is saved before the journal opens, so the journal is given stored values. Setup
// runs whether or not the journal opened, reloading the rows and the closing day; a failure to
// open comes back as a warning, not a failed step.
StepOutcome PartyRegister::EnterData(Pending pending)
{
    if (current_ < 0) return StepOutcome::Refused({});
    if (StepOutcome settled = SettlePending(pending); !settled) return settled;
    if (current_ < 0 || IsNew(current_)) return StepOutcome::Refused({});
    if (StepOutcome saved = SaveRow(current_); !saved) return saved;
    if (watcher_) watcher_->Busy();
    const StepOutcome opened = OpenJournal();
    Setup();
    if (!opened) return StepOutcome::DoneSaying(opened.said, StepOutcome::Tone::Warning, opened.cause);
    return StepOutcome::Done();
}

std::string PartyRegister::PendingNewQuestion() const
{
    return std::string("追加した") + RegisterWordsOf(side_).Who + "はまだ登録されていません。登録しますか？";
}

std::string PartyRegister::DeleteQuestion(int row) const
{
    const RegisterWords& rw = RegisterWordsOf(side_);
    return std::string(rw.Who) + "　" + Text(row, kName) + " とその" + rw.JournalWord + "を削除してもよろしいですか？";
}

// Only panel 1 is kept as the status text and passed to the watcher; other panels are ignored.
void PartyRegister::SetPanelText(int panel, const std::string& text)
{
    if (panel != 1) return;
    status_ = text;
    if (watcher_) watcher_->StatusChanged(text);
}

// One entry per grid column in PartyColumn order; open is true exactly when the mode is non-zero,
// and a column outside 0..11 gives none.
std::optional<PartyRegister::ImeSetting> PartyRegister::ColumnIme(int column)
{
    static const int kModes[12] = {0, 3, 3, 9, 0, 9, 0, 0, 9, 9, 9, 0};
    if (column < 0 || column >= 12) return std::nullopt;
    return ImeSetting{kModes[column] != 0, kModes[column]};
}

// A failed hint is only logged, and editing goes on.
void PartyRegister::HintIme(int32_t handle, std::optional<ImeSetting> ime)
{
    if (!ime) return;
    if (const std::string why = HintImeMode(handle, Variant(ime->open), ime->mode); !why.empty())
        LogLine("PartyRegister", "NvZzIME.ChangeIMEModeEX: " + why);
}

// Gives each search field the same setting its column gets in ColumnIme, with the side's number
// and name columns matched by their side names; any other field gives none, leaving the IME as it
// is.
std::optional<PartyRegister::ImeSetting> PartyRegister::SearchIme(const std::string& field) const
{
    auto any = [&field](std::initializer_list<std::string> names) {
        for (const std::string& n : names)
            if (n == field) return true;
        return false;
    };
    if (any({"支払定日", "請求期日", "〆切期日", "住所", words_.PartyName})) return ImeSetting{true, 9};
    if (any({"繰越金額", "ファックス", "電話", "郵便番号", words_.PartyNo})) return ImeSetting{false, 0};
    if (any({"検索キー", "ふりがな"})) return ImeSetting{true, 3};
    return std::nullopt;
}

} // namespace nv
