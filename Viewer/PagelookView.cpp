/*
 * Shows one page of a PagelookDoc on a sheet in a scrollable viewport. Relayout runs SyncPage,
 * which reads the page's paper into layout_ only when page_ differs from paperPage_. It then runs
 * RecomputeZoom, which derives zoom_ from the viewport in fit mode and rebuilds scaler_, and then
 * SetScrollSizes, in that order, because each step uses the previous one's result. paintEvent
 * fills only the exposed rectangle and has the engine draw the page through a QtDeviceContext
 * clipped to it. Draw failures are logged once per page and signalled on every paint.
 */
#include "Viewer/PagelookView.h"

#include "Viewer/CommandIds.h"
#include "Viewer/PagelookDoc.h"
#include "engine/core/EngineLog.h"
#include "platform/qt/QtDeviceContext.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace nv::viewer {

namespace {
const QColor kGrey(128, 128, 128);
}

PagelookView::PagelookView(std::unique_ptr<PagelookDoc> doc, int dpi, const ViewerOptions& options,
                           const AppPrinter& printer, QWidget* parent)
    : QAbstractScrollArea(parent), doc_(std::move(doc)), options_(options), dpi_(dpi > 0 ? dpi : 96),
      printer_(printer), scaler_(dpi_, dpi_, 100), paperMode_(options.printMode)
{
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::OpenHandCursor);
    pageCount_ = doc_->PageCount();
    SyncPage();
    RecomputeZoom();
    SetScrollSizes();
}

PagelookView::~PagelookView() = default;

std::vector<int>& PagelookView::PrintFlags()
{
    // Built on first use. A page count of zero leaves the vector empty, so the assign runs again
    // on each call.
    if (printFlags_.empty()) printFlags_.assign(static_cast<size_t>(std::max(0, pageCount_)), 1);
    return printFlags_;
}

void PagelookView::SetPage(int page)
{
    // The max keeps the upper bound at least 1, so an empty document still gives page 1. For
    // example, page 7 of 5 becomes 5.
    page = std::clamp(page, 1, std::max(1, pageCount_));
    if (page == page_) return;
    page_ = page;
    Relayout();
}

void PagelookView::SetZoom(int zoom)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    startZoomKept_ = true;
    // Switching from fit to a number equal to the fitted zoom still relayouts, because zoomMode_
    // changes.
    if (zoomMode_ == 1 && zoom == zoom_) return;
    zoomMode_ = 1;
    zoom_ = zoom;
    Relayout();
}

void PagelookView::Fit(int command)
{
    if (command != cmd::kFitHeight && command != cmd::kFitWidth && command != cmd::kFitPage) return;
    startZoomKept_ = true;
    fitMode_ = command;
    zoomMode_ = 0;
    Relayout();
}

void PagelookView::Refresh(bool force)
{
    // Pages start at 1, so 0 matches no page and makes SyncPage read the paper again.
    if (force) paperPage_ = 0;
    Relayout();
}

void PagelookView::PrinterKnown()
{
    const ViewPaper before = layout_;
    paperPage_ = 0;
    SyncPage();
    auto same = [](const PagePaper& a, const PagePaper& b) {
        return a.name == b.name && a.id == b.id && a.orientation == b.orientation && a.scale == b.scale &&
               a.width == b.width && a.height == b.height;
    };
    // The margins alone are not drawn where the printer was not needed first.
    if (!same(before.page, layout_.page) || !same(before.sheet, layout_.sheet)) Relayout();
}

void PagelookView::SetPaperMode(int mode)
{
    if (mode == paperMode_) return;
    paperMode_ = mode;
    // Nothing is relaid out here. The next SyncPage rereads the paper.
    paperPage_ = 0;
}

void PagelookView::Relayout()
{
    SyncPage();
    RecomputeZoom();
    SetScrollSizes();
    viewport()->update();
    emit StateChanged();
}

void PagelookView::SyncPage()
{
    if (page_ == paperPage_) return;
    // With no printer setup known, a null pointer is passed.
    layout_ = SetUpPaper(doc_->Report().GetPageSettings(page_), printer_.setup ? &*printer_.setup : nullptr,
                          paperMode_, *printer_.catalog);
    paperPage_ = page_;
}

void PagelookView::ChooseStartZoom()
{
    // A ledger's balance is its rightmost column: a page cut at the window's
    // edge hides it, so a page wider than the window opens at its width.
    // The vertical bar a tall page brings takes its width from the window.
    const UnitScaler at100(dpi_, dpi_, 100);
    const QSize area = maximumViewportSize();
    int width = area.width();
    // Example: the viewport is 800×600 and the sheet at 100 % is 794×1123 px. The sheet is taller
    // than 600, so with a 17 px bar the width becomes 783, and 794 > 783 chooses fit width.
    if (at100.DocToDeviceY(layout_.sheet.height) > area.height()) width -= verticalScrollBar()->sizeHint().width();
    if (at100.DocToDeviceX(layout_.sheet.width) > width) {
        zoomMode_ = 0;
        fitMode_ = cmd::kFitWidth;
    } else {
        zoomMode_ = 1;
        fitMode_ = 0;
        zoom_ = 100;
    }
}

