// The print preview, its page commands, the go-to dialog, printing into a PDF file and
// the dispatch of "Print..." by the active view.
#include "app/LightingApp.h"
#include "common/print/PreGoto.h"
#include "common/print/PreParent.h"
#include "common/print/PreView.h"
#include "common/print/PrintInfo.h"
#include "common/print/PrintRegistry.h"
#include "platform/MessageBox.h"
#include "support/PdfText.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// A list of n rows "Row 1" .. "Row n".
std::unique_ptr<QTableWidget> MakeList(int rows)
{
    // The table gets one column and the requested number of rows, and it owns the items passed to
    // setItem. Row index r holds "Row r+1", so index 34 holds "Row 35", the first row of page 2.
    auto list = std::make_unique<QTableWidget>(rows, 1);
    for (int r = 0; r < rows; ++r)
        list->setItem(r, 0, new QTableWidgetItem(QStringLiteral("Row %1").arg(r + 1)));
    return list;
}

// A print routine as the list views have them: each call is recorded; a page shows its
// rows (34 a page) and "page/pages".
struct TestRoutine {
    // Each call is recorded by value before anything is drawn, including calls with an invalid
    // device. Tests can then count the preview renders (printing 0) and the print calls
    // separately, and check their page numbers and list window.
    std::vector<PrintInfo> calls;

    // info.listWindow must point to a QTableWidget. The first row is
    // (currentPage-1)*PRINT_ROWS_PER_PAGE, so page 2 of 35 rows starts at index 34. The loop stops
    // at rowCount, so that page draws only "Row 35" above its "2/2" footer.
    static void DrawPage(PrintDc& dc, const PrintInfo& info)
    {
        auto* list = static_cast<QTableWidget*>(info.listWindow);
        QPainter* p = dc.Painter();
        p->setFont(dc.Font(10));
        p->setPen(Qt::black);
        const int first = (info.currentPage - 1) * PRINT_ROWS_PER_PAGE;
        for (int i = 0; i < PRINT_ROWS_PER_PAGE && first + i < list->rowCount(); ++i)
            p->drawText(dc.MmX(15), dc.MmY(20 + 5 * i), list->item(first + i, 0)->text());
        p->drawText(dc.MmX(250), dc.MmY(195), QStringLiteral("%1/%2").arg(info.currentPage).arg(info.pageCount));
    }

    // The lambda captures this, so the TestRoutine must outlive every preview or registration that
    // holds the returned routine.
    PrintPageProc Proc()
    {
        return [this](PrintDc& dc, PrintInfo info) {
            calls.push_back(info);
            // An invalid device is still recorded in calls, but nothing is drawn on it.
            if (!dc.IsValid())
                return;
            // In a preview render the page is filled white first. The ink check below relies on
            // that white fill to tell drawn text from background.
            if (!info.printing) {
                dc.Painter()->fillRect(dc.PageRect(), Qt::white);
                DrawPage(dc, info);
                return;
            }
            // The tests expect exactly one printing call per print command, and that call must put
            // every page of the chosen range into the output. So the per-page loop is left to
            // RunPrintJob, which is handed DrawPage.
            RunPrintJob(dc, info, QStringLiteral("Test list"), DrawPage);
        };
    }
};

struct PreviewButtons {
    bool first, previous, gotoPage, next, last;
    // The defaulted comparison checks all five flags, so one EXPECT_EQ covers the whole toolbar
    // state.
    bool operator==(const PreviewButtons&) const = default;
};

PreviewButtons Buttons(CPreParent& preview)
{
    // Each action is found by its object name. A missing action records a failure and counts as
    // disabled, so one missing name does not stop the remaining checks.
    auto enabled = [&](const char* name) {
        auto* a = preview.findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a && a->isEnabled();
    };
    return {enabled("previewFirst"), enabled("previewPrevious"), enabled("previewGoto"), enabled("previewNext"),
            enabled("previewLast")};
}

void Trigger(CPreParent& preview, const char* name)
{
    auto* a = preview.findChild<QAction*>(QString::fromLatin1(name));
    // ASSERT_NE only returns from Trigger, so the calling test goes on after recording the
    // failure.
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
}

