// The register's rules without its window: what 登録 and a row's save
// refuse, naming the field; writes that happen whole or not at all and can
// be repeated; busy books in words; the number 追加 proposes; the questions
// asked before a party being added is left or a party deleted; データ入力
// with no stored party, or with an edit that cannot be written.
#include "PartyTestDb.h"

#include "ledger/master/PartyRegister.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <memory>

using namespace nv;

namespace {

struct PartyRegisterTest : ::testing::Test {
    nvtest::PartyTestDb t;
    CompanySettings settings = nvtest::RegisterSettings();

    std::unique_ptr<PartyRegister> Open()
    {
        auto parties = std::make_unique<PartyRegister>(JournalSide::Purchases, t.folder, settings);
        EXPECT_TRUE(parties->Open());
        parties->Setup();
        return parties;
    }
    // 追加, then the name and the amount typed.
    void AddParty(PartyRegister& parties, const std::string& name, const std::string& amount)
    {
        ASSERT_TRUE(parties.Add());
        parties.EditField(kName, name);
        parties.EditField(kCarryForward, amount);
    }
    int64_t Count(const std::string& sql) { return IntegerOf(t.db.QueryValue(sql)).value_or(-1); }
};

TEST_F(PartyRegisterTest, TheProposedNumberCountsTheWholeTableNotTheSearchResult)
{
    auto parties = Open();
    ASSERT_TRUE(parties->Search({"仕入先No", "=", "1", "仕入先No"}));
    EXPECT_EQ(parties->RowCount(), 1);
    ASSERT_TRUE(parties->Add());
    EXPECT_EQ(parties->FieldText(kPartyNo), "8");
    EXPECT_TRUE(parties->AddPending());
    // Parties gone, their lines left (by an earlier version): the proposal
    // passes over the numbers that have lines.
    t.db.Execute("DELETE FROM 仕入れ先");
    auto again = Open();
    ASSERT_TRUE(again->Add());
    EXPECT_EQ(again->FieldText(kPartyNo), "8");
    EXPECT_EQ(again->Current(), 0);
}

TEST_F(PartyRegisterTest, AFailedWriteLeavesTheDatabaseUnchangedAndCanBeRepeated)
{
    auto parties = Open();
    t.db.ExecuteScript("CREATE TRIGGER no_line BEFORE INSERT ON 仕入れデータ BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const std::string before = t.Snapshot();
    AddParty(*parties, "丸山商店", "12500");
    const StepOutcome refused = parties->Register();
    EXPECT_EQ(t.Snapshot(), before);
    EXPECT_EQ(refused.kind, StepOutcome::Kind::Failed);
    EXPECT_NE(refused.said.find("refused"), std::string::npos) << refused.said;
    EXPECT_TRUE(parties->AddPending());
    // データ入力 on the party being added opens nothing and says nothing.
    const StepOutcome notStored = parties->EnterData();
    EXPECT_EQ(notStored.kind, StepOutcome::Kind::Refused);
    EXPECT_TRUE(notStored.said.empty());
    t.db.ExecuteScript("DROP TRIGGER no_line;");
    EXPECT_TRUE(parties->Register());
    EXPECT_FALSE(parties->AddPending());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM 仕入れデータ WHERE 仕入先No = 8"), 1);
    EXPECT_EQ(parties->Status(), "仕入先を登録しました");

    t.db.ExecuteScript("CREATE TRIGGER no_delete BEFORE DELETE ON 仕入れ先 BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    const std::string before2 = t.Snapshot();
    const StepOutcome kept = parties->Delete(2, true);
    EXPECT_EQ(t.Snapshot(), before2);
    EXPECT_NE(kept.said.find("kept"), std::string::npos) << kept.said;

    // データ入力 with an edit the books refuse: no journal, the cursor and the edit stay.
    t.db.ExecuteScript("CREATE TRIGGER no_update BEFORE UPDATE ON 仕入れ先 BEGIN SELECT RAISE(ABORT, 'unchanged'); END;");
    ASSERT_TRUE(parties->MoveTo(1));
    parties->EditField(kAddress, "東京都");
    const StepOutcome entered = parties->EnterData();
    EXPECT_EQ(entered.kind, StepOutcome::Kind::Failed);
    EXPECT_NE(entered.said.find("unchanged"), std::string::npos) << entered.said;
    EXPECT_EQ(parties->Current(), 1);
    EXPECT_EQ(parties->FieldText(kAddress), "東京都");
}

TEST_F(PartyRegisterTest, HostileInputIsRefusedNamingTheField)
{
    struct Case {
        int column;
        std::string text;
        const char* named;
    };
    const Case cases[] = {
        {kName, std::string(51, 'a'), "仕入先名"},
        {kName, "\U00020BB7", "仕入先名"},
        {kName, "\U0001F600", "仕入先名"},
        {kCarryForward, "abc", "繰越金額"},
        {kCarryForward, "1.5", "繰越金額"},
        {kCarryForward, "3000000000", "繰越金額"},
        {kPartyNo, "0", "仕入先No"},
        {kPartyNo, "-3", "仕入先No"},
        {kPartyNo, "2", "仕入先No"},
    };
    auto parties = Open();
    const std::string before = t.Snapshot();
    ASSERT_TRUE(parties->Add());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        parties->EditField(kName, "名前");
        parties->EditField(kCarryForward, "100");
        parties->EditField(kPartyNo, "8");
        parties->EditField(c.column, c.text);
        const StepOutcome refused = parties->Register();
        EXPECT_NE(refused.said.find(c.named), std::string::npos) << refused.said;
        EXPECT_EQ(t.Snapshot(), before);
    }
    // An existing row edited into a bad value: refused on leaving the row.
    parties->DiscardNew();
    parties->Select(0);
    parties->EditField(kName, std::string(51, 'b'));
    const StepOutcome tooLong = parties->MoveTo(1);
    EXPECT_NE(tooLong.said.find("仕入先名"), std::string::npos) << tooLong.said;
    EXPECT_EQ(parties->Current(), 0);
    EXPECT_EQ(t.Snapshot(), before);
    // Renumbering a party with journal lines is refused too.
    parties->EditField(kName, "ABC商事");
    ASSERT_TRUE(parties->MoveTo(1));
    parties->EditField(kPartyNo, "5");
    const StepOutcome renumbered = parties->MoveTo(0);
    EXPECT_NE(renumbered.said.find("仕入張"), std::string::npos) << renumbered.said;
    EXPECT_EQ(t.Snapshot(), before);
}

// A step that leaves the party being added (another row, 検索, closing) asks
// first; the answer registers it, drops it with the cursor where the person
// went, or goes back to it, and the step goes on once it is settled.
TEST_F(PartyRegisterTest, APartyBeingAddedIsSettledAsThePersonAnswers)
{
    using Said = PartyRegister::PendingAnswer;
    using Step = StepOutcome (*)(PartyRegister&, PartyRegister::Pending);
    const Step toFirstRow = [](PartyRegister& p, PartyRegister::Pending a) { return p.MoveTo(0, a); };
    const Step closing = [](PartyRegister& p, PartyRegister::Pending a) { return p.SaveAll(a); };
    const Step search = [](PartyRegister& p, PartyRegister::Pending a) { return p.Search({"仕入先No", ">", "1", "仕入先No"}, a); };
    struct Case {
        Step step;
        Said answer;
        bool goesOn;
        int current;   // -1: the row the party was added on
        int64_t stored;
    };
    const Case cases[] = {
        {toFirstRow, Said::GoBack, false, -1, 0},
        {toFirstRow, Said::Drop, true, 0, 0},
        {closing, Said::Drop, true, -2, 0},   // -2: the row before the one added
        {toFirstRow, Said::Register, true, -1, 1},
        {search, Said::Register, true, 0, 1},   // the first found
    };
    for (const Case& c : cases) {
        auto parties = Open();
        EXPECT_TRUE(parties->SettlePending().question.empty());
        AddParty(*parties, "丸山商店", "12500");
        const int added = parties->Current();
        EXPECT_EQ(c.step(*parties, std::nullopt).question, "追加した仕入先はまだ登録されていません。登録しますか？");
        EXPECT_EQ(bool(c.step(*parties, c.answer)), c.goesOn);
        EXPECT_EQ(parties->Current(), c.current >= 0 ? c.current : added + 1 + c.current);
        EXPECT_EQ(parties->AddPending(), c.answer == Said::GoBack);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM 仕入れ先 WHERE 仕入先No = 8"), c.stored);
    }
    // 削除 of a stored party asks before anything goes.
    auto parties = Open();
    const std::string before = t.Snapshot();
    EXPECT_EQ(parties->Delete(0).question.find("仕入先　"), 0u);
    EXPECT_EQ(t.Snapshot(), before);
}

TEST_F(PartyRegisterTest, LockedDatabaseGivesTheBusyMessage)
{
    auto parties = Open();
    Database other = Database::Open(t.path);
    other.BeginTrans();
    other.Execute("UPDATE 売上げ先 SET 住所 = 'x'");
    AddParty(*parties, "丸山商店", "1");
    EXPECT_EQ(parties->Register().said, "補助簿DBは他で使用中です。しばらくしてからやり直してください。");
    EXPECT_TRUE(parties->AddPending());
    other.Rollback();
    EXPECT_TRUE(parties->Register());
    EXPECT_FALSE(parties->AddPending());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM 仕入れ先 WHERE 仕入先No = 8"), 1);
}

} // namespace
