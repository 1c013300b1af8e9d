// 自社登録's rules without its window: what each field takes, the year its
// start makes, the question before a carry that rewrites what was carried,
// and what becomes of a record that cannot be read.
#include "ledger/common/LedgerSchema.h"
#include "ledger/common/SettingsStore.h"
#include "ledger/master/CompanyEditor.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace nv;

namespace {

struct NoStatus : StatusBarPanels {
    void SetPanelText(int, const std::string&) override {}
};

struct CompanyEditorTest : ::testing::Test {
    nvtest::TempDir dir;
    std::string folder = dir.path().string() + "/";
    std::string w1 = folder + kCompanyFileName;
    std::string before;
    Database db;
    NoStatus status;

    void SetUp() override
    {
        ModuleGlobal g = Global();
        CompanySettings& s = g.Settings;
        s.OwnerName = FixedText("山田太郎", kOwnerNameWidth);
        s.Term = 3;
        s.StartYear = 2004, s.StartMonth = 10, s.StartDay = 1;
        s.EndYear = 2005, s.EndMonth = 3, s.EndDay = 31;
        s.PurchaseClosingDay = "２５日", s.SalesClosingDay = "末日";
        g.gsWriteCompany();
        before = nvtest::ReadFileBytes(w1);
        CreateEmptyLedgerDatabase(folder + kDefaultDatabaseName);
        db = OpenLedgerDatabase(folder + kDefaultDatabaseName);
        db.ExecuteScript(
            "INSERT INTO 仕入れ先 (仕入先No, 仕入先名, 〆切期日, 繰越金額) VALUES (1, '山田商店', '２５日', 120000);"
            "INSERT INTO 売上げ先 (売上先No, 売上先名, 〆切期日, 繰越金額) VALUES (1, '青木商会', '末日', 80000);"
            "INSERT INTO 仕入れデータ (仕入先No, データ数, 年, 月, 日, 品名, 仕入金額, 支払金額, 差引残高) VALUES"
            " (1, 0, 2004, 9, 1, '前年', 500, NULL, 500),"
            " (1, 0, 2004, 10, 1, '前期繰越金額', NULL, NULL, 120000), (1, 1, 2004, 11, 5, '鋼材', 35000, NULL, 155000);"
            "INSERT INTO 売上げデータ (売上先No, データ数, 年, 月, 日, 品名, 売上金額, 受入金額, 差引残高) VALUES"
            " (1, 0, 2004, 10, 1, '前期繰越金額', NULL, NULL, 80000), (1, 1, 2004, 10, 20, 'みかん', 46200, NULL, 126200);");
    }

    ModuleGlobal Global() const
    {
        ModuleGlobal g;
        g.AppFolderPath = folder;
        g.Settings.DatabaseName = FixedText(kDefaultDatabaseName, kDatabaseNameWidth);
        return g;
    }

    std::string Books()
    {
        std::string out;
        for (const char* t : {"仕入れ先", "売上げ先", "仕入れデータ", "売上げデータ"})
            for (const auto& row : db.Query(std::string("SELECT * FROM \"") + t + "\" ORDER BY _rowid_"))
                for (const DbValue& v : row) out += TextOf(v).value_or("") + std::to_string(NumberOf(v).value_or(0)) + "|";
        return out;
    }
};

TEST_F(CompanyEditorTest, HostileFieldsAreRefusedNamingTheField)
{
    struct Case {
        int field;   // -1, -2: the closing-day combos
        std::string text;
        const char* named;
    } cases[] = {
        {11, "abc", "期"},
        {6, "13", "期首"},
        {1, "30", "期首"},   // with month 2 below
        {12, "abc", "税率"},
        {12, "101", "税率"},
        {-1, "２８日", "仕入〆切期日"},
        {-2, "ＡＢＣＤＥＦＧＨＩＪＫ", "売上〆切期日"},
        {8, "山田\xF0\x9F\x98\x80", "氏名に使えない文字があります: \xF0\x9F\x98\x80"},
    };
    const std::string books = Books();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        ModuleGlobal g = Global();
        CompanyEditor editor(g, status);
        editor.Open();
        if (c.field == 1) editor.SetField(6, "2");
        if (c.field < 0) editor.SetClosingDay(-c.field - 1, c.text);
        else editor.SetField(c.field, c.text);
        const StepOutcome out = editor.Save();
        EXPECT_FALSE(out);
        EXPECT_NE(out.said.find(c.named), std::string::npos) << out.said;
        EXPECT_EQ(nvtest::ReadFileBytes(w1), before);
        EXPECT_EQ(Books(), books);
    }
}

