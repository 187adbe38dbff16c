#pragma once
// What passes between the print preview and the print routine of a list: the record
// PrintInfo, the device a routine draws on (PrintDc) and the routine type PrintPageProc.
//
// A page is 297 mm wide and 200 mm high and holds 34 rows. A routine converts millimetres
// with the device's pixels per inch x 10 / 254 (PrintDc::MmX, PrintDc::MmY).
#include <QCoreApplication>
#include <QFont>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QImage;
class QPainter;
class QPaintDevice;
class QPrinter;
class QWidget;

constexpr int PRINT_ROWS_PER_PAGE = 34;
constexpr int PRINT_PAGE_WIDTH_MM = 297;
constexpr int PRINT_PAGE_HEIGHT_MM = 200;

// Passed by value to the preview and to every print routine; every field starts at zero.
struct PrintInfo {
    int fromPage = 0;    // first page to print, 1-based; 0 in the preview
    int toPage = 0;      // last page to print, inclusive; 0 in the preview
    int rowCount = 0;    // rows of the list to print
    int pageCount = 0;   // number of pages (set by the preview)
    int currentPage = 0; // page to draw, 1-based
    int printing = 0;    // 0: draw currentPage into the preview; 1: print fromPage..toPage
    QWidget* mainWindow = nullptr; // owner of the routine's message boxes
    QWidget* listWindow = nullptr; // the list control whose rows are printed
};

// Pages for a number of rows: 1 + (rows - 34) / 34, plus 1 for a positive remainder
// (truncating division): 1 to 34 rows give 1 page, 35 to 68 give 2, 0 rows give 0.
int PrintPageCountForRows(int rows);

// The device a routine draws on: the preview's page image (a painter is active on it from
// the start) or a printer, on which the routine runs the print job itself through
// StartDoc, StartPage, EndPage and EndDoc.
class PrintDc {
    Q_DECLARE_TR_FUNCTIONS(PrintDc)
public:
    // Preview: painter is active on image; both stay owned by the caller.
    PrintDc(QImage* image, QPainter* painter);
    // Printer: the document starts with StartDoc.
    explicit PrintDc(QPrinter* printer);
    ~PrintDc();
    PrintDc(const PrintDc&) = delete;
    PrintDc& operator=(const PrintDc&) = delete;

    bool IsValid() const { return device_ != nullptr; }
    bool IsPrinter() const { return printer_ != nullptr; }
    QPaintDevice* Device() const { return device_; }
    QPrinter* Printer() const { return printer_; }
    // The active painter: always in the preview; between StartDoc and EndDoc on a printer.
    QPainter* Painter() const;

    int DpiX() const;
    int DpiY() const;
    // Millimetres to device units per axis, computed in floating point and cut.
    double UnitsPerMmX() const;
    double UnitsPerMmY() const;
    int MmX(double mm) const;
    int MmY(double mm) const;
    // (0, 0) to (297 mm, 200 mm) in device units.
    QRect PageRect() const;

    // A font of the given size in points (height = points x vertical pixels per inch / 72)
    // whose family has the Chinese glyphs as well as the Latin ones.
    QFont Font(double points, int weight = QFont::Normal) const;

    // Print job (printer only). StartDoc: false when the printer cannot start the document.
    bool StartDoc(const QString& documentName);
    // False when the page cannot be started (the first page starts with the document).
    bool StartPage();
    void EndPage();
    void EndDoc();
    // Discards the document.
    void AbortDoc();

private:
    QPaintDevice* device_ = nullptr;
    QPrinter* printer_ = nullptr;
    QPainter* painter_ = nullptr; // not owned (preview)
    std::unique_ptr<QPainter> ownPainter_; // printer job
    int pagesStarted_ = 0;
};

// A print routine: draws page currentPage (printing 0) or runs the whole print job for
// fromPage..toPage (printing 1).
using PrintPageProc = std::function<void(PrintDc& dc, PrintInfo info)>;

// The print routines' messages: "Failed to connect to the printer." and "Print fail!",
// under "Error" with the error icon (Chinese twins in Chinese mode).
void ShowPrinterConnectFailed();
void ShowPrintPageFailed();

// The print job that every routine runs on a printer: starts the document (on failure
// ShowPrinterConnectFailed and nothing is printed); for each page from info.fromPage to
// info.toPage sets info.currentPage, starts a page (on failure ShowPrintPageFailed, the
// document is aborted and the remaining pages are skipped), calls drawPage and ends the
// page; then ends the document. Returns true when every page was printed.
bool RunPrintJob(PrintDc& dc, PrintInfo& info, const QString& documentName,
                 const std::function<void(PrintDc&, const PrintInfo&)>& drawPage);

// The family used for printed texts (it has the Chinese glyphs).
QString PrintFontFamily();
