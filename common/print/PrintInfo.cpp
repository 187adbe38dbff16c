/*
 * Implements the drawing device and the helpers shared by the print routines. PrintDc wraps either
 * the preview image with the caller's active painter, or a printer. On a printer it owns a painter
 * that exists only from StartDoc until EndDoc or AbortDoc. The unit and font helpers read the
 * device's logical DPI, so the same routine code scales to the screen or to a printer. RunPrintJob
 * drives the printer through StartDoc, then StartPage, drawPage and EndPage for each page, then
 * EndDoc, and reports failures through the two message helpers.
 */
#include "common/print/PrintInfo.h"

#include "platform/MessageBox.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPrinter>

int PrintPageCountForRows(int rows)
{
    // An example beyond the header's: 69 rows give 1 + 35 / 34 = 2 with remainder 1, so 3 pages.
    int pages = 1 + (rows - PRINT_ROWS_PER_PAGE) / PRINT_ROWS_PER_PAGE;
    if ((rows - PRINT_ROWS_PER_PAGE) % PRINT_ROWS_PER_PAGE > 0)
        ++pages;
    return pages;
}

QString PrintFontFamily()
{
    // The family is chosen once per process: the first listed family the font database has,
    // matched without case, or else the system's general font.
    static const QString family = [] {
        const QStringList wanted = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                    QStringLiteral("Droid Sans Fallback")};
        const QStringList available = QFontDatabase::families();
        for (const QString& f : wanted)
            if (available.contains(f, Qt::CaseInsensitive))
                return f;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

PrintDc::PrintDc(QImage* image, QPainter* painter) : device_(image), painter_(painter) {}

PrintDc::PrintDc(QPrinter* printer) : device_(printer), printer_(printer) {}

PrintDc::~PrintDc()
{
    // Closes a job the routine left open, so the printer's painter is not left active when the
    // device goes away.
    if (ownPainter_ && ownPainter_->isActive())
        ownPainter_->end();
}

QPainter* PrintDc::Painter() const
{
    if (printer_)
        return ownPainter_ && ownPainter_->isActive() ? ownPainter_.get() : nullptr;
    return painter_;
}

int PrintDc::DpiX() const
{
    return device_ ? device_->logicalDpiX() : 96;
}

int PrintDc::DpiY() const
{
    return device_ ? device_->logicalDpiY() : 96;
}

double PrintDc::UnitsPerMmX() const
{
    return DpiX() * 10.0 / 254.0;
}

double PrintDc::UnitsPerMmY() const
{
    return DpiY() * 10.0 / 254.0;
}

int PrintDc::MmX(double mm) const
{
    return static_cast<int>(mm * UnitsPerMmX());
}

int PrintDc::MmY(double mm) const
{
    return static_cast<int>(mm * UnitsPerMmY());
}

QRect PrintDc::PageRect() const
{
    return QRect(0, 0, MmX(PRINT_PAGE_WIDTH_MM), MmY(PRINT_PAGE_HEIGHT_MM));
}

QFont PrintDc::Font(double points, int weight) const
{
    QFont font(PrintFontFamily());
    // For example, 9 points at 96 dpi is 12 pixels, and 75 on a 600 dpi printer; sizes under one
    // pixel become 1.
    int pixels = static_cast<int>(points * DpiY() / 72.0);
    font.setPixelSize(pixels > 0 ? pixels : 1);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

bool PrintDc::StartDoc(const QString& documentName)
{
    // Refused on the preview device and while a document is already open.
    if (!printer_ || (ownPainter_ && ownPainter_->isActive()))
        return false;
    printer_->setDocName(documentName);
    ownPainter_ = std::make_unique<QPainter>();
    pagesStarted_ = 0;
    // On failure the painter is dropped, so Painter stays null and StartPage fails too.
    if (!ownPainter_->begin(printer_)) {
        ownPainter_.reset();
        return false;
    }
    return true;
}

bool PrintDc::StartPage()
{
    if (!Painter())
        return false;
    // The first page comes with the document; every further one is a new sheet.
    if (pagesStarted_ > 0 && !printer_->newPage())
        return false;
    ++pagesStarted_;
    return true;
}

void PrintDc::EndPage() {}

void PrintDc::EndDoc()
{
    if (ownPainter_ && ownPainter_->isActive())
        ownPainter_->end();
    ownPainter_.reset();
}

void PrintDc::AbortDoc()
{
    if (printer_ && ownPainter_ && ownPainter_->isActive()) {
        // Aborting before ending the painter discards the spooled job instead of finishing it.
        printer_->abort();
        ownPainter_->end();
    }
    ownPainter_.reset();
}

void ShowPrinterConnectFailed()
{
    platform::ShowMessageBox(PrintDc::tr("Failed to connect to the printer."), PrintDc::tr("Error"),
                             platform::MbIcon::Error);
}

void ShowPrintPageFailed()
{
    platform::ShowMessageBox(PrintDc::tr("Print fail!"), PrintDc::tr("Error"), platform::MbIcon::Error);
}

bool RunPrintJob(PrintDc& dc, PrintInfo& info, const QString& documentName,
                 const std::function<void(PrintDc&, const PrintInfo&)>& drawPage)
{
    if (!dc.IsPrinter() || !dc.StartDoc(documentName)) {
        ShowPrinterConnectFailed();
        return false;
    }
    // An empty range (fromPage above toPage) still opens and closes an empty document. The
    // caller's info is updated, so currentPage keeps the last page tried.
    for (int page = info.fromPage; page <= info.toPage; ++page) {
        info.currentPage = page;
        if (!dc.StartPage()) {
            ShowPrintPageFailed();
            dc.AbortDoc();
            return false;
        }
        // Save and restore keep changes to pen, font or transform on one page from reaching the
        // next.
        dc.Painter()->save();
        drawPage(dc, info);
        dc.Painter()->restore();
        dc.EndPage();
    }
    dc.EndDoc();
    return true;
}
