#include "ledger/master/CompanyEditor.h"

#include "engine/core/EngineLog.h"
#include "ledger/common/BooksBackup.h"
#include "ledger/common/FiscalPeriod.h"
#include "ledger/common/LedgerSchema.h"
#include "ledger/common/ShownFailure.h"
#include "ledger/master/CarryForward.h"
#include "platform/core/Cp932.h"
#include "platform/core/Failure.h"
#include "platform/core/FileErrors.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace nv {

const CompanyTextField kCompanyTextFields[7] = {
    {8, "氏名", kOwnerNameWidth, &CompanySettings::OwnerName},
    {9, "氏名(帳票での)", kPrintNameWidth, &CompanySettings::PrintName},
    {5, "ふりがな", kOwnerKanaWidth, &CompanySettings::OwnerKana},
    {2, "〒", kPostCodeWidth, &CompanySettings::PostCode},
    {7, "住所", kAddressWidth, &CompanySettings::Address},
    {3, "電話", kPhoneWidth, &CompanySettings::Phone},
    {4, "ＦＡＸ", kFaxWidth, &CompanySettings::Fax},
};

namespace {

constexpr int kYearBox = 0, kMonthBox = 6, kDayBox = 1, kTermBox = 11, kRateBox = 12;

std::string Plain(float v)
{
    std::string s = PrintNumber(v);
    const size_t from = s.find_first_not_of(' '), to = s.find_last_not_of(' ');
    return from == std::string::npos ? std::string() : s.substr(from, to - from + 1);
}

// Blanks around a typed text, the ideographic and no-break ones too.
std::string Trimmed(const std::string& text)
{
    static const char* const kBlanks[] = {"\xE3\x80\x80", "\xC2\xA0", " ", "\t", "\n", "\r", "\v", "\f"};
    std::string_view t = text;
    for (bool more = true; more;) {
        more = false;
        for (const char* b : kBlanks) {
            const std::string_view blank = b;
            if (t.starts_with(blank)) t.remove_prefix(blank.size()), more = true;
            if (t.ends_with(blank)) t.remove_suffix(blank.size()), more = true;
        }
    }
    return std::string(t);
}

// The whole text as one whole number; nullopt when it is not one.
std::optional<int> WholeNumber(const std::string& text)
{
    std::string t = Trimmed(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    int v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() && end == t.data() + t.size() && !t.empty() ? std::optional<int>(v) : std::nullopt;
}

// The leading whole number of a text; 0 when it has none.
int LeadingNumber(const std::string& text)
{
    const std::string t = Trimmed(text);
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return WholeNumber(t.substr(0, i)).value_or(0);
}

// The whole text as a decimal number; nullopt when it is not one.
std::optional<float> Number(const std::string& text)
{
    const std::string t = Trimmed(text);
    if (t.empty() || t.find_first_not_of("0123456789+-.eE") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(float(v))) return std::nullopt;
    return float(v);
}

LineDate StartOf(const CompanySettings& s)
{
    return {int(s.StartYear), int(s.StartMonth), int(s.StartDay)};
}

bool IsDate(int y, int m, int d)
{
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= gfTsuki(m, y);
}

// The carry-forward writes nothing on a status bar when it is only counting.
struct Quiet : StatusBarPanels {
    void SetPanelText(int, const std::string&) override {}
};

// A database inside the data folder is kept by its name, another by its path.
std::string NameInFolder(const std::filesystem::path& file, const std::string& folder)
{
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(file, ec).lexically_normal();
    return std::filesystem::equivalent(whole.parent_path(), folder, ec) ? whole.filename().string() : whole.string();
}

using Tone = StepOutcome::Tone;

StepOutcome Failed(std::string said, std::string cause)
{
    return StepOutcome::Failed(std::move(said), std::move(cause));
}

} // namespace

std::string CheckedText(const std::string& text, const char* field, size_t width)
{
    // By character: a refused emoji is named whole.
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        const std::string one = text.substr(i, n);
        if (!Utf8ToCp932(one)) throw FieldError(std::string(field) + "に使えない文字があります: " + one);
        i += n;
    }
    if (text.find_first_of("\r\n") != std::string::npos) throw FieldError(std::string(field) + "に改行は使えません。");
    // Trailing blanks are the fixed width's filling, not typed text.
    if (Utf8CharCount(TrimRight(text)) > width)
        throw FieldError(std::string(field) + "は" + std::to_string(width) + "文字以内で入力してください。");
    return text;
}

