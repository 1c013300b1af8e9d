#pragma once
// The supplier or customer register without its window: the party rows in
// the grid's order and the one the cursor is on, the search, a party added
// (stored only by 登録, with its opening line), an edited row written when it
// is left or the register closes, a party deleted with its journal, and the
// hand-off to the journal by ProgID. Each step says what came of it; a step
// that needs the person's word first returns the question, and runs when
// called again with the answer. A step that leaves the party being added
// (another row, 検索, データ入力, closing) asks what becomes of it first.
#include "ledger/common/CompanySettings.h"
#include "ledger/common/JournalSide.h"
#include "ledger/common/StatusText.h"
#include "ledger/common/StepOutcome.h"
#include "ledger/master/PartyBook.h"
#include "platform/core/Failure.h"
#include "platform/db/Database.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nv {

inline constexpr const char* kNoDatabaseMessage =
    "補助簿DBが作成されていません。HELPの補助簿のインストールを参照して補助簿DBを作成してください。";

// Whoever shows the rows (a grid): told before and after each change of
// their number or order, of each cell that changed, and of the status line.
class PartyRowsWatcher {
public:
    enum class Change { Reload, Search, Append, Remove };
    virtual ~PartyRowsWatcher() = default;
    virtual void RowsChanging(Change change, int row) = 0;
    virtual void RowsChanged(Change change, int row) = 0;
    virtual void CellChanged(int row, int column) = 0;
    virtual void StatusChanged(const std::string& text) = 0;
    // A step goes on to what takes a while (the books searched, the
    // journal's window): what it has changed so far is to be seen now.
    virtual void Busy() {}
};

// The search as the form's four boxes hold it.
struct PartySearch {
    std::string field, op, value, sort;
};

class PartyRegister : private StatusBarPanels {
public:
    struct Row {
        std::optional<int64_t> id;   // none: the party being added
        PartyValues values{};
        bool changed = false;
    };

    // appFolder ends with "/"; the books are the settings' database in it.
    PartyRegister(JournalSide side, std::string appFolder, CompanySettings settings);
    ~PartyRegister() override;

    void Watch(PartyRowsWatcher* watcher) { watcher_ = watcher; }
    JournalSide Side() const { return side_; }
    const SideWords& Words() const { return words_; }

    // Opens the books and reads the party table's columns; a failure says the
    // books are busy or damaged, or that there are none to use
    // (kNoDatabaseMessage).
    StepOutcome Open();
    bool ReadOnly() const { return db_.IsReadOnly(); }
    std::string ReadOnlyNotice() const { return db_.ReadOnlyNotice(); }
    // The party table's columns, for the search and sort boxes.
    const std::vector<SearchField>& SearchFields() const { return fields_; }
    // The set-up at the start and after each journal visit: the rows read
    // again with the same party current, whose closing day becomes the
    // company's. A failure goes to the status line.
    StepOutcome Setup();

    int RowCount() const { return int(rows_.size()); }
    const Row& RowAt(int row) const { return rows_.at(size_t(row)); }
    int Current() const { return current_; }
    bool IsNew(int row) const { return row >= 0 && row < RowCount() && !rows_[size_t(row)].id; }
    int NewRow() const;
    bool AddPending() const { return addPending_; }
    const std::string& Status() const { return status_; }
    // A cell as the grid shows it.
    std::string Text(int row, int column) const;
    // What a field of the form shows: the current row's cell; with no row
    // current, what was typed into the field.
    std::string FieldText(int column) const;

    // A cell typed into the grid (an empty text is Null).
    void Edit(int row, int column, const std::string& text);
    // A field of the form typed into: the current row's cell.
    void EditField(int column, const std::string& text);

    // What the person says of the party being added when a step would leave it.
    enum class PendingAnswer { Register, Drop, GoBack };
    // A step that would leave the party being added, called without the
    // answer, returns the question; called with it, the party is settled
    // first (see SettlePending) and the step goes on only once it was
    // registered or dropped.
    using Pending = std::optional<PendingAnswer>;

