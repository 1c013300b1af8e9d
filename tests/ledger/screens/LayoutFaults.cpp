/*
 * Finds layout faults in a Qt window as a person would see them, as readable lines appended to a
 * shared QStringList rather than stopping at the first. Walk descends the widget tree from a
 * window. It tests each visible child's geometry against its parent and its siblings, then hands
 * labels, buttons, group boxes and table views to checks that measure their text with the widget's
 * own font and style metrics. WorkAreaFaults checks a window against a work area, shrinks the
 * window to its minimum, checks again and then restores it. DrawnGridFaults and ShownGridFaults
 * render a table's viewport into a counting paint device to see where each text lands, and
 * ShownGridFaults also compares the backing store with a fresh grab pixel by pixel. Settle is
 * called before measuring so that geometry reflects pending layouts.
 */
#include "LayoutFaults.h"

#include "support/CountingPaintDevice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBackingStore>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QMap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace nvtest {

namespace {

// Labels a widget in fault lines as its object name followed by its class, so a QLabel named
// lblTotal reads "lblTotal<QLabel>"; an empty object name reads "(unnamed)".
QString Name(const QWidget* w)
{
    QString n = w->objectName().isEmpty() ? QStringLiteral("(unnamed)") : w->objectName();
    return n + "<" + QString::fromLatin1(w->metaObject()->className()) + ">";
}

// Formats a rect as position then size, so QRect(10, 20, 300, 40) reads "10,20 300x40".
QString Box(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Controls whose inside is their own business: a grid, a combo, a text box.
bool Opaque(const QWidget* w)
{
    // Walk never descends into these widgets, so the children they manage themselves (viewports,
    // scroll bars, inner editors) are never reported as overlapping or leaving them.
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QMenuBar*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLabel*>(w);
}

// The lines as drawn; blanks at a line's end show nothing.
QStringList Lines(QString text)
{
    text.remove(QLatin1Char('\r'));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // Only trailing blanks are cut; leading blanks still take room, so "  12  " is measured as
        // "  12".
        qsizetype n = line.size();
        while (n > 0 && line[n - 1].isSpace()) --n;
        line.truncate(n);
    }
    return lines;
}

// The space the text needs, drawn in the widget's font.
QSize TextSize(const QWidget* w, const QString& text)
{
    // The width is the widest line and the height is the line height times the line count, so
    // lines of 40 and 55 px at a 16 px line height need 55x32. An empty text is one empty line,
    // which needs 0 x 16.
    const QFontMetrics fm = w->fontMetrics();
    int width = 0;
    const QStringList lines = Lines(text);
    for (const QString& line : lines) width = qMax(width, fm.horizontalAdvance(line));
    return QSize(width, fm.height() * int(lines.size()));
}

// Gives the caption as drawn, without mnemonic markers.
QString Shown(QString caption)
{
    // "&&" is a drawn "&"; a single "&" marks the mnemonic and takes no room.
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    // At this point the escaped ampersands are held as \x01, so "Save && &Close" becomes "Save
    // \x01 Close" and then "Save & Close".
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

// Compares the text's size with the label's contents rect less its margin on every side and any
// indent; a word-wrapped label is judged only by its height.
void CheckLabel(const QLabel* l, QStringList& out)
{
    if (l->text().isEmpty()) return;
    const int m = l->margin();
    QRect room = l->contentsRect().adjusted(m, m, -m, -m);
    // A framed label without an indent of its own keeps half an "x" clear.
    int indent = l->indent();
    if (indent < 0 && l->frameWidth() > 0) indent = l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    // The indent is taken from the width only, as it applies to one side.
    if (indent > 0) room.setWidth(room.width() - indent);
    if (l->wordWrap()) {
        // heightForWidth gives the height the wrapped text needs at the label's current width;
        // only a shortfall in height is reported, since wrapping already fits the width.
        if (l->heightForWidth(l->width()) > l->height())
            out << QStringLiteral("%1 \"%2\": wrapped text needs %3 px high, has %4")
                       .arg(Name(l), l->text())
                       .arg(l->heightForWidth(l->width()))
                       .arg(l->height());
        // A wrapped label never reaches the single-line size check below.
        return;
    }
    const QSize need = TextSize(l, l->text());
    if (need.width() > room.width() || need.height() > room.height())
        out << QStringLiteral("%1 \"%2\": text needs %3x%4, has %5x%6")
                   .arg(Name(l), l->text())
                   .arg(need.width()).arg(need.height())
                   .arg(room.width()).arg(room.height());
}

void CheckButton(const QAbstractButton* b, QStringList& out)
{
    // Mnemonic markers are stripped before measuring. A button with no caption, such as an
    // icon-only one, is skipped, although the message shows the raw text.
    const QString text = Shown(b->text());
    if (text.isEmpty()) return;
    const QStyle* s = b->style();
    QSize need = TextSize(b, text);
    if (qobject_cast<const QPushButton*>(b)) {
        // The style's own room around a caption: its margin and the frame.
        const int room = s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                         2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        // The height gets only 2 px of slack, so a caption 16 px high needs an 18 px button; the
        // width gets the style margin and both frame widths.
        need += QSize(room, 2);
        // An icon adds its width plus a 4 px gap beside the caption.
        if (!b->icon().isNull()) need.rwidth() += b->iconSize().width() + 4;
    } else {
        // Radio and check buttons: the indicator, its gap, then the text.
        const bool radio = qobject_cast<const QRadioButton*>(b);
        need.rwidth() += s->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, b) +
                         s->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
    }
    if (need.width() > b->width() || need.height() > b->height())
        out << QStringLiteral("%1 \"%2\": caption needs %3x%4, has %5x%6")
                   .arg(Name(b), b->text())
                   .arg(need.width()).arg(need.height())
                   .arg(b->width()).arg(b->height());
}

// A group box title needs its own width plus one space's width on each side: an 80 px title with 4
// px spaces needs 88 px. Only the width is checked.
void CheckGroupBox(const QGroupBox* g, QStringList& out)
{
    const QString title = Shown(g->title());
    if (title.isEmpty()) return;
    const int need = g->fontMetrics().horizontalAdvance(title) + 2 * g->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    if (need > g->width())
        out << QStringLiteral("%1 \"%2\": title needs %3, has %4").arg(Name(g), title).arg(need).arg(g->width());
}

// Checks the horizontal header only, section by section. Hidden sections and empty captions are
// skipped, and each caption needs the header margin on both sides.
void CheckHeader(const QTableView* view, QStringList& out)
{
    const QHeaderView* h = view->horizontalHeader();
    if (!h->isVisible() || !view->model()) return;
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int i = 0; i < h->count(); ++i) {
        if (h->isSectionHidden(i)) continue;
        const QString text = view->model()->headerData(i, Qt::Horizontal).toString();
        if (text.isEmpty()) continue;
        const QSize need = TextSize(h, text) + QSize(2 * margin, 0);
        if (need.width() > h->sectionSize(i) || need.height() > h->height())
            out << QStringLiteral("%1 header %2 \"%3\": needs %4x%5, has %6x%7")
                       .arg(Name(view)).arg(i).arg(text)
                       .arg(need.width()).arg(need.height())
                       .arg(h->sectionSize(i)).arg(h->height());
    }
}

