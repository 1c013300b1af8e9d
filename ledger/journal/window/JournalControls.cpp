#include "ledger/journal/window/JournalControls.h"

#include "ledger/journal/window/JournalGridDelegate.h"
#include "ledger/journal/window/JournalGridModel.h"
#include "platform/ui/DesignUnits.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>

#include <algorithm>

namespace nv {

namespace {

// The head in drawn order: each row's first caption and value in columns,
// the rest of the row side by side.
const JournalLabel kHead[] = {
    {"Label0_1", "", 0, 0, 1200},
    {"Label0_0", "No．", 0, 1, 720},      {"LabNo", nullptr, 0, 2, 720},
    {"Label0_2", "氏名", 0, 3, 720},      {"LabName", nullptr, 0, 3, 5400},
    {"Label0_3", "住所 ", 1, 1, 720},     {"Lab郵便", nullptr, 1, 2, 1200},
    {"Lab住所", nullptr, 1, 3, 7200},
    {"Label0_4", "TEL", 2, 1, 720},       {"LabTEL", nullptr, 2, 2, 2040},
    {"Label0_5", "FAX", 2, 3, 720},       {"LabFAX", nullptr, 2, 3, 2040},
    {"Label0_6", "〆切日", 2, 3, 720},    {"Lab〆", nullptr, 2, 3, 1320},
    {"Label0_7", "請求日", 2, 3, 720},    {"Lab請求", nullptr, 2, 3, 1320},
    {"Label0_8", "支払定日", 2, 3, 720},  {"Lab定日", nullptr, 2, 3, 1320},
};
constexpr int kRestColumn = 3;
constexpr int kFewRows = 4;
constexpr int kHeadRows = 3;

// A label of a fixed-width value: its trailing blanks take no room. It
// asks for its design width and gives it up down to its text's on a small
// screen.
class ValueLabel : public QLabel {
public:
    ValueLabel(const QString& text, int designWidth, QWidget* parent) : QLabel(text, parent), designWidth_(designWidth) {}
    QSize sizeHint() const override
    {
        const QSize s = Trimmed(QLabel::sizeHint());
        return QSize(std::max(s.width(), designWidth_), s.height());
    }
    QSize minimumSizeHint() const override { return Trimmed(QLabel::minimumSizeHint()); }

private:
    QSize Trimmed(QSize s) const
    {
        const QString t = text();
        qsizetype n = t.size();
        while (n > 0 && t[n - 1].isSpace()) --n;
        const QFontMetrics fm = fontMetrics();
        s.rwidth() -= fm.horizontalAdvance(t) - fm.horizontalAdvance(t.left(n));
        return s;
    }

