#pragma once
// The page canvas of the print preview: one page (297 x 200 mm at the screen's resolution)
// drawn by the print routine into an image, shown half an inch from the top left corner on
// a grey background, with scroll bars and the mouse wheel.
#include "common/print/PrintInfo.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <functional>

class QPrinter;

class CPreView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CPreView(QWidget* parent = nullptr);

    // Takes the routine and the record; page count and current page come from the record.
    void SetPrintInfo(const PrintPageProc& routine, const PrintInfo& info);
    void SetPage(int pageCount, int page);
    int CurrentPage() const { return currentPage_; }
    int PageCount() const { return pageCount_; }

    // Page size in screen pixels and the screen's pixels per inch.
    int PageWidthPixels() const { return pageWidth_; }
    int PageHeightPixels() const { return pageHeight_; }
    int ScreenDpi() const { return screenDpi_; }
    // Mouse-wheel delta per line of scrolling (0: the wheel does nothing).
    int WheelStep() const { return wheelStep_; }

    // The page as the routine draws it now (what painting shows).
    QImage RenderPage();

    // Prints a range of pages chosen in the print dialog (printer or PDF file).
    void PrintPages();

    void UpdateScrollRanges();

    // The print dialog. The hook gets the printer (A4 landscape on the default printer)
    // and the allowed range 1..pageCount; it returns false for Cancel, and sets usedRange
    // with from..to when the user chose page numbers. Without a hook the toolkit's print
    // dialog runs; tests set a hook.
    struct PrintChoice {
        bool pageRange = false;
        int fromPage = 0;
        int toPage = 0;
    };
    using PrintDialogHook = std::function<bool(QPrinter& printer, int pageCount, PrintChoice& choice)>;
    static void SetPrintDialogHook(PrintDialogHook hook);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    PrintPageProc routine_;
    PrintInfo info_;
    int currentPage_ = 1;
    int pageCount_ = 0;
    int screenDpi_ = 96;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
    int wheelStep_ = 0;
    int wheelRemainder_ = 0;
};