void PagelookView::RecomputeZoom()
{
    if (zoomMode_ == 0) {
        // The area without scroll bars, so that showing them cannot change
        // the fit and hide them again.
        const QSize area = maximumViewportSize();
        const UnitScaler at100(dpi_, dpi_, 100);
        // kTenMm is taken off each direction, leaving a border around the fitted sheet.
        const double w = double(at100.DeviceToDocX(area.width())) - kTenMm;
        const double h = double(at100.DeviceToDocY(area.height())) - kTenMm;
        const double byHeight = h / layout_.sheet.height * 100;
        const double byWidth = w / layout_.sheet.width * 100;
        // Fit page takes the smaller ratio so that both directions fit. For example, 67.3 by
        // height and 81.0 by width gives 67.
        double z = fitMode_ == cmd::kFitHeight  ? byHeight
                   : fitMode_ == cmd::kFitWidth ? byWidth
                                                 : std::min(byHeight, byWidth);
        // Fitting never goes below 10 %, while SetZoom allows down to 1. The cast truncates.
        z = std::clamp(z, 10.0, double(kMaxZoom));
        zoom_ = static_cast<int>(z);
    }
    scaler_.SetFromDC(dpi_, dpi_, zoom_);
}

QSize PagelookView::SheetSize() const
{
    return {scaler_.DocToDeviceX(layout_.sheet.width), scaler_.DocToDeviceY(layout_.sheet.height)};
}

QPoint PagelookView::SheetOffset() const
{
    const QSize sheet = SheetSize();
    int x = (viewport()->width() - sheet.width()) / 2;
    int y = (viewport()->height() - sheet.height()) / 2;
    // A sheet narrower than the viewport is centred. Otherwise it starts 5 mm in at the current
    // zoom. For example, a viewport of 800 and a sheet of 600 give x = 100, while a sheet of 900
    // gives 5 mm.
    if (x <= 0) x = scaler_.DocToDeviceX(kFiveMm);
    if (y <= 0) y = scaler_.DocToDeviceY(kFiveMm);
    return {x, y};
}

QSize PagelookView::ScrollSize() const
{
    const QSize sheet = SheetSize();
    const QPoint off = SheetOffset();
    // The offset is counted on both sides, so the far edge keeps the same border when scrolled to
    // the end.
    return {sheet.width() + 2 * off.x(), sheet.height() + 2 * off.y()};
}

void PagelookView::SetScrollSizes()
{
    // Scroll bars showing or hiding resize the viewport, which changes the
    // offset; a second pass settles it (a bar never goes away because the
    // other one came).
    for (int pass = 0; pass < 2; ++pass) {
        const QSize total = ScrollSize();
        const QSize vp = viewport()->size();
        horizontalScrollBar()->setRange(0, std::max(0, total.width() - vp.width()));
        verticalScrollBar()->setRange(0, std::max(0, total.height() - vp.height()));
        horizontalScrollBar()->setPageStep(vp.width());
        verticalScrollBar()->setPageStep(vp.height());
        // One arrow step is a tenth of the viewport, and at least 1 pixel.
        horizontalScrollBar()->setSingleStep(std::max(1, vp.width() / 10));
        verticalScrollBar()->setSingleStep(std::max(1, vp.height() / 10));
    }
}

QPoint PagelookView::Scroll() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }

QString PagelookView::PaperPaneText() const
{
    return QStringLiteral("%1：%2").arg(layout_.sheet.name, layout_.sheet.OrientationText());
}

QString PagelookView::PagePaneText() const { return QStringLiteral(" %1/ %2ページ").arg(page_).arg(pageCount_); }

