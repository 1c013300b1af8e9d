#pragma once
// The end of a screen's first paint, for benchmarks that open a ledger
// screen in-process: a zero timer started at the first paint event of a
// dialog runs once every widget of that paint is drawn. It then notes the
// rows its grid (DBGrid1) showed and closes the dialog.
#include <QDialog>
#include <QEvent>
#include <QTableView>
#include <QTimer>

#include <chrono>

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

} // namespace nvbench