// Each figure (a cell aligned to the right) as a person sees it once the
// grid is scrolled to it: whole inside the part of the cell that lies in the
// view (the cell's rect leaves out the grid line), clear of the scroll bars. A text may end at
// its cell's edge, a figure may not. One fault a column.
void CheckCells(QTableView* view, QStringList& out)
{
    const QAbstractItemModel* m = view->model();
    if (!m || !view->isVisible()) return;
    // Both scroll positions are saved because scrollTo below moves the view for each figure; they
    // are put back once every column is done.
    const int hPos = view->horizontalScrollBar()->value(), vPos = view->verticalScrollBar()->value();
    // The focus-frame margin plus one pixel, kept clear on each side of the text.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    for (int c = 0; c < m->columnCount(); ++c) {
        if (view->isColumnHidden(c)) continue;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex at = m->index(r, c);
            // The lines are joined without a separator, so a figure split over lines is measured
            // as one run.
            const QString text = Lines(at.data(Qt::DisplayRole).toString()).join(QString());
            // Only right-aligned cells are checked. A cell with no alignment data reads 0 and is
            // skipped.
            if (text.isEmpty() || !(at.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight)) continue;
            view->scrollTo(at);
            // Clipping the cell to the viewport leaves only its shown part, so a cell that is
            // still partly past the edge after scrolling counts only its visible width.
            const QRect shown = view->visualRect(at).intersected(view->viewport()->rect());
            // A per-cell font from the model takes precedence over the view's font.
            const QFont font = at.data(Qt::FontRole).isValid() ? at.data(Qt::FontRole).value<QFont>() : view->font();
            // Drawn at the screen's scale a text may take a fraction of a
            // pixel more than its rounded width, and is then cut.
            const int need = int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 2 * margin;
            if (need <= shown.width()) continue;
            out << QStringLiteral("%1 row %2 column %3 \"%4\": needs %5 px, shows %6")
                       .arg(Name(view)).arg(r).arg(c).arg(text)
                       .arg(need).arg(shown.width());
            break;
        }
    }
    view->horizontalScrollBar()->setValue(hPos);
    view->verticalScrollBar()->setValue(vPos);
}