// Runs fn on the next modal dialog that opens (after the event loop picks it up).
void OnNextModal(std::function<void(QWidget*)> fn)
{
    // A zero-delay timer fires only once an event loop runs. Here that is the modal loop of the
    // dialog opened by the next trigger, so this must be armed before that trigger.
    // activeModalWidget is null if nothing modal is open by then, and the callbacks check for
    // that.
    QTimer::singleShot(0, [fn = std::move(fn)] {
        QWidget* w = QApplication::activeModalWidget();
        fn(w);
    });
}

using pdftext::PdfText;
using pdftext::ReadPdfText;

class PrintPreviewTest : public ::testing::Test {
protected:
    // Message boxes recorded by earlier tests are drained, so each test counts only the boxes it
    // causes itself.
    void SetUp() override { platform::TakeShownMessageBoxes(); }
    void TearDown() override
    {
        // The hook is a static setting, so it is cleared here; otherwise the next test would
        // inherit this test's canned dialog answer.
        CPreView::SetPrintDialogHook(nullptr);
        for (int k = 0; k < 5; ++k)
            UnregisterPrintSource(k);
        // Kind 5 is the value the dispatch test shows does nothing on print, so later tests start
        // with no printable view active.
        theApp.activeViewKind = 5;
        platform::TakeShownMessageBoxes();
    }

    // A preview of n rows, shown and laid out as it would be.
    std::unique_ptr<CPreParent> OpenPreview(QTableWidget& list, TestRoutine& routine)
    {
        // Only rowCount and currentPage are set here; pageCount is worked out by the preview from
        // rowCount. Showing the window at 800x600 gives the canvas a real size before the tests
        // read its scroll bars and actions.
        auto preview = std::make_unique<CPreParent>();
        PrintInfo info;
        info.listWindow = &list;
        info.currentPage = 1;
        info.rowCount = list.rowCount();
        preview->SetPrintInfo(routine.Proc(), info);
        preview->resize(800, 600);
        preview->show();
        return preview;
    }

    // The print dialog answered with a PDF file and optionally a page range.
    static void PrintToPdf(const QString& file, int from = 0, int to = 0)
    {
        // The hook stands in for the print dialog and returns true for an accepted dialog. It
        // captures by value because it is stored past this call. from 0 means no range, so the
        // whole document prints.
        CPreView::SetPrintDialogHook([file, from, to](QPrinter& printer, int, CPreView::PrintChoice& choice) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            choice.pageRange = from > 0;
            choice.fromPage = from;
            choice.toPage = to;
            return true;
        });
    }
};

TEST_F(PrintPreviewTest, PageCountFollowsThirtyFourRowsAPage)
{
    // Pages are rows divided by 34, rounded up: 34 gives 1, 35 gives 2, 68 gives 2, 69 gives 3.
    // Zero rows give 0 pages, yet the current page still reads 1.
    const std::pair<int, int> cases[] = {{1, 1}, {34, 1}, {35, 2}, {68, 2}, {69, 3}, {12, 1}, {0, 0}};
    for (auto [rows, pages] : cases) {
        EXPECT_EQ(PrintPageCountForRows(rows), pages) << rows;
        CPreParent preview;
        PrintInfo info;
        info.rowCount = rows;
        info.currentPage = 1;
        // A routine that draws nothing is enough here, because only the counts are checked.
        preview.SetPrintInfo([](PrintDc&, PrintInfo) {}, info);
        EXPECT_EQ(preview.PageCount(), pages) << rows;
        EXPECT_EQ(preview.Info().pageCount, pages) << rows;
        EXPECT_EQ(preview.CurrentPage(), 1);
    }
}