void PagelookView::paintEvent(QPaintEvent* e)
{
    // Once painted, later resizes stop choosing the start zoom.
    startZoomKept_ = true;
    QPainter painter(viewport());
    const QRect exposed = e->rect();
    painter.fillRect(exposed, kGrey);
    // The sheet's top-left corner in viewport coordinates.
    const QPoint origin = SheetOffset() - Scroll();
    const QRect sheet(origin, SheetSize());
    painter.fillRect(sheet.intersected(exposed), Qt::white);
    // This shades the whole sheet and whitens the printable area over the white fill above.
    if (options_.headOffSet == 1) DrawMargins(painter, sheet);
    const QRect visible = sheet.intersected(exposed);
    // With no part of the sheet exposed, neither the page nor the outline is drawn.
    if (visible.isEmpty()) return;

    bool failed = false;
    std::vector<std::string> causes;
    {
        QtDeviceContext dc(painter, false, dpi_, dpi_);
        dc.SetViewportOrg({origin.x(), origin.y()});
        const QRect clip = visible.translated(-origin);
        // QRect's right and bottom are inclusive, so one is added to give the far edges.
        dc.IntersectClipRect({clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1});
        // The view's zoom is combined with the sheet's scale percent. For example, 150 and 80 give
        // 120. int64_t keeps the product from overflowing.
        const int zoom = static_cast<int>(int64_t(zoom_) * layout_.sheet.scale / 100);
        try {
            doc_->Report().DrawPage(dc, page_, {0, 0}, zoom);
        } catch (...) {
            causes.push_back(CurrentExceptionText());
            failed = true;
        }
        failed = failed || dc.Failed();
        causes.insert(causes.end(), dc.Errors().begin(), dc.Errors().end());
    }
    // Example: a failing page 3 logs once however often it repaints. A failure on page 4 then
    // logs, and a failure on page 3 after that logs again.
    if (failed && failureLogged_ != page_) {
        failureLogged_ = page_;
        for (const std::string& cause : causes)
            LogLine("Pagelook", doc_->Path().toStdString() + ": ページ " + std::to_string(page_) + " を表示できません: " + cause);
    }
    if (options_.wakusen == 1) DrawOutline(painter, origin);
    if (failed) emit DrawFailed(page_);
}

void PagelookView::DrawMargins(QPainter& painter, const QRect& sheet) const
{
    const ViewPaper& l = layout_;
    painter.fillRect(sheet, QColor(200, 255, 200));
    // Each edge is converted separately, so the printable area's far edges round the same way as
    // the sheet's.
    const QRect printable(sheet.left() + scaler_.DocToDeviceX(l.marginLeft),
                          sheet.top() + scaler_.DocToDeviceY(l.marginTop),
                          scaler_.DocToDeviceX(l.sheet.width - l.marginRight) - scaler_.DocToDeviceX(l.marginLeft),
                          scaler_.DocToDeviceY(l.sheet.height - l.marginBottom) - scaler_.DocToDeviceY(l.marginTop));
    painter.fillRect(printable, Qt::white);
}

void PagelookView::DrawOutline(QPainter& painter, QPoint origin) const
{
    // The page's own paper, turned as the page is, at the sheet's scale.
    const UnitScaler atScale(dpi_, dpi_, static_cast<int>(int64_t(zoom_) * layout_.sheet.scale / 100));
    const QRect r(origin, QSize(atScale.DocToDeviceX(layout_.page.width), atScale.DocToDeviceY(layout_.page.height)));
    painter.setClipping(false);
    painter.setPen(QPen(QColor(255, 0, 0), 0));
    painter.setBrush(Qt::NoBrush);
    // The pen has width 0, and the rectangle is shrunk by one pixel so that its right and bottom
    // lines fall on its last pixels.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

void PagelookView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // Until the first paint or a chosen zoom, each resize picks the start zoom again.
    const bool choosing = !startZoomKept_;
    if (choosing) ChooseStartZoom();
    RecomputeZoom();
    SetScrollSizes();
    // The signal fires when the zoom may have changed with the size.
    if (zoomMode_ == 0 || choosing) emit ZoomFollowedSize();
}

// Paint reads the scroll bars directly, so a full repaint is all a scroll needs.
void PagelookView::scrollContentsBy(int, int) { viewport()->update(); }

void PagelookView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        viewport()->setCursor(Qt::ClosedHandCursor);
        // The anchor is kept in scrolled-area coordinates, so it marks a point on the content.
        dragAnchor_ = e->position().toPoint() + Scroll();
    }
    QAbstractScrollArea::mousePressEvent(e);
}

void PagelookView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) viewport()->setCursor(Qt::OpenHandCursor);
    QAbstractScrollArea::mouseReleaseEvent(e);
}

void PagelookView::mouseMoveEvent(QMouseEvent* e)
{
    // Exactly the left button: a second button held means no drag.
    if (e->buttons() == Qt::LeftButton) {
        viewport()->setCursor(Qt::ClosedHandCursor);
        const QPoint logical = e->position().toPoint() + Scroll();
        if (logical.x() != dragAnchor_.x())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dragAnchor_.x() - logical.x());
        if (logical.y() != dragAnchor_.y())
            verticalScrollBar()->setValue(verticalScrollBar()->value() + dragAnchor_.y() - logical.y());
    } else {
        viewport()->setCursor(Qt::OpenHandCursor);
    }
    QAbstractScrollArea::mouseMoveEvent(e);
}

} // namespace nv::viewer