CompanyEditor::CompanyEditor(ModuleGlobal& g, StatusBarPanels& status) : g_(g), status_(status) {}

std::string CompanyEditor::Open()
{
    notice_.clear();
    ReadSettings();
    ShowSettings();
    opened_ = notice_;
    return notice_;
}

void CompanyEditor::AddNotice(const std::string& text)
{
    notice_ += (notice_.empty() ? "" : "\n") + text;
}

void CompanyEditor::ReadSettings()
{
    // The books' record of the last save comes first: a file that lost it,
    // or a save that stopped before the file, shows that save's settings.
    const std::string dbPath = DbPathFor(g_.AppFolderPath, g_.Settings.DatabaseName);
    std::error_code ec;
    if (std::filesystem::is_regular_file(dbPath, ec)) {
        try {
            const SettingsCheck check = SettingsStore(Db(), g_.AppFolderPath).Compare();
            if (check.RecordBytes) return TakeRecordedSettings(check);
            if (check.State == SettingsAgreement::Lost || check.State == SettingsAgreement::Damaged)
                AddNotice(check.Message);
        } catch (const Failure& e) {
            // The screen says unusable books as it opens, and again when it closes.
            LogLine("自社登録", std::string("補助簿DBの自社設定の記録を読めません: ") + e.what());
        }
    }
    try {
        g_.gsReadCompany();
        // Every value that reads is kept; the others are named.
        if (!g_.ReadProblems.empty())
            AddNotice(DescribeProblems(g_.ReadProblems) + "\n閉じると、この画面の設定で書き直します。");
        if (!g_.ReadCautions.empty()) AddNotice(DescribeCautions(g_.ReadCautions));
        KeepWritableLabels();
        return;
    } catch (const CompanyFileError& e) {
        const std::string path = g_.AppPath + kCompanyFileName;
        AddNotice(std::filesystem::exists(std::filesystem::symlink_status(path, ec))
                      ? ShownFailure("Company", e) + "\n初期設定を表示します。閉じると、この画面の設定で書き直します。"
                      : "設定ファイル " + path + " がありません。\n初期設定を表示します。閉じると保存します。");
    }
    // The screen then writes a good file; labels are the new file's.
    const CompanyFile d = DefaultCompanyFile(ThisYear());
    const std::string databaseName = g_.Settings.DatabaseName;
    g_.StartHeld = false;
    g_.Settings = d.Settings;
    g_.Settings.DatabaseName = databaseName;
    g_.PortraitSummary = d.PortraitSummary;
    g_.ScreenFlag = d.ScreenFlag;
}

// Only the menu's start writes the record's file back; this screen shows it,
// and its save writes it.
void CompanyEditor::TakeRecordedSettings(const SettingsCheck& check)
{
    g_.gsSetAppPath();
    g_.TakeCompanyFile(ParseCompanyFileKeeping(*check.RecordBytes, ThisYear()));
    recordTaken_ = true;
    AddNotice(check.Message + "補助簿DB " + Db().Path() + " に記録された最後の設定 (期首 " + JapaneseDate(check.Carried) +
              ") を表示します。閉じると、この設定で設定ファイルを書き直します。");
}

void CompanyEditor::KeepWritableLabels()
{
    try {
        FormatCompanyFile(g_.ToCompanyFile());
    } catch (const CompanyFileError& e) {
        // A label broken by a bare carriage return (a file that is no
        // settings file at all) cannot be written back as it stands: the
        // file is written anew from what the screen shows.
        const auto labels = DefaultItemLabels();
        std::copy(labels.begin(), labels.end(), g_.ItemLabels.begin());
        AddNotice("設定ファイル " + g_.CompanyFilePath() + " はそのままでは書き戻せません (" + e.what() +
                  ")。\n閉じると、この画面の設定で書き直します。");
    }
}