TEST_F(PrintPreviewTest, ThirtyFiveRowsPreviewAsTwoPagesWithTheirRows)
{
    auto list = MakeList(35);
    TestRoutine routine;
    auto preview = OpenPreview(*list, routine);
    EXPECT_EQ(preview->PageCount(), 2);
    EXPECT_EQ(Buttons(*preview), (PreviewButtons{false, false, true, true, true}));

    // The canvas draws page 1 into an image of one page at screen resolution.
    CPreView* canvas = preview->Canvas();
    QImage page = canvas->RenderPage();
    // The page image is 297 by 200 mm at screen resolution, in integer arithmetic. At 96 dpi that
    // is 96*2970/254 = 1122 pixels wide and 96*2000/254 = 755 pixels high.
    EXPECT_EQ(page.width(), canvas->ScreenDpi() * 2970 / 254);
    EXPECT_EQ(page.height(), canvas->ScreenDpi() * 2000 / 254);
    ASSERT_FALSE(routine.calls.empty());
    // printing 0 marks a preview render, as opposed to a print job.
    EXPECT_EQ(routine.calls.back().printing, 0);
    EXPECT_EQ(routine.calls.back().currentPage, 1);
    EXPECT_EQ(routine.calls.back().pageCount, 2);
    EXPECT_EQ(routine.calls.back().listWindow, list.get());

    Trigger(*preview, "previewNext");
    EXPECT_EQ(preview->CurrentPage(), 2);
    EXPECT_EQ(Buttons(*preview), (PreviewButtons{true, true, true, false, false}));
    // Calls from earlier renders are cleared, so the size check below shows that one RenderPage
    // makes exactly one routine call.
    routine.calls.clear();
    page = canvas->RenderPage();
    ASSERT_EQ(routine.calls.size(), 1u);
    EXPECT_EQ(routine.calls[0].currentPage, 2);
    // Something dark was drawn on the white page (the 35th row and the page number).
    bool ink = false;
    // Every second pixel in each direction is sampled. A gray level below 100 counts as ink
    // against the white fill, whose gray is 255.
    for (int y = 0; y < page.height() && !ink; y += 2)
        for (int x = 0; x < page.width() && !ink; x += 2)
            ink = qGray(page.pixel(x, y)) < 100;
    EXPECT_TRUE(ink);

    Trigger(*preview, "previewPrevious");
    EXPECT_EQ(preview->CurrentPage(), 1);
    EXPECT_EQ(Buttons(*preview), (PreviewButtons{false, false, true, true, true}));
    Trigger(*preview, "previewLast");
    EXPECT_EQ(preview->CurrentPage(), 2);
    EXPECT_EQ(Buttons(*preview), (PreviewButtons{true, true, true, false, false}));
    Trigger(*preview, "previewFirst");
    EXPECT_EQ(preview->CurrentPage(), 1);
    EXPECT_EQ(Buttons(*preview), (PreviewButtons{false, false, true, true, true}));
}

TEST_F(PrintPreviewTest, ThirtyFourRowsLeaveOnlyPrintAndExit)
{
    auto list = MakeList(34);
    TestRoutine routine;
    auto preview = OpenPreview(*list, routine);
    EXPECT_EQ(preview->PageCount(), 1);
    EXPECT_EQ(Buttons(*preview), (PreviewButtons{false, false, false, false, false}));
}

TEST_F(PrintPreviewTest, NextStopsOfferingMoreOnTheLastPage)
{
    auto list = MakeList(69); // three pages
    TestRoutine routine;
    auto preview = OpenPreview(*list, routine);
    Trigger(*preview, "previewNext");
    EXPECT_EQ(preview->CurrentPage(), 2);
    EXPECT_EQ(Buttons(*preview), (PreviewButtons{true, true, true, true, true}));
    Trigger(*preview, "previewNext");
    EXPECT_EQ(preview->CurrentPage(), 3);
    EXPECT_EQ(Buttons(*preview), (PreviewButtons{true, true, true, false, false}));
    Trigger(*preview, "previewPrevious");
    EXPECT_EQ(preview->CurrentPage(), 2);
    EXPECT_EQ(Buttons(*preview), (PreviewButtons{true, true, true, true, true}));
}