// Children that are windows of their own, or are hidden, are left out and never compared with the
// parent or with each other.
void Walk(QWidget* parent, QStringList& out)
{
    QList<QWidget*> shown;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisible()) continue;
        shown << w;
    }
    // The parent's rect is in its own coordinates, the same ones a child's geometry uses, so
    // containment compares like with like.
    const QRect inside = parent->rect();
    for (int i = 0; i < shown.size(); ++i) {
        QWidget* w = shown[i];
        if (!inside.contains(w->geometry()))
            out << QStringLiteral("%1 at %2 leaves %3 (%4)").arg(Name(w), Box(w->geometry()), Name(parent), Box(inside));
        // Each pair is taken once (j after i), so an overlap of two widgets gives one line, not
        // two.
        for (int j = i + 1; j < shown.size(); ++j)
            if (w->geometry().intersects(shown[j]->geometry()))
                out << QStringLiteral("%1 at %2 overlaps %3 at %4")
                           .arg(Name(w), Box(w->geometry()), Name(shown[j]), Box(shown[j]->geometry()));
        // A widget gets at most one of the label, button or table checks. The group box check
        // stands apart because a QGroupBox is none of those.
        if (auto* l = qobject_cast<QLabel*>(w)) CheckLabel(l, out);
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) CheckButton(b, out);
        else if (auto* t = qobject_cast<QTableView*>(w)) {
            CheckHeader(t, out);
            CheckCells(t, out);
        }
        if (auto* g = qobject_cast<QGroupBox*>(w)) CheckGroupBox(g, out);
        // Opaque widgets stop the descent; everything else is walked with itself as the parent.
        if (!Opaque(w)) Walk(w, out);
        // A scrolling page's controls are the window's own.
        if (auto* page = qobject_cast<QScrollArea*>(w); page && page->widget()) Walk(page->widget(), out);
    }
}

// A grid whose rows or columns run past its view needs the scroll bar that
// reaches them.
void CheckReach(QWidget* window, QStringList& out)
{
    // A header's length is the sum of its visible sections. For example, columns totalling 900 px
    // in a 700 px viewport with no horizontal scroll bar visible give one line.
    for (QTableView* t : window->findChildren<QTableView*>()) {
        // isVisibleTo(window) lets the check run while the window itself is being resized or is
        // not shown.
        if (!t->isVisibleTo(window)) continue;
        const struct { const QHeaderView* header; const QScrollBar* bar; int has; const char* what; } ways[] = {
            {t->horizontalHeader(), t->horizontalScrollBar(), t->viewport()->width(), "columns"},
            {t->verticalHeader(), t->verticalScrollBar(), t->viewport()->height(), "rows"}};
        for (const auto& w : ways)
            if (w.header->length() > w.has && !w.bar->isVisibleTo(window))
                out << QStringLiteral("%1: its %2 need %3 px, its view has %4 and no scroll bar")
                           .arg(Name(t), QLatin1String(w.what))
                           .arg(w.header->length())
                           .arg(w.has);
    }
}