void CompanyEditor::ShowSettings()
{
    const CompanySettings& s = g_.Settings;
    for (const CompanyTextField& f : kCompanyTextFields) values_.Fields[f.Index] = TrimRight(s.*f.Member);
    values_.Fields[kTermBox] = Plain(s.Term);
    values_.Fields[kYearBox] = Plain(s.StartYear);
    values_.Fields[kMonthBox] = Plain(s.StartMonth);
    values_.Fields[kDayBox] = Plain(s.StartDay);
    values_.EndLabels[2] = Plain(s.EndYear);
    values_.EndLabels[0] = Plain(s.EndMonth);
    // The day 31 an older file gives a shorter month is that month's last day.
    values_.EndLabels[1] = Plain(WithinItsMonth(s.EndYear, s.EndMonth, s.EndDay));
    const float flags[] = {s.BusinessForm, s.TaxHandling, g_.PortraitSummary, g_.ScreenFlag};
    for (int i = 0; i < 4; ++i) values_.FirstOption[i] = IsTrue(flags[i]);
    values_.Fields[kRateBox] = Plain(s.TaxRate);
    values_.ClosingDays = {s.PurchaseClosingDay, s.SalesClosingDay};
}

void CompanyEditor::SetField(int index, const std::string& text)
{
    values_.Fields.at(index) = text;
    if (index != kYearBox && index != kMonthBox && index != kDayBox) return;
    CompanySettings s;
    s.StartYear = float(LeadingNumber(values_.Fields[kYearBox]));
    s.StartMonth = float(LeadingNumber(values_.Fields[kMonthBox]));
    s.StartDay = float(LeadingNumber(values_.Fields[kDayBox]));
    DeriveFiscalEnd(s);
    if (index != kYearBox) values_.EndLabels[0] = Plain(s.EndMonth);
    // The year decides the last day of a February end.
    values_.EndLabels[1] = Plain(s.EndDay);
    values_.EndLabels[2] = Plain(s.EndYear);
}

void CompanyEditor::SetOption(int group, bool first)
{
    values_.FirstOption.at(group) = first;
}

void CompanyEditor::SetClosingDay(int index, const std::string& text)
{
    values_.ClosingDays.at(index) = text;
}

CompanyEditor::ReadBack CompanyEditor::Read() const
{
    ReadBack r;
    CompanySettings& s = r.Settings;
    s = g_.Settings;
    const auto& v = values_;
    for (const CompanyTextField& f : kCompanyTextFields)
        s.*f.Member = FixedText(CheckedText(v.Fields[f.Index], f.Name, f.Width), f.Width);
    const std::optional<float> term = Number(v.Fields[kTermBox]);
    if (!term) throw FieldError("期には数字を入力してください。");
    s.Term = *term;
    const auto y = WholeNumber(v.Fields[kYearBox]), m = WholeNumber(v.Fields[kMonthBox]),
               d = WholeNumber(v.Fields[kDayBox]);
    if (!y || !m || !d || !IsDate(*y, *m, *d)) throw FieldError("事業年度（期首日付）が正しい日付ではありません。");
    r.StartChanged = StartOf(g_.Settings) != LineDate{*y, *m, *d};
    s.StartYear = float(*y), s.StartMonth = float(*m), s.StartDay = float(*d);
    s.EndYear = float(LeadingNumber(v.EndLabels[2]));
    s.EndMonth = float(LeadingNumber(v.EndLabels[0]));
    s.EndDay = float(LeadingNumber(v.EndLabels[1]));
    s.BusinessForm = StoredFlag(v.FirstOption[0]);
    s.TaxHandling = StoredFlag(v.FirstOption[1]);
    const std::optional<float> rate = Number(v.Fields[kRateBox]);
    if (!rate || !(*rate >= 0 && *rate <= 100)) throw FieldError("税率には0から100までの数字を入力してください。");
    s.TaxRate = *rate;
    r.PortraitSummary = StoredFlag(v.FirstOption[2]);
    r.ScreenFlag = StoredFlag(v.FirstOption[3]);
    const char* closingNames[] = {"仕入〆切期日", "売上〆切期日"};
    std::string* closingDays[] = {&s.PurchaseClosingDay, &s.SalesClosingDay};
    for (int i = 0; i < 2; ++i) {
        if (!IsClosingDay(v.ClosingDays[i]))
            throw FieldError(std::string(closingNames[i]) + "は一覧の締日から選んでください: " + v.ClosingDays[i]);
        *closingDays[i] = v.ClosingDays[i];
    }
    return r;
}