// The year ends the day before its next start, a start on the 1st on the
// real last day of the month before (the year typed last decides February's),
// and a file of an earlier version (start 16, end day 31 of the month before;
// start 1, day 31 of a shorter month) is read as the year its start makes.
TEST_F(CompanyEditorTest, TheYearEndsTheDayBeforeTheNextStart)
{
    const struct {
        std::vector<std::pair<int, std::string>> typed;   // box, text
        std::array<const char*, 2> file;                   // start and end lines, or the fixture's
        std::array<std::string, 3> labels;
        const char* written;
    } cases[] = {
        {{{0, "2025"}, {6, "10"}, {1, "16"}}, {}, {"10", "15", "2026"}, " 2026  10  15 "},
        {{{0, "2026"}, {6, "4"}, {1, "1"}}, {}, {"3", "31", "2027"}, " 2027  3  31 "},
        {{{0, "2"}, {0, "20"}, {0, "2026"}, {6, "10"}, {1, "1"}}, {}, {"9", "30", "2027"}, " 2027  9  30 "},
        {{{6, "3"}, {0, "2023"}}, {}, {"2", "29", "2024"}, " 2024  2  29 "},
        {{{6, "3"}, {0, "2024"}}, {}, {"2", "28", "2025"}, " 2025  2  28 "},
        {{}, {" 2025  10  16 ", " 2026  9  31 "}, {"10", "15", "2026"}, " 2026  10  15 "},
        {{}, {" 2026  10  1 ", " 2027  9  31 "}, {"9", "30", "2027"}, " 2027  9  30 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        auto lines = nvtest::CrlfLines(before);
        if (c.file[0]) lines[17] = c.file[0], lines[19] = c.file[1];
        db.Execute("DROP TABLE IF EXISTS 自社設定");
        std::string bytes;
        for (const std::string& l : lines) bytes += l + "\r\n";
        nvtest::WriteFileBytes(w1, bytes);
        ModuleGlobal g = Global();
        CompanyEditor editor(g, status);
        editor.Open();
        for (const auto& [box, text] : c.typed) editor.SetField(box, text);
        EXPECT_EQ(editor.Values().EndLabels, c.labels);
        const StepOutcome out = editor.Save();
        EXPECT_TRUE(out && out.said.empty()) << out.said;
        EXPECT_EQ(nvtest::CrlfLines(nvtest::ReadFileBytes(w1))[19], c.written);
    }
}

// Books carried to 2005/4/1; a start typed back to 2004/10/1 would carry the
// year 2003/10/1-2004/9/30 into the year to 2005/9/30: the question names the year and the one
// party whose 繰越金額 changes, and counting it writes nothing. A start
// typed forward is carried without one.
TEST_F(CompanyEditorTest, ACarryThatRewritesWhatWasCarriedIsAskedFirst)
{
    ModuleGlobal g = Global();
    CompanyEditor editor(g, status);
    editor.Open();
    editor.SetField(0, "2005");
    editor.SetField(6, "4");
    const StepOutcome forward = editor.Carry();
    EXPECT_TRUE(forward && forward.question.empty()) << forward.question;
    const std::string books = Books(), file = nvtest::ReadFileBytes(w1);
    editor.SetField(0, "2004");
    editor.SetField(6, "10");
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "閉じる" : "繰越の計算");
        const StepOutcome out = close ? editor.Save() : editor.Carry();
        EXPECT_FALSE(out);
        EXPECT_EQ(out.question, "2004年10月1日から2005年9月30日までの事業年度へ繰り越すと、すでに繰り越した繰越金額を"
                                "書き換えます。繰越金額が変わる取引先は 1 件です。\n繰り越しますか？");
        EXPECT_EQ(Books(), books);
        EXPECT_EQ(nvtest::ReadFileBytes(w1), file);
    }
    // Agreed to: the year 2003/10/1-2004/9/30 is carried.
    EXPECT_TRUE(bool(editor.Save(true)));
    EXPECT_EQ(db.QueryValue("SELECT 繰越金額 FROM 仕入れ先"), DbValue(int64_t{500}));
}

// An unreadable record: what the opening says of it is what the close does.
TEST_F(CompanyEditorTest, AnUnreadableRecordIsRewrittenOrRemovedAsSaid)
{
    const struct { const char* what; bool fileHoldsStart; const char* said; bool kept; } cases[] = {
        {"beside a file with its start", true, "自社登録を閉じると、保存する期首の記録に書き直します。", true},
        {"beside a file without one", false, "自社登録を閉じると、この記録を消します", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettingsRecord(db, {{2004, 10, 1}, before, "", {}});
        db.Execute("UPDATE 自社設定 SET 設定ファイル = 'zz'");
        nvtest::WriteFileBytes(w1, c.fileHoldsStart ? before : std::string("\x89PNG\r\n\x1a\n"));
        ModuleGlobal g = Global();
        CompanyEditor editor(g, status);
        const std::string notice = editor.Open();
        EXPECT_NE(notice.find(c.said), std::string::npos) << notice;
        EXPECT_TRUE(bool(editor.Save()));
        const std::optional<SettingsRecord> record = ReadSettingsRecord(db);
        EXPECT_EQ(record.has_value(), c.kept);
        if (record) {
            EXPECT_TRUE(record->Damage.empty());
            EXPECT_EQ(record->CarriedStart, (LineDate{2004, 10, 1}));
        }
    }
}

// A start the books were not carried to is offered its carry as the books
// are looked at; the carry runs only when agreed to, and books that agree
// with the file are told nothing.
TEST_F(CompanyEditorTest, AStartTheBooksWereNotCarriedToIsOfferedAsTheyAreLookedAt)
{
    {
        ModuleGlobal g = Global();
        CompanyEditor editor(g, status);
        editor.Open();
        ASSERT_TRUE(bool(editor.Save()));   // the books agree: 2004/10/1
    }
    ModuleGlobal moved = Global();
    moved.gsReadCompany();
    moved.Settings.StartYear = 2005, moved.Settings.StartMonth = 4;
    DeriveFiscalEnd(moved.Settings);
    moved.gsWriteCompany();
    ModuleGlobal g = Global();
    CompanyEditor editor(g, status);
    editor.Open();
    const std::string books = Books();
    const BooksLook look = editor.LookAtBooks();
    EXPECT_FALSE(look.Told);
    EXPECT_NE(look.Told.question.find("期首 2005年4月1日 へ補助簿DBを繰り越しますか"), std::string::npos)
        << look.Told.question;
    EXPECT_EQ(Books(), books);
    EXPECT_TRUE(bool(editor.Carry(true)));
    const BooksLook agreed = editor.LookAtBooks();
    EXPECT_TRUE(agreed.Told && agreed.Told.said.empty() && agreed.Told.question.empty()) << agreed.Told.said;
}

} // namespace