    // The cursor put on a row without writing anything (a row put back, or
    // where the person went once the party being added was dropped).
    void Select(int row);
    // The person moves to another row: the row left is written first, and
    // when it cannot be the cursor stays on it. Leaving the party being
    // added settles it, the cursor where the answer takes it.
    StepOutcome MoveTo(int row, Pending pending = std::nullopt);
    // Writes a stored party's edited row and shows it as stored (full-width
    // digits as numbers).
    StepOutcome SaveRow(int row);
    // Closing: the party being added settled, every edited row is written;
    // the first one that cannot be becomes current.
    StepOutcome SaveAll(Pending pending = std::nullopt);

    // An empty field, operator or value: refused, the status asks for them.
    StepOutcome CheckSearch(const PartySearch& search);
    // The parties the search finds, the first current, once the party being
    // added is settled and the row left written; a search the books refuse
    // keeps the rows and says so on the status line only.
    StepOutcome Search(const PartySearch& search, Pending pending = std::nullopt);

    // 追加: a row with the next number and the company's closing day, the
    // outcome naming kName, the cell the grid goes to; or the one being
    // added when there is one, naming none.
    StepOutcome Add();
    // 登録: the amount first, then whether 追加 came first; then RegisterNew.
    StepOutcome Register();
    // Stores the party being added with its opening line, all or nothing,
    // and shows the rows again on it.
    StepOutcome RegisterNew();
    // Drops the party being added.
    void DiscardNew();
    // Before a step that leaves the party being added: with no answer, the
    // question (none when nobody is being added). Then it is registered;
    // dropped, the cursor on goingTo (a row as counted before the drop) when
    // the person went to one; or current again, refused without words, and
    // the step that asked does not go on.
    StepOutcome SettlePending(Pending answer = std::nullopt, int goingTo = -1);
    // Deletes a stored party with every line of its journal once agreed to
    // (until then the question), or drops the party being added; the row
    // before becomes current. Refused without words off the rows.
    StepOutcome Delete(int row, bool agreed = false);
    // Opens the journal of the current stored party by ProgID; it returns
    // when the journal's window closes.
    StepOutcome OpenJournal();
    // データ入力: the party being added settled, the current stored party's
    // edits written, its journal opened by ProgID and, once it closes, the
    // rows set up again (done, with the journal's failure to tell when it
    // could not be opened). Failed when the row cannot be written, and the
    // cursor stays; refused without words when no stored party is current.
    StepOutcome EnterData(Pending pending = std::nullopt);

    // How the IME is set for what is typed next: open or not, and its mode.
    struct ImeSetting { bool open; int mode; };
    // In a column of the grid (nullopt: none of the form's).
    static std::optional<ImeSetting> ColumnIme(int column);
    // In the search value, as the search looks in field (nullopt: as it is).
    std::optional<ImeSetting> SearchIme(const std::string& field) const;
    // In the name field.
    static ImeSetting NameIme() { return {true, 4}; }
    // Hints the input method of the window whose handle is given as ime
    // says (nothing when it says nothing); why it could not goes to the log.
    static void HintIme(int32_t handle, std::optional<ImeSetting> ime);
    // Whether choosing field to search in keeps the value typed (only 親番
    // does; any other clears it).
    static bool KeepsSearchValue(const std::string& field) { return field == "親番"; }

private:
    void SetPanelText(int panel, const std::string& text) override;
    void SetStatus(const std::string& text) { SetPanelText(1, text); }
    void Reload(std::optional<int64_t> keepId);
    void LoadRows(const RecordSource& source, PartyRowsWatcher::Change how);
    void SetValue(int row, int column, DbValue value);
    PartyTexts Texts(int row) const;
    StepOutcome FailedStep(const Failure& e) const;
    std::string PendingNewQuestion() const;
    std::string DeleteQuestion(int row) const;

    JournalSide side_;
    const SideWords& words_;
    std::string appFolder_;
    CompanySettings settings_;
    Database db_;
    std::unique_ptr<PartyBook> book_;
    std::vector<SearchField> fields_;
    RecordSource source_;
    std::vector<Row> rows_;
    int current_ = -1;
    PartyTexts typed_{};   // the form's fields while no row is current
    bool addPending_ = false;
    std::string status_;
    PartyRowsWatcher* watcher_ = nullptr;
};

} // namespace nv