    int designWidth_;
};

// A button of the design's size where the window has the room, as narrow as
// its caption where it has not.
class DesignButton : public QPushButton {
public:
    DesignButton(const QString& text, QSize design, QWidget* parent) : QPushButton(text, parent), design_(design)
    {
        // A push button's own policy takes its hint as its least width.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QPushButton::sizeHint().expandedTo(design_); }
    QSize minimumSizeHint() const override { return QPushButton::sizeHint(); }

private:
    QSize design_;
};

} // namespace

void BuildJournalHead(QWidget* form, QBoxLayout* body, const QString& title)
{
    auto* head = new QGridLayout;
    QHBoxLayout* rest[kHeadRows] = {};
    for (const JournalLabel& c : kHead) {
        const QString text = c.text ? QString::fromUtf8(c.text) : QString();
        auto* l = new ValueLabel(&c == kHead ? title : text, ui::DesignPixels(form, c.twips), form);
        l->setObjectName(QString::fromUtf8(c.name));
        if (&c == kHead) l->setStyleSheet("font-weight: bold");
        if (c.column != kRestColumn) {
            head->addWidget(l, c.row, c.column);
            continue;
        }
        if (!rest[c.row]) {
            rest[c.row] = new QHBoxLayout;
            head->addLayout(rest[c.row], c.row, kRestColumn);
        }
        rest[c.row]->addWidget(l);
    }
    for (QHBoxLayout* r : rest) r->addStretch(1);
    head->setColumnStretch(kRestColumn, 1);
    body->addLayout(head);
    auto* note = new ValueLabel("注　データ入力は、Enter或いはTABで前に進みます", ui::DesignPixels(form, 7200), form);
    note->setObjectName("Label4");
    body->addWidget(note);
}

void FillJournalHead(QWidget* form, const PartyRecord& p)
{
    const std::pair<const char*, std::string> texts[] = {
        {"LabName", p.Name}, {"Lab郵便", p.PostCode}, {"Lab住所", p.Address},
        {"LabNo", std::to_string(p.PartyNo)}, {"LabTEL", p.Phone}, {"LabFAX", p.Fax},
        {"Lab〆", p.ClosingDay}, {"Lab請求", p.BillingDay}, {"Lab定日", p.PaymentDay}};
    for (const auto& [name, text] : texts) form->findChild<QLabel*>(name)->setText(QString::fromStdString(text));
}

std::vector<QPushButton*> BuildJournalButtons(QWidget* form, QBoxLayout* body, const SideWords& words)
{
    const struct {
        const char* name;
        const char* text;
        const char* tip;
        bool apart;   // stands apart at the right
    } table[] = {
        {"cmdZandaka", "残高更新(&Z)", "残高の自動計算", false},
        {"cmdPrint", words.LedgerButton, words.LedgerTip, false},
        {"btnPreview", "集計表(&T)", "集計表のプレビューと印刷", false},
        {"cmdUpdate", "更新(&U)", nullptr, false},
        {"cmdRefresh", "再表示(&R)", nullptr, false},
        {"cmdDelete", "削除(&D)", "選択している行のデータ削除", false},
        {"cmdClose", "閉じる(&C)", words.CloseTip, true},
    };
    const QSize design(ui::DesignPixels(form, 1680), ui::DesignPixels(form, 420));
    auto* row = new QHBoxLayout;
    std::vector<QPushButton*> made;
    for (const auto& b : table) {
        auto* button = new DesignButton(QString::fromUtf8(b.text), design, form);
        button->setObjectName(QString::fromUtf8(b.name));
        if (b.apart) row->addStretch(1);
        row->addWidget(button);
        button->setAutoDefault(false);
        if (b.tip) button->setToolTip(QString::fromUtf8(b.tip));
        made.push_back(button);
    }
    body->addLayout(row);
    return made;
}

std::vector<QAction*> BuildJournalMenu(QWidget* form, QVBoxLayout* top, const char* ledgerItem)
{
    auto* menuBar = new QMenuBar(form);
    QMenu* printMenu = menuBar->addMenu(" 印刷(&P)");
    printMenu->setObjectName("mnuHPrint");
    std::vector<QAction*> items;
    for (const char* item : {ledgerItem, "集計表印刷"}) {
        items.push_back(printMenu->addAction(QString::fromUtf8(item)));
        items.back()->setObjectName(QString("mnuPRINT_%1").arg(items.size() - 1));
    }
    top->setMenuBar(menuBar);
    return items;
}

QTableView* BuildJournalGrid(QWidget* form, QBoxLayout* body, JournalGridModel& model, JournalGridDelegate*& delegate)
{
    auto px = [form](int twips) { return ui::DesignPixels(form, twips); };
    auto* grid = new QTableView(form);
    grid->setObjectName("DBGrid1");
    grid->setHorizontalHeader(new JournalGridHeader(grid));
    body->addWidget(grid, 1);
    grid->setModel(&model);
    delegate = new JournalGridDelegate(static_cast<int>(JournalColumn::Item), grid);
    grid->setItemDelegate(delegate);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                          QAbstractItemView::EditKeyPressed);
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->setDefaultSectionSize(std::max(px(270), grid->fontMetrics().height() + 6));
    // The row indicator keeps its column whether or not a row shows the new
    // line's "*", so the columns do not shift as lines are typed.
    QHeaderView* indicator = grid->verticalHeader();
    indicator->setMinimumWidth(std::max(px(240), ui::HeaderFitWidth(indicator, QStringLiteral("*"), 0)));
    // On a small screen the grid scrolls: a few lines in sight are enough.
    grid->setMinimumSize(px(6000), grid->horizontalHeader()->sizeHint().height() +
                                       kFewRows * grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth());
    // A figure or caption cut at the view's side is drawn apart from the
    // rest of its column: a sideways scroll moves its pixels, and only a
    // paint of the whole view draws it again.
    QObject::connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, grid->viewport(),
                     qOverload<>(&QWidget::update));
    QObject::connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, grid->horizontalHeader()->viewport(),
                     qOverload<>(&QWidget::update));
    return grid;
}

JournalPanels BuildJournalPanels(QWidget* form, QVBoxLayout* top, QVBoxLayout* body)
{
    auto* navigator = new QLabel("ﾚｺｰﾄﾞ: ", form);
    navigator->setObjectName("Data1");
    navigator->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    navigator->setMinimumHeight(navigator->fontMetrics().height() + 2 * navigator->frameWidth() + 2);
    navigator->setMinimumWidth(ui::DesignPixels(form, 3000));
    body->addWidget(navigator, 0, Qt::AlignLeft);
    top->addLayout(body, 1);
    auto* bar = new QStatusBar(form);
    bar->setObjectName("stt1");
    bar->setSizeGripEnabled(false);
    auto* status = new QLabel(bar);
    bar->addWidget(status, 1);
    top->addWidget(bar);
    return {navigator, status};
}

} // namespace nv