Database& CompanyEditor::Db()
{
    if (!db_.IsOpen()) {
        db_ = OpenLedgerDatabase(DbPathFor(g_.AppFolderPath, g_.Settings.DatabaseName), LedgerPageCheck::Background);
        db_.SetBusyTimeout(2000);
    }
    return db_;
}

// A database that takes no writes is said once, as the screen opens, and
// nothing that would write into it can be started. The settings file and
// the books are compared: a start the books were not carried to is offered
// its carry-forward.
BooksLook CompanyEditor::LookAtBooks()
{
    BooksLook look;
    readOnly_ = false;
    try {
        Database& db = Db();
        look.Usable = true;
        look.ReadOnly = readOnly_ = db.IsReadOnly();
        if (readOnly_ && !readOnlySaid_) look.ReadOnlyNotice = db.ReadOnlyNotice();
        readOnlySaid_ = readOnlySaid_ || readOnly_;
    } catch (const Failure& e) {
        // Missing or unusable books are said when the screen closes, with
        // what was saved without them.
        LogLine("Company", LogText(e));
        return look;
    }
    try {
        look.Check = SettingsStore(Db(), g_.AppFolderPath).Compare();
    } catch (const Failure& e) {
        look.Told = StepOutcome::Failed("補助簿DBの自社設定の記録を読めません。\n" + ShownFailure("Company", e), LogText(e));
        return look;
    }
    if (look.Check.RecordBytes && !recordTaken_) {
        // Other books chosen on this screen: their last save shows.
        const size_t said = notice_.size();
        TakeRecordedSettings(look.Check);
        ShowSettings();
        look.Check.Message = notice_.substr(said == 0 ? 0 : said + 1);
    } else if (look.Check.RecordBytes) {
        look.Check.State = SettingsAgreement::Agree;   // said as the screen opened
    }
    const SettingsAgreement state = look.Check.State;
    look.ValuesChanged = state == SettingsAgreement::Finished || state == SettingsAgreement::Restored;
    look.Told = TellRecord(look.Check);
    return look;
}

StepOutcome CompanyEditor::TellRecord(const SettingsCheck& check)
{
    using State = SettingsAgreement;
    switch (check.State) {
    case State::Finished:
    case State::Restored: return StepOutcome::DoneSaying(check.Message, Tone::Information);
    case State::Lost:
    case State::Damaged:
        // Said once: the opening said it already unless other books were
        // chosen since.
        if (opened_.find(check.Message) != std::string::npos) return StepOutcome::Done();
        return StepOutcome::DoneSaying(check.Message, Tone::Warning);
    case State::Differ: break;
    default: return StepOutcome::Done();
    }
    if (readOnly_) return StepOutcome::DoneSaying(check.Message, Tone::Error);
    // Moving the books is never what happens by default; the offer names
    // what a carry would rewrite.
    if (const auto rewrite = RewriteQuestion(g_.Settings)) return StepOutcome::Asking(check.Message + "\n" + *rewrite);
    return StepOutcome::Asking(check.Message + "\n設定ファイルの期首 " + JapaneseDate(check.FileStart) +
                               " へ補助簿DBを繰り越しますか？");
}