// The button that closes a window is in sight without scrolling: nothing
// that scrolls holds any part of it out of view.
void CheckCloseButton(QWidget* window, QStringList& out)
{
    // Only push buttons named cmdClose are looked at. Every scroll area between the button and the
    // window is tested, so a button inside two nested scroll areas can give two lines.
    for (QPushButton* b : window->findChildren<QPushButton*>(QStringLiteral("cmdClose"))) {
        if (!b->isVisibleTo(window)) continue;
        for (QWidget* p = b->parentWidget(); p && p != window; p = p->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(p);
            if (!area) continue;
            // The button's rect is mapped into the viewport's coordinates so it can be compared
            // with the viewport's own rect.
            const QRect inView(b->mapTo(area->viewport(), QPoint(0, 0)), b->size());
            if (!area->viewport()->rect().contains(inView))
                out << QStringLiteral("%1 at %2 is out of sight in %3 (%4): reached only by scrolling")
                           .arg(Name(b), Box(inView), Name(area), Box(area->viewport()->rect()));
        }
    }
}

void Settle()
{
    // Layouts run on posted LayoutRequest events; sending them first makes geometry reflect the
    // latest changes before other events are processed.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
}

} // namespace

QStringList WorkAreaFaults(QWidget* window, const QRect& workArea)
{
    QStringList out;
    const QRect opened = window->geometry();
    // frameGeometry includes the window decoration and geometry does not; the decoration is what
    // must fit inside the work area.
    const QRect frame = window->frameGeometry();
    if (!workArea.contains(frame))
        out << QStringLiteral("the window's frame at %1 leaves the work area %2").arg(Box(frame), Box(workArea));
    CheckReach(window, out);
    CheckCloseButton(window, out);
    // As small as it goes: the layout keeps it at its minimum.
    const QSize frameExtra = frame.size() - opened.size();
    window->resize(1, 1);
    Settle();
    if (window->width() + frameExtra.width() > workArea.width() ||
        window->height() + frameExtra.height() > workArea.height())
        out << QStringLiteral("the window cannot be made smaller than %1x%2 (with its frame %3x%4)")
                   .arg(window->width()).arg(window->height())
                   .arg(window->width() + frameExtra.width()).arg(window->height() + frameExtra.height());
    for (const QString& f : LayoutFaults(window)) out << QStringLiteral("at its smallest: ") + f;
    // Reach faults are collected in a list of their own so that each of them can be given the same
    // prefix.
    QStringList reach;
    CheckReach(window, reach);
    CheckCloseButton(window, reach);
    for (const QString& f : reach) out << QStringLiteral("at its smallest: ") + f;
    // The opened geometry is restored so that the caller and later checks see the window as it
    // was.
    window->setGeometry(opened);
    Settle();
    return out;
}