TEST_F(PrintPreviewTest, GotoLimitsThePageAndSetsTheButtons)
{
    // 170 rows fill exactly five pages of 34 rows.
    auto list = MakeList(5 * 34); // five pages
    TestRoutine routine;
    auto preview = OpenPreview(*list, routine);
    struct Case {
        QString typed;
        int page;
        PreviewButtons buttons;
    };
    // Typed values are clamped to the page range: "0" becomes page 1 and "999" becomes page 5, the
    // last page. On page 1, First and Previous are off; on page 5, Next and Last are off.
    const Case cases[] = {
        {QStringLiteral("0"), 1, {false, false, true, true, true}},
        {QStringLiteral("3"), 3, {true, true, true, true, true}},
        {QStringLiteral("999"), 5, {true, true, true, false, false}},
        {QStringLiteral("1"), 1, {false, false, true, true, true}},
    };
    for (const Case& c : cases) {
        // The callback runs inside the dialog's modal loop during Trigger, so capturing c by
        // reference is valid for this iteration.
        OnNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<CPreGoto*>(w);
            ASSERT_NE(dialog, nullptr);
            CPageSpinBox* edit = dialog->PageEdit();
            // Selecting all first makes the typed digits replace the current value instead of
            // being added to it.
            edit->selectAll();
            QTest::keyClicks(edit, c.typed);
            dialog->accept();
        });
        Trigger(*preview, "previewGoto");
        EXPECT_EQ(preview->CurrentPage(), c.page) << c.typed.toStdString();
        EXPECT_EQ(Buttons(*preview), c.buttons) << c.typed.toStdString();
    }

    // Cancel changes nothing.
    Trigger(*preview, "previewLast");
    // Rejecting the dialog must leave the page at 5, the page set by previewLast just before.
    OnNextModal([](QWidget* w) {
        ASSERT_NE(w, nullptr);
        static_cast<QDialog*>(w)->reject();
    });
    Trigger(*preview, "previewGoto");
    EXPECT_EQ(preview->CurrentPage(), 5);
}

TEST_F(PrintPreviewTest, GotoDialogLimitsTypedNumbersAndWrapsTheArrows)
{
    // ClampPage limits a page to 1 through the page count: 0 and -3 become 1, and 9 becomes 4 when
    // there are 4 pages.
    EXPECT_EQ(CPreGoto::ClampPage(0, 4), 1);
    EXPECT_EQ(CPreGoto::ClampPage(-3, 4), 1);
    EXPECT_EQ(CPreGoto::ClampPage(9, 4), 4);
    EXPECT_EQ(CPreGoto::ClampPage(2, 4), 2);

    // With a page count of 4 and current page 2, the spin box starts at 2 with the range 1 to 4.
    CPreGoto dialog(4, 2);
    CPageSpinBox* edit = dialog.PageEdit();
    EXPECT_EQ(edit->value(), 2);
    EXPECT_EQ(edit->minimum(), 1);
    EXPECT_EQ(edit->maximum(), 4);
    edit->setValue(4);
    // The arrows wrap around: a step up from 4 gives 1, and a step down from 1 gives 4.
    edit->stepBy(1);
    EXPECT_EQ(edit->value(), 1);
    edit->stepBy(-1);
    EXPECT_EQ(edit->value(), 4);

    // Letters cannot be typed; an empty field asks for an integer and keeps the dialog open.
    edit->selectAll();
    // A letter is refused, so the text stays "4".
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(edit->text(), QStringLiteral("4"));
    edit->clear();
    // The dialog is shown first so that isVisible can show that accept left it open after the
    // empty-field warning.
    dialog.show();
    dialog.accept();
    auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Please enter an integer."));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(PrintPreviewTest, PrintsTwoPagesIntoAPdfWithTheirText)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    auto list = MakeList(35);
    TestRoutine routine;
    auto preview = OpenPreview(*list, routine);
    // Calls from the preview's own renders are dropped, so only the print call remains to be
    // checked.
    routine.calls.clear();
    PrintToPdf(pdf);
    Trigger(*preview, "previewPrint");

    std::vector<PrintInfo> printed;
    for (const PrintInfo& c : routine.calls)
        if (c.printing)
            printed.push_back(c);
    ASSERT_EQ(printed.size(), 1u);
    // With no range chosen, the print call covers 1 to 2, and currentPage is the page shown in the
    // preview.
    EXPECT_EQ(printed[0].fromPage, 1);
    EXPECT_EQ(printed[0].toPage, 2);
    EXPECT_EQ(printed[0].currentPage, 1);
    EXPECT_EQ(printed[0].pageCount, 2);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());

    PdfText text = ReadPdfText(pdf);
    EXPECT_EQ(text.pageCount, 2);
    ASSERT_EQ(text.pages.size(), 2u);
    EXPECT_TRUE(text.pages[0].contains(QStringLiteral("Row 1"))) << text.pages[0].toStdString();
    EXPECT_TRUE(text.pages[0].contains(QStringLiteral("Row 34")));
    // Row 35 belongs on page 2, because page 1 holds rows 1 to 34.
    EXPECT_FALSE(text.pages[0].contains(QStringLiteral("Row 35")));
    EXPECT_TRUE(text.pages[0].contains(QStringLiteral("1/2")));
    EXPECT_TRUE(text.pages[1].contains(QStringLiteral("Row 35"))) << text.pages[1].toStdString();
    EXPECT_TRUE(text.pages[1].contains(QStringLiteral("2/2")));
    // Printing does not change the page shown.
    EXPECT_EQ(preview->CurrentPage(), 1);
}

