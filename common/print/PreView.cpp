/*
 * Draws one print-preview page and runs the print job for the preview window. The constructor
 * sizes a 297 x 200 mm page in screen pixels and sets the scroll steps. Each paint asks RenderPage
 * to have the print routine draw the current page into a fresh white image, then draws that image
 * half an inch in, shifted by the scroll bars. PrintPages sets up an A4 landscape printer and gets
 * a page range from the print dialog, or from the hook if one is set; the hook is shared by all
 * canvases. It clamps the range, checks the printer and hands the whole job to the routine with
 * printing set to 1. Until SetPrintInfo gives a routine, only a blank white page shows.
 */
#include "common/print/PreView.h"

#include "platform/MessageBox.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPaintEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int LINE_STEP_PIXELS = 15;
const QColor CANVAS_GREY(128, 128, 128);

// There is one hook for the whole program, shared by every canvas; an empty hook means the
// toolkit's dialog runs.
CPreView::PrintDialogHook& DialogHook()
{
    static CPreView::PrintDialogHook hook;
    return hook;
}

// Offers page ranges only (no selection and no current page), preset to every page. On Accept it
// copies the range back; on Cancel it leaves choice untouched and returns false.
bool RunToolkitPrintDialog(QPrinter& printer, int pageCount, CPreView::PrintChoice& choice, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // Printing into a PDF file the user names is offered as well.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setMinMax(1, pageCount);
    dialog.setFromTo(1, pageCount);
    dialog.setPrintRange(QAbstractPrintDialog::PageRange);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice.pageRange = dialog.printRange() == QAbstractPrintDialog::PageRange;
    choice.fromPage = dialog.fromPage();
    choice.toPage = dialog.toPage();
    return true;
}

// A printer that can take a document: a system printer, or a PDF file with a name.
bool HasPrinterContext(const QPrinter& printer)
{
    if (!printer.isValid())
        return false;
    // A PDF output without a file name has nowhere to write, so it counts as no printer.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        return false;
    return true;
}

} // namespace

void CPreView::SetPrintDialogHook(PrintDialogHook hook)
{
    DialogHook() = std::move(hook);
}

CPreView::CPreView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("preView"));
    setFrameShape(QFrame::NoFrame);
    QScreen* screen = QGuiApplication::primaryScreen();
    // The logical DPI is rounded; a missing screen or a non-positive value falls back to 96.
    screenDpi_ = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
    if (screenDpi_ <= 0)
        screenDpi_ = 96;
    // This is 297 mm and 200 mm in pixels with integer division: at 96 dpi, 285120 / 254 gives
    // 1122 wide and 192000 / 254 gives 755 high.
    pageWidth_ = screenDpi_ * 2970 / 254;
    pageHeight_ = screenDpi_ * 2000 / 254;
    const int lines = QApplication::wheelScrollLines();
    // This is the wheel delta per scrolled line: with 120 per notch and 3 lines, one step is 40,
    // and 0 lines turns the wheel off.
    wheelStep_ = lines > 0 ? 120 / lines : 0;

    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, CANVAS_GREY);
    pal.setColor(QPalette::Base, CANVAS_GREY);
    viewport()->setPalette(pal);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(LINE_STEP_PIXELS);
    horizontalScrollBar()->setSingleStep(LINE_STEP_PIXELS);
    UpdateScrollRanges();
}

void CPreView::SetPrintInfo(const PrintPageProc& routine, const PrintInfo& info)
{
    routine_ = routine;
    info_ = info;
    pageCount_ = info.pageCount;
    currentPage_ = info.currentPage;
    viewport()->update();
}

void CPreView::SetPage(int pageCount, int page)
{
    pageCount_ = pageCount;
    currentPage_ = page;
    viewport()->update();
}