QStringList DrawnGridFaults(QTableView* view, bool currentInSight)
{
    QStringList out;
    Settle();
    QWidget* port = view->viewport();
    const QRect inView = port->rect();
    // The device is sized to the viewport and given its logical DPI, so texts are measured as they
    // are drawn on screen.
    CountingPaintDevice device(port->width(), port->height(), port->logicalDpiX());
    port->render(&device);
    // The engine's three lists are read by index together: the start, width and string of each
    // drawn text.
    const CountingPaintEngine& drawn = device.Engine();
    for (qsizetype i = 0; i < drawn.textStarts.size(); ++i) {
        const QPointF start = drawn.textStarts[i];
        // Just inside the text: its start may lie left of a cut view.
        const QModelIndex at = view->model()->index(view->rowAt(int(start.y()) - 2), view->columnAt(int(start.x()) + 1));
        if (!at.isValid() || !(at.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight)) continue;
        // right() is width minus one, hence the +1. In a 400 px view, a text starting at 350 and
        // 50 px wide ends at 400 and passes.
        if (start.x() < inView.left() || start.x() + drawn.textWidths[i] > inView.right() + 1)
            out << QStringLiteral("%1 row %2 column %3 \"%4\" drawn from %5 to %6, the view is %7")
                       .arg(Name(view)).arg(at.row()).arg(at.column()).arg(drawn.textItems[i])
                       .arg(start.x()).arg(start.x() + drawn.textWidths[i]).arg(Box(inView));
    }
    // The captions, likewise.
    QHeaderView* header = view->horizontalHeader();
    QWidget* captions = header->viewport();
    CountingPaintDevice heads(captions->width(), captions->height(), captions->logicalDpiX());
    captions->render(&heads);
    for (qsizetype i = 0; i < heads.Engine().textStarts.size(); ++i) {
        const qreal from = heads.Engine().textStarts[i].x(), to = from + heads.Engine().textWidths[i];
        // Captions are checked whatever their alignment, against the header viewport's full width.
        if (from < 0 || to > captions->width())
            out << QStringLiteral("%1 caption \"%2\" drawn from %3 to %4, the header is %5 wide")
                       .arg(Name(view), heads.Engine().textItems[i]).arg(from).arg(to).arg(captions->width());
    }
    const QModelIndex current = view->currentIndex();
    // visualRect and the viewport rect share coordinates, so a current cell scrolled partly out of
    // view fails here.
    if (currentInSight && current.isValid() && !inView.contains(view->visualRect(current)))
        out << QStringLiteral("%1 current cell row %2 column %3 at %4, the view is %5")
                   .arg(Name(view)).arg(current.row()).arg(current.column()).arg(Box(view->visualRect(current)), Box(inView));
    return out;
}

namespace {

// What the screen holds of a window: its backing store as last drawn, not
// painted again. (The offscreen platform's grab of a window keeps only as
// many device pixels as the window has logical ones.)
QImage HeldOnScreen(QWidget* window)
{
    QBackingStore* store = window->backingStore();
    // When the backing store paints into an image, a copy of it is used so that later paints
    // cannot change it; otherwise the screen grab of the window is used.
    if (auto* held = store ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr) return held->copy();
    return window->screen()->grabWindow(window->winId()).toImage();
}

} // namespace