TEST_F(PrintPreviewTest, ChineseTextsPrintWithTheirGlyphs)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("zh.pdf"));
    auto list = MakeList(1);
    // The single row's text is replaced after the list is built, so the PDF must carry both the
    // CJK glyphs and the Latin word.
    list->item(0, 0)->setText(QStringLiteral("设备列表 Hall"));
    TestRoutine routine;
    auto preview = OpenPreview(*list, routine);
    PrintToPdf(pdf);
    Trigger(*preview, "previewPrint");
    PdfText text = ReadPdfText(pdf);
    ASSERT_EQ(text.pages.size(), 1u);
    EXPECT_TRUE(text.pages[0].contains(QStringLiteral("设备列表 Hall"))) << text.pages[0].toStdString();
}

TEST_F(PrintPreviewTest, PrintsTheChosenRangeInOneCall)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("range.pdf"));
    auto list = MakeList(5 * 34);
    TestRoutine routine;
    auto preview = OpenPreview(*list, routine);
    // Two Next triggers show page 3 before printing pages 2 to 3. This separates the page shown
    // from the range start.
    Trigger(*preview, "previewNext");
    Trigger(*preview, "previewNext");
    routine.calls.clear();
    PrintToPdf(pdf, 2, 3);
    Trigger(*preview, "previewPrint");
    std::vector<PrintInfo> printed;
    for (const PrintInfo& c : routine.calls)
        if (c.printing)
            printed.push_back(c);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].fromPage, 2);
    EXPECT_EQ(printed[0].toPage, 3);
    // currentPage in the print call is the page shown (3), not fromPage (2).
    EXPECT_EQ(printed[0].currentPage, 3);
    PdfText text = ReadPdfText(pdf);
    // Only the two chosen pages reach the file. Its first page is page 2, so it starts at "Row 35"
    // and carries the footer "2/5".
    EXPECT_EQ(text.pageCount, 2);
    ASSERT_EQ(text.pages.size(), 2u);
    EXPECT_TRUE(text.pages[0].contains(QStringLiteral("Row 35")));
    EXPECT_TRUE(text.pages[0].contains(QStringLiteral("2/5")));
    EXPECT_TRUE(text.pages[1].contains(QStringLiteral("3/5")));
    EXPECT_EQ(preview->CurrentPage(), 3);
}

TEST_F(PrintPreviewTest, PrinterFailuresAreReported)
{
    auto list = MakeList(35);
    TestRoutine routine;
    auto preview = OpenPreview(*list, routine);

    // Cancel in the print dialog: the routine is not called.
    CPreView::SetPrintDialogHook([](QPrinter&, int, CPreView::PrintChoice&) { return false; });
    routine.calls.clear();
    Trigger(*preview, "previewPrint");
    // Any calls made here are preview renders; none of them has the printing flag set.
    for (const PrintInfo& c : routine.calls)
        EXPECT_EQ(c.printing, 0);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());

    // No printer to print on: the preview's own message, the preview stays open.
    CPreView::SetPrintDialogHook([](QPrinter& printer, int, CPreView::PrintChoice&) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        // PDF output with an empty file name makes the preview report its printer start failure,
        // in Chinese even with no translator installed.
        printer.setOutputFileName(QString());
        return true;
    });
    Trigger(*preview, "previewPrint");
    auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("打印机初始化失败!"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(boxes[0].icon, platform::MbIcon::Error);
    EXPECT_TRUE(preview->isVisible());

    // The document cannot start: the routine's message through the shared helper.
    PrintToPdf(QStringLiteral("/nonexistent-folder/list.pdf"));
    Trigger(*preview, "previewPrint");
    boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Failed to connect to the printer."));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes[0].icon, platform::MbIcon::Error);
}