// The start the books were carried to: the record's, else company.w1's.
std::optional<LineDate> CompanyEditor::StartInForce()
{
    try {
        const std::optional<SettingsRecord> record = SettingsStore(Db(), g_.AppFolderPath).Record();
        if (record && record->Damage.empty()) return record->CarriedStart;
    } catch (const Failure& e) {
        LogLine("Company", LogText(e));
    }
    if (g_.StartHeld) return StartOf(g_.Settings);
    return std::nullopt;
}

// A carry to a start not after the one the books were carried to rewrites
// 繰越金額 carried before: counted on the books and rolled back, then asked.
std::optional<std::string> CompanyEditor::RewriteQuestion(const CompanySettings& target)
{
    const std::optional<LineDate> inForce = StartInForce();
    if (!inForce || readOnly_) return std::nullopt;
    FiscalPeriod year;
    int changed = 0;
    try {
        year = FiscalPeriod::From(target);
        if (DayNumberOf(year.Start) > DayNumberOf(*inForce)) return std::nullopt;
        Transaction counting(Db());
        Quiet quiet;
        changed = sCarryForward(Db(), target, quiet, inForce);
    } catch (const Failure& e) {
        // The carry itself then says what stops it.
        LogLine("Company", LogText(e));
        return std::nullopt;
    }
    if (changed == 0) return std::nullopt;
    return JapaneseDate(year.Start) + "から" + JapaneseDate(year.End) +
           "までの事業年度へ繰り越すと、すでに繰り越した繰越金額を書き換えます。繰越金額が変わる取引先は " +
           std::to_string(changed) + " 件です。\n繰り越しますか？";
}

// Why the books cannot take the save; empty when they can.
std::string CompanyEditor::NoDatabase()
{
    const std::string dbPath = DbPathFor(g_.AppFolderPath, g_.Settings.DatabaseName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dbPath, ec)) return "補助簿DBがありません: " + dbPath;
    try {
        Db();
    } catch (const Failure& e) {
        std::string why = ShownFailure("Company", e);
        return why.find(dbPath) == std::string::npos ? dbPath + ": " + why : why;
    }
    return {};
}

StepOutcome CompanyEditor::SaveWithoutBooks(const ModuleGlobal& next, const std::string& why)
{
    try {
        SettingsStore::SaveFileAlone(next);
    } catch (const Failure& e) {
        return Failed("保存できませんでした。\n" + ShownFailure("Company", e), e.what());
    }
    g_ = next;
    return StepOutcome::DoneSaying(
        "設定は保存しました。補助簿DBを使用できないため、繰越の計算と〆切期日の書き込みは行っていません。\n" + why,
        Tone::Warning, why);
}

StepOutcome CompanyEditor::Save(bool rewriteAgreed)
{
    ReadBack r;
    try {
        r = Read();
    } catch (const FieldError& e) {
        return Failed(e.what(), e.what());
    }
    ModuleGlobal next = g_;
    next.StartHeld = true;
    next.Settings = r.Settings;
    next.PortraitSummary = r.PortraitSummary;
    next.ScreenFlag = r.ScreenFlag;
    // Without usable books the settings are saved all the same.
    if (const std::string why = NoDatabase(); !why.empty()) return SaveWithoutBooks(next, why);
    if (r.StartChanged && !rewriteAgreed)
        if (const auto question = RewriteQuestion(r.Settings)) return StepOutcome::Asking(*question);
    std::string warning;
    try {
        // The books move only to a start typed in this visit (or agreed to
        // when asked as the screen opened), never to one the screen filled
        // in: a start the books were not carried to stays said by the
        // record, which tells what the books hold or nothing.
        SettingsStore store(Db(), g_.AppFolderPath);
        const std::optional<SettingsRecord> record = store.Record();
        const bool readable = record && record->Damage.empty();
        const bool behind = readable && record->CarriedStart != StartOf(r.Settings);
        const bool carry = r.StartChanged;
        const bool recordStart = carry || (readable ? !behind : g_.StartHeld);
        const std::optional<LineDate> inForce = carry ? StartInForce() : std::nullopt;
        // An unreadable record is replaced, or removed as it was said.
        using Step = SettingsStore::RecordStep;
        const Step step = recordStart ? Step::Write : record && !readable ? Step::Forget : Step::Keep;
        warning = store.Save(next, step, [&](Database& db) {
            if (carry) sCarryForward(db, r.Settings, status_, inForce);
            gsShimebiSet(db, r.Settings, status_);
        });
    } catch (const Failure& e) {
        return Failed("保存できませんでした。\n" + ShownFailure("Company", e), e.what());
    }
    g_ = next;
    recordTaken_ = false;
    if (!warning.empty()) return StepOutcome::DoneSaying(warning, Tone::Error, warning);
    return StepOutcome::Done();
}