void CPreView::UpdateScrollRanges()
{
    // Range 0 .. page + one inch, page step the client size; the last position shows the
    // end of the range at the client's far edge.
    const QSize client = viewport()->size();
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    v->setPageStep(std::max(1, client.height()));
    h->setPageStep(std::max(1, client.width()));
    // The extra inch is the half-inch margin on each side. At 96 dpi, a 755-pixel page in a
    // 600-pixel client gives 755 + 96 + 1 - 600 = 252. Every resize also scrolls back to the top
    // left.
    v->setRange(0, std::max(0, pageHeight_ + screenDpi_ + 1 - client.height()));
    h->setRange(0, std::max(0, pageWidth_ + screenDpi_ + 1 - client.width()));
    v->setValue(0);
    h->setValue(0);
}

QImage CPreView::RenderPage()
{
    // This matches pageWidth_ and pageHeight_ up to rounding: 96 x 10 / 254 x 297 is 1122.5, cut
    // to 1122.
    const double perMm = screenDpi_ * 10.0 / 254.0;
    const int width = static_cast<int>(perMm * PRINT_PAGE_WIDTH_MM);
    const int height = static_cast<int>(perMm * PRINT_PAGE_HEIGHT_MM);
    QImage image(width, height, QImage::Format_RGB32);
    // 96 dpi is 3780 dots per metre, so the image reports the screen resolution and the routine's
    // MmX and MmY on it match the canvas.
    const int dotsPerMeter = static_cast<int>(std::lround(screenDpi_ / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    if (routine_) {
        QPainter painter(&image);
        PrintDc dc(&image, &painter);
        // The routine gets a copy, forced into preview mode for the page shown now, so drawing
        // never changes info_ itself.
        PrintInfo info = info_;
        info.printing = 0;
        info.currentPage = currentPage_;
        info.pageCount = pageCount_;
        routine_(dc, info);
    }
    return image;
}

void CPreView::paintEvent(QPaintEvent*)
{
    // The routine runs again on every paint, including each scroll step.
    QImage page = RenderPage();
    QPainter painter(viewport());
    const int margin = screenDpi_ / 2;
    painter.drawImage(margin - horizontalScrollBar()->value(), margin - verticalScrollBar()->value(), page);
}

void CPreView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRanges();
}

// Painting reads the scroll bar values directly, so a repaint is all that scrolling needs.
void CPreView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void CPreView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (wheelStep_ <= 0)
        return;
    // Deltas add up across events, so small high-resolution steps still scroll once they reach a
    // full step; a positive delta scrolls up.
    wheelRemainder_ += event->angleDelta().y();
    QScrollBar* v = verticalScrollBar();
    while (wheelRemainder_ >= wheelStep_) {
        v->triggerAction(QAbstractSlider::SliderSingleStepSub);
        wheelRemainder_ -= wheelStep_;
    }
    while (wheelRemainder_ <= -wheelStep_) {
        v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        wheelRemainder_ += wheelStep_;
    }
}

void CPreView::PrintPages()
{
    // The default printer, A4 landscape.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

    // The print dialog with pages 1..pageCount.
    PrintChoice choice;
    const bool accepted = DialogHook() ? DialogHook()(printer, pageCount_, choice)
                                       : RunToolkitPrintDialog(printer, pageCount_, choice, this);
    if (!accepted)
        return;

    // The range.
    int from = 1;
    int to = pageCount_;
    // Without a usable range, the whole document prints. With 5 pages, 3..9 becomes 3..5, and 4..2
    // becomes 4..4 because to is clamped to at least from.
    if (choice.pageRange && choice.fromPage > 0 && choice.toPage > 0) {
        from = std::clamp(choice.fromPage, 1, pageCount_);
        to = std::clamp(choice.toPage, from, pageCount_);
    }

    // The routine runs the job.
    if (!HasPrinterContext(printer)) {
        // This message exists only in Chinese.
        platform::ShowMessageBox(QStringLiteral("打印机初始化失败!"), QStringLiteral("错误"), platform::MbIcon::Error);
        return;
    }
    if (!routine_)
        return;
    // The printer device has no painter yet; the routine opens the document itself, normally
    // through RunPrintJob.
    PrintDc dc(&printer);
    PrintInfo info = info_;
    info.printing = 1;
    info.currentPage = currentPage_;
    info.pageCount = pageCount_;
    info.fromPage = from;
    info.toPage = to;
    routine_(dc, info);
}