TEST_F(PrintPreviewTest, EnterAndEscapeDoNotCloseButExitDoes)
{
    auto list = MakeList(3);
    TestRoutine routine;
    auto preview = OpenPreview(*list, routine);
    // Escape, Return and Enter are all sent to the preview, and none of them closes it.
    QTest::keyClick(preview.get(), Qt::Key_Escape);
    QTest::keyClick(preview.get(), Qt::Key_Return);
    QTest::keyClick(preview.get(), Qt::Key_Enter);
    EXPECT_TRUE(preview->isVisible());
    Trigger(*preview, "previewExit");
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(PrintPreviewTest, WheelScrollsOneLinePerStepAndCarriesTheRemainder)
{
    auto list = MakeList(3);
    TestRoutine routine;
    auto preview = OpenPreview(*list, routine);
    // At 400x300 the page image is taller than the viewport, so there is a vertical range to
    // scroll. The processEvents call lets the resize reach the canvas before its scroll ranges are
    // recomputed.
    preview->resize(400, 300);
    QApplication::processEvents();
    CPreView* canvas = preview->Canvas();
    canvas->UpdateScrollRanges();
    QScrollBar* v = canvas->verticalScrollBar();
    ASSERT_GT(v->maximum(), 100);
    ASSERT_GT(canvas->WheelStep(), 0);
    EXPECT_EQ(v->value(), 0);

    auto wheel = [&](int delta) {
        QPointF pos(50, 50);
        QWheelEvent e(pos, canvas->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas->viewport(), &e);
    };
    // A negative delta scrolls down. One full step moves 15 pixels. Half a step moves nothing, but
    // the remainder is kept, so the other half brings the total to 30. Then two steps up from 30
    // return to 0.
    const int step = canvas->WheelStep();
    wheel(-step);
    EXPECT_EQ(v->value(), 15);
    wheel(-step / 2);
    EXPECT_EQ(v->value(), 15);
    wheel(-(step - step / 2));
    EXPECT_EQ(v->value(), 30);
    wheel(step * 2);
    EXPECT_EQ(v->value(), 0);

    // A resize starts again at the top left.
    wheel(-step);
    // After a resize the bars return to 0, and a page step equals the viewport height.
    preview->resize(420, 310);
    QApplication::processEvents();
    EXPECT_EQ(v->value(), 0);
    EXPECT_EQ(v->pageStep(), canvas->viewport()->height());
}

TEST_F(PrintPreviewTest, PrintListRefusesAnEmptyListExceptTheCalendar)
{
    TestRoutine routine;
    auto empty = MakeList(0);
    // In the device list, an empty list gets a warning box and the routine is never called.
    theApp.activeViewKind = PRINT_VIEW_DEVICE_LIST;
    theApp.PrintList(empty.get(), routine.Proc());
    auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("No print data!"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Ovelta"));
    EXPECT_EQ(boxes[0].icon, platform::MbIcon::Warning);
    EXPECT_TRUE(routine.calls.empty());

    // The calendar previews its 12 rows even when its grid reports none.
    theApp.activeViewKind = PRINT_VIEW_CALENDAR;
    PrintInfo seen;
    bool opened = false;
    OnNextModal([&](QWidget* w) {
        auto* preview = qobject_cast<CPreParent*>(w);
        ASSERT_NE(preview, nullptr);
        opened = true;
        seen = preview->Info();
        EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
        preview->OnExit();
    });
    theApp.PrintList(empty.get(), routine.Proc());
    EXPECT_TRUE(opened);
    EXPECT_EQ(seen.rowCount, 12);
    EXPECT_EQ(seen.pageCount, 1);
    EXPECT_EQ(seen.currentPage, 1);
    EXPECT_EQ(seen.printing, 0);
    EXPECT_EQ(seen.listWindow, empty.get());
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

TEST_F(PrintPreviewTest, PrintCommandDispatchesByTheActiveView)
{
    auto deviceList = MakeList(40);
    auto outputs = MakeList(2);
    TestRoutine deviceRoutine;
    TestRoutine projectRoutine;
    // Each view kind has a factory for its print source. An empty optional means that view has
    // nothing to print at the moment.
    RegisterPrintSource(PRINT_VIEW_DEVICE_LIST, [&] {
        return std::optional<PrintSource>(PrintSource{deviceList.get(), deviceRoutine.Proc()});
    });
    bool projectTabPrintable = true;
    RegisterPrintSource(PRINT_VIEW_PROJECT, [&]() -> std::optional<PrintSource> {
        if (!projectTabPrintable)
            return std::nullopt;
        return PrintSource{outputs.get(), projectRoutine.Proc()};
    });

    // runPrint sets the active kind, arms the dialog callback and issues the print command. It
    // returns whether a preview opened and, if one did, the print info it held.
    auto runPrint = [](int kind) {
        theApp.activeViewKind = kind;
        bool opened = false;
        PrintInfo info;
        OnNextModal([&](QWidget* w) {
            // The cast fails on null or on any other dialog, and such cases count as not opened.
            if (auto* preview = qobject_cast<CPreParent*>(w)) {
                opened = true;
                info = preview->Info();
                preview->OnExit();
            }
        });
        theApp.OnPrint();
        // If no dialog opened, the armed timer is still pending. Running it here keeps it from
        // firing during the next call.
        QApplication::processEvents(); // lets a timer that found no dialog run now
        return std::make_pair(opened, info);
    };

    auto [opened0, info0] = runPrint(PRINT_VIEW_DEVICE_LIST);
    EXPECT_TRUE(opened0);
    EXPECT_EQ(info0.listWindow, deviceList.get());
    // 40 rows need two pages of 34.
    EXPECT_EQ(info0.rowCount, 40);
    EXPECT_EQ(info0.pageCount, 2);

    auto [opened1, info1] = runPrint(PRINT_VIEW_PROJECT);
    EXPECT_TRUE(opened1);
    EXPECT_EQ(info1.listWindow, outputs.get());

    // Now the project factory returns no source, so print must not open a preview.
    projectTabPrintable = false;
    EXPECT_FALSE(runPrint(PRINT_VIEW_PROJECT).first);
    // A view without a routine, and kind 5: nothing happens.
    EXPECT_FALSE(runPrint(PRINT_VIEW_SEQUENCE).first);
    EXPECT_FALSE(runPrint(5).first);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

} // namespace

#include "platform/Language.h"

namespace {

// The two error helpers are shown once before the Chinese translator is installed and once after.
// An empty device list then adds a sixth-style warning, but only five boxes are recorded in all,
// listed in the expected order below.
TEST(PrintMessagesTest, ErrorsFollowTheLanguageAndPreviewTextsDoNot)
{
    platform::TakeShownMessageBoxes();
    ShowPrinterConnectFailed();
    ShowPrintPageFailed();
    ASSERT_TRUE(platform::SetChineseTranslator(true));
    ShowPrinterConnectFailed();
    ShowPrintPageFailed();
    // With the translator on, an empty device list gives the Chinese "no print data" text, while
    // its caption stays the same as in English.
    auto list = MakeList(0);
    theApp.activeViewKind = PRINT_VIEW_DEVICE_LIST;
    theApp.PrintList(list.get(), [](PrintDc&, PrintInfo) {});
    // The preview's title is read while the Chinese translator is installed.
    CPreParent preview;
    const QString chineseTitle = preview.windowTitle();
    // The translator and the active kind are reset so that later tests run in English with no
    // printable view.
    platform::SetChineseTranslator(false);
    theApp.activeViewKind = 5;

    auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 5u);
    const std::pair<const char*, const char*> expected[] = {
        {"Failed to connect to the printer.", "Error"},
        {"Print fail!", "Error"},
        {"连接到打印机失败!", "错误"},
        {"打印失败!", "错误"},
        {"没有打印数据!", "Ovelta"},
    };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(boxes[i].text, QString::fromUtf8(expected[i].first)) << i;
        EXPECT_EQ(boxes[i].caption, QString::fromUtf8(expected[i].second)) << i;
    }
    EXPECT_EQ(chineseTitle, QStringLiteral("打印预览"));
}

} // namespace