StepOutcome CompanyEditor::Carry(bool rewriteAgreed)
{
    try {
        const ReadBack r = Read();
        if (!rewriteAgreed)
            if (const auto question = RewriteQuestion(r.Settings)) return StepOutcome::Asking(*question);
        // The new start reaches company.w1 with the carry-forward, so the
        // two never disagree; the screen's other edits wait for 閉じる.
        ModuleGlobal next = g_;
        next.StartHeld = true;
        CompanySettings& s = next.Settings;
        s.StartYear = r.Settings.StartYear, s.StartMonth = r.Settings.StartMonth, s.StartDay = r.Settings.StartDay;
        s.EndYear = r.Settings.EndYear, s.EndMonth = r.Settings.EndMonth, s.EndDay = r.Settings.EndDay;
        const std::optional<LineDate> inForce = StartInForce();
        SettingsStore store(Db(), g_.AppFolderPath);
        const std::string warning = store.Save(next, SettingsStore::RecordStep::Write,
                                               [&](Database& db) { sCarryForward(db, r.Settings, status_, inForce); });
        // The close then finds the start unchanged and does not run it again.
        g_ = next;
        const std::string done = "繰越の計算が終わりました (期首 " + JapaneseDate(StartOf(s)) + ")。";
        gsStatusText(status_, done);
        if (warning.empty()) return StepOutcome::DoneSaying(done, Tone::Information);
        return StepOutcome::DoneSaying(done + "\n" + warning, Tone::Error, warning);
    } catch (const Failure& e) {
        return Failed(ShownFailure("Company", e), e.what());
    }
}

StepOutcome CompanyEditor::UseDatabase(const std::string& name)
{
    if (Utf8CharCount(name) > kDatabaseNameWidth)
        return Failed("データベース名は" + std::to_string(kDatabaseNameWidth) + "文字以内にしてください: " + name, name);
    db_ = Database();
    recordTaken_ = false;
    g_.Settings.DatabaseName = FixedText(name, kDatabaseNameWidth);
    return StepOutcome::Done();
}

StepOutcome CompanyEditor::ChooseDatabase(const std::optional<std::string>& chosen)
{
    std::string name = kDefaultDatabaseName;
    if (chosen && !chosen->empty()) name = NameInFolder(*chosen, g_.AppPath);
    return UseDatabase(name);
}

StepOutcome CompanyEditor::CopyDatabase(const std::optional<std::string>& chosen)
{
    if (!chosen || Trimmed(*chosen).empty()) return StepOutcome::Refused({});   // cancelled: nothing to say
    std::error_code ec;
    const std::string target = std::filesystem::absolute(*chosen, ec).lexically_normal().string();
    const std::string current = DbPathFor(g_.AppFolderPath, g_.Settings.DatabaseName);
    if (target == current || std::filesystem::equivalent(target, current, ec))
        return Failed("使用中のデータベースには複写できません。", target);
    const std::string name = NameInFolder(*chosen, g_.AppPath);
    if (Utf8CharCount(name) > kDatabaseNameWidth) return UseDatabase(name);
    if (StepOutcome copied = BooksBackup::Copy(Db(), target); !copied) return copied;
    return UseDatabase(name);
}

} // namespace nv