QStringList ShownGridFaults(QTableView* view)
{
    QStringList out;
    Settle();
    QWidget* window = view->window();
    QWidget* port = view->viewport();
    // The grab paints the window afresh. Both images are converted to RGB32 so their scan lines
    // compare as 32-bit pixels.
    const QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The held image is cut to the fresh image's rect, so a larger backing store still compares at
    // the same size.
    const QImage shown = HeldOnScreen(window).copy(fresh.rect()).convertToFormat(QImage::Format_RGB32);
    if (shown.isNull() || shown.size() != fresh.size())
        return {QStringLiteral("%1: the screen holds %2x%3 of the window, a fresh paint is %4x%5")
                    .arg(Name(window)).arg(shown.width()).arg(shown.height()).arg(fresh.width()).arg(fresh.height())};
    // The view's pixels wholly inside it at the screen's scale.
    const qreal scale = window->devicePixelRatioF();
    const QPoint at = port->mapTo(window, QPoint(0, 0));
    // Rounding the left edge up and the right edge down keeps only whole device pixels. At a scale
    // of 1.25, a viewport at x 3 that is 101 wide gives left ceil(3.75) = 4 and right floor(130) -
    // 1 = 129.
    const int left = int(std::ceil(at.x() * scale)), right = int(std::floor((at.x() + port->width()) * scale)) - 1;
    // The captions above the rows too.
    const int captions = view->horizontalHeader()->viewport()->mapTo(window, QPoint(0, 0)).y();
    const int top = int(std::ceil(captions * scale)), bottom = int(std::floor((at.y() + port->height()) * scale)) - 1;
    QMap<int, int> rows;   // row (-1: the captions) -> pixel lines unlike a fresh paint
    for (int y = top; y <= bottom; ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
        // Device lines above the viewport's top are counted under -1 for the captions. Other lines
        // are scaled back to logical pixels within the viewport to find their row.
        if (!std::equal(a + left, a + right + 1, b + left)) ++rows[y < at.y() * scale ? -1 : view->rowAt(int(y / scale) - at.y())];
    }
    for (auto r = rows.cbegin(); r != rows.cend(); ++r)
        out << QStringLiteral("%1 %2 on screen unlike a fresh paint in %3 pixel lines")
                   .arg(Name(view), r.key() < 0 ? QStringLiteral("captions") : QStringLiteral("row %1").arg(r.key()))
                   .arg(r.value());
    // Each figure as drawn, by the cell its text starts in.
    CountingPaintDevice device(port->width(), port->height(), port->logicalDpiX());
    port->render(&device);
    const CountingPaintEngine& drawn = device.Engine();
    // Pieces of text landing in the same cell are concatenated in drawing order.
    QMap<std::pair<int, int>, QString> texts;
    for (qsizetype i = 0; i < drawn.textStarts.size(); ++i) {
        const QPointF start = drawn.textStarts[i];
        texts[{view->rowAt(int(start.y()) - 2), view->columnAt(int(start.x()) + 1)}] += drawn.textItems[i];
    }
    const QRect inView = port->rect();
    const QAbstractItemModel* m = view->model();
    // The loop starts at the first row in view and stops once a row's top passes the viewport's
    // bottom. An empty model gives -1 and no rows.
    for (int r = view->rowAt(0); r >= 0 && r < m->rowCount(); ++r) {
        if (view->visualRect(m->index(r, 0)).top() > inView.bottom()) break;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QModelIndex cell = m->index(r, c);
            const QString text = Lines(cell.data().toString()).join(QString());
            const QRect box = view->visualRect(cell);
            // Rows cut at the top or bottom are skipped, as are empty texts.
            if (view->isColumnHidden(c) || text.isEmpty() || box.top() < 0 || box.bottom() > inView.bottom()) continue;
            // A text its column cuts shows the whole characters it holds.
            const QString drawn = texts.value({r, c});
            // A text that is not right-aligned passes when its drawn form is a non-empty prefix of
            // the data, and only when its cell's left edge is in view.
            if (!(cell.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight)) {
                if (box.left() >= 0 && (drawn.isEmpty() || !text.startsWith(drawn)))
                    out << QStringLiteral("%1 row %2 column %3 \"%4\" is drawn \"%5\"")
                               .arg(Name(view)).arg(r).arg(c).arg(text, drawn);
                continue;
            }
            // A right-aligned figure cut sideways need only be drawn whole when the part in view
            // is wide enough to hold it.
            if (!inView.contains(box)) {
                // Cut sideways: drawn whole where the part in view holds it.
                const QRect part = box.intersected(inView);
                const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
                // Same margin and rounding as in CheckCells, measured in the view's font.
                const int need = int(std::ceil(QFontMetricsF(view->font()).horizontalAdvance(text))) + 2 * margin;
                if (need <= part.width() && drawn != text)
                    out << QStringLiteral("%1 row %2 column %3 \"%4\" has %5 px in view and is drawn \"%6\"")
                               .arg(Name(view)).arg(r).arg(c).arg(text).arg(part.width()).arg(drawn);
                continue;
            }
            // A figure whose cell is wholly in view must be drawn exactly as the data holds it.
            if (drawn != text)
                out << QStringLiteral("%1 row %2 column %3 \"%4\" wholly in view is drawn \"%5\"")
                           .arg(Name(view)).arg(r).arg(c).arg(text, drawn);
        }
    }
    return out;
}

// Only the tree walk runs here, starting from the window itself.
QStringList LayoutFaults(QWidget* window)
{
    QStringList out;
    Walk(window, out);
    return out;
}

} // namespace nvtest
