#pragma once
// 自社登録 without its window: the settings the screen shows, the rules of
// every field, and what its buttons do. The save writes all or nothing: the
// carry-forward when the fiscal start moved, the closing days copied into
// every party and the database's record of the settings file go in one
// transaction of the books; company.w1, made whole beside the old one first,
// replaces it after the commit (the menu's next start finishes a save that
// stopped between the two). Without usable books only company.w1 is written,
// and the outcome says so. A carry that would rewrite 繰越金額 already
// carried is first put as a question.
#include "ledger/common/ModuleGlobal.h"
#include "ledger/common/SettingsStore.h"
#include "ledger/common/StatusText.h"
#include "ledger/common/StepOutcome.h"
#include "platform/core/Failure.h"
#include "platform/db/Database.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

namespace nv {

// A field the user must correct; the text names it.
class FieldError : public Failure {
public:
    using Failure::Failure;
};

// The screen's texts and choices, one per control: txtFields(0-12),
// Label2(0-2), the first option of each of the four groups, Cmb〆日(0-1).
struct CompanyValues {
    std::array<std::string, 13> Fields;
    std::array<std::string, 3> EndLabels;
    std::array<bool, 4> FirstOption{};
    std::array<std::string, 2> ClosingDays;
};

// The books as the screen opens or after others were chosen.
struct BooksLook {
    bool Usable = false;       // opened
    bool ReadOnly = false;     // opened, and take no write
    // Said once, the first time read-only books are looked at; else empty.
    std::string ReadOnlyNotice;
    // What the record says of company.w1.
    SettingsCheck Check;
    // What the person is told of it: nothing, a notice, the failure to read
    // it, or the question whether to carry the books to the file's start
    // (the carry runs by Carry(true)).
    StepOutcome Told;
    bool ValuesChanged = false;   // the screen shows the record's settings now
};

// A text box's name as messages give it, and how many characters it holds.
struct CompanyTextField {
    int Index;
    const char* Name;
    size_t Width;
    std::string CompanySettings::*Member;
};
extern const CompanyTextField kCompanyTextFields[7];

// A text as a box of width characters takes it; throws FieldError naming
// the field for a character CP932 lacks, a line break or too many.
std::string CheckedText(const std::string& text, const char* field, size_t width);

class CompanyEditor {
public:
    // status: where the carry-forward says what it reads.
    CompanyEditor(ModuleGlobal& g, StatusBarPanels& status);

    // Reads company.w1 of g.AppFolderPath, or the last save the books
    // recorded when the file lost it; a missing or unreadable file gives the
    // default settings. What the person is told as the screen opens.
    std::string Open();
    const CompanyValues& Values() const { return values_; }
    // An edit of the screen; a start edit moves the end labels.
    void SetField(int index, const std::string& text);
    void SetOption(int group, bool first);
    void SetClosingDay(int index, const std::string& text);

    struct ReadBack {
        CompanySettings Settings;
        float PortraitSummary = 0;
        float ScreenFlag = 0;
        bool StartChanged = false;   // against the start last stored
    };
    // The values checked and read; throws FieldError naming the field.
    ReadBack Read() const;

    BooksLook LookAtBooks();
    bool ReadOnly() const { return readOnly_; }
    // 閉じる: everything saved, or nothing. rewriteAgreed: the person said
    // yes to the outcome's question.
    StepOutcome Save(bool rewriteAgreed = false);
    // 繰越の計算: the books carried to the start typed, and company.w1 given
    // that start; the other edits wait for Save().
    StepOutcome Carry(bool rewriteAgreed = false);
    // The file menu, with the file the person chose (nullopt: cancelled).
    StepOutcome ChooseDatabase(const std::optional<std::string>& chosen);
    StepOutcome CopyDatabase(const std::optional<std::string>& chosen);
    // The books, opened on first use.
    Database& Db();
    // The data folder as the file dialogs propose it.
    const std::string& AppPath() const { return g_.AppPath; }

private:
    void ReadSettings();
    void TakeRecordedSettings(const SettingsCheck& check);
    void KeepWritableLabels();
    void AddNotice(const std::string& text);
    void ShowSettings();
    StepOutcome TellRecord(const SettingsCheck& check);
    std::optional<LineDate> StartInForce();
    std::optional<std::string> RewriteQuestion(const CompanySettings& target);
    std::string NoDatabase();
    StepOutcome SaveWithoutBooks(const ModuleGlobal& next, const std::string& why);
    StepOutcome UseDatabase(const std::string& name);

    ModuleGlobal& g_;
    StatusBarPanels& status_;
    Database db_;
    CompanyValues values_;
    std::string notice_;
    std::string opened_;          // what the opening said
    bool readOnlySaid_ = false;
    bool readOnly_ = false;
    bool recordTaken_ = false;   // the record's file shows, not company.w1
};

} // namespace nv
