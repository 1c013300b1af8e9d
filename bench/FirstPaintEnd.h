#pragma once
// The end of a screen's first paint, for benchmarks that open a ledger
// screen in-process: a zero timer started at the first paint event of a
// dialog runs once every widget of that paint is drawn. It then notes the
// rows its grid (DBGrid1) showed and closes the dialog.
#include "platform/automation/Automation.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace nvbench {

class FirstPaintEnd : public QObject {
public:
    using Clock = std::chrono::steady_clock;
    Clock::time_point painted;
    int rowsShown = -1;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Paint || seen_ || !w || !qobject_cast<QDialog*>(w->window())) return false;
        seen_ = true;
        auto* dialog = static_cast<QDialog*>(w->window());
        QTimer::singleShot(0, dialog, [this, dialog] {
            painted = Clock::now();
            if (auto* grid = dialog->findChild<QTableView*>("DBGrid1"); grid && grid->isVisible() && grid->model())
                rowsShown = grid->model()->rowCount();
            dialog->reject();
        });
        return false;
    }

private:
    bool seen_ = false;
};

// The party a journal's fcFrmOp takes: its number, closing day 末日 and
// 1,000 carried.
inline nv::Variant PartyRecord(int64_t party)
{
    std::vector<nv::Variant> record{nv::Variant(float(party))};
    for (int i = 1; i <= 10; ++i) record.emplace_back(std::string(i == 8 ? "末日" : ""));
    record.emplace_back(int32_t{1000});
    record.emplace_back();
    return nv::MakeArray(std::move(record));
}

// The screen of `progId` opened by its fcFrmOp with `args`, from the call
// until its first paint has ended: seconds, and the rows its grid showed
// then (-1: no grid painted).
inline std::pair<double, int> OpenToFirstPaint(const char* progId, std::vector<nv::Variant>& args)
{
    FirstPaintEnd end;
    qApp->installEventFilter(&end);
    // A screen that never paints ends the run, not the process.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] {
        if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) w->reject();
    });
    stuck.start(30000);
    nv::ObjectRef o = nv::CreateObject(progId);
    const FirstPaintEnd::Clock::time_point start = FirstPaintEnd::Clock::now();
    o.CallArgs("fcFrmOp", args);
    qApp->removeEventFilter(&end);
    return {std::chrono::duration<double>(end.painted - start).count(), end.rowsShown};
}

} // namespace nvbench
