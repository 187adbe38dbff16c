// The entry list's printout, and the time tree's switches in the main window.
#include "TimeFixture.h"

#include "app/CommandsFixture.h"
#include "common/print/PrintRegistry.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

using namespace timetables;

// Fixture for the printing tests: it adds nothing to TimeTest, so each test builds its own pane
// and list through MakePane and MakeList.
class TimePrintTest : public TimeTest {};

TEST_F(TimePrintTest, RowsOfAPageAndTheTitlePath)
{
    // Pages hold 34 rows each, counted from 0. Page 3 of 70 rows starts at 2 * 34 = 68 and stops
    // at row 69, the last row.
    EXPECT_EQ(timelistprint::RowsOfPage(3, 70), (QVector<int>{68, 69}));
    EXPECT_EQ(timelistprint::RowsOfPage(1, 70).size(), 34);
    EXPECT_EQ(timelistprint::RowsOfPage(2, 70).front(), 34);
    // With exactly 34 rows, page 2 would start at row 34, past the end, so it is empty rather than
    // clamped.
    EXPECT_TRUE(timelistprint::RowsOfPage(2, 34).isEmpty());
    // Title puts a backslash after every part, the last one included.
    EXPECT_EQ(timelistprint::Title({QStringLiteral("TimingControl"), QStringLiteral("Office#T1")}),
              QStringLiteral("TimingControl\\Office#T1\\"));
}

TEST_F(TimePrintTest, ThirtyFiveRowsGiveATwoPagePdf)
{
    // Thirty-five entries, one more than a page holds, all in table T1 at clocks 00:00 to 00:34,
    // so the printout needs a second page.
    for (int i = 0; i < 35; ++i)
        AddEntry({QStringLiteral("T1"), TimingClockText(i / 60, i % 60), TimingClockId(i / 60, i % 60)});
    MakePane();
    MakeList();
    Select(QStringLiteral("Timing #T1"));
    list->ReloadIfTableChanged();
    ASSERT_EQ(list->list->GetItemCount(), 35);

    // The registry must return the routine tied to this list window; the routine is later called
    // with that window in PrintInfo.
    const std::optional<PrintSource> source = FindPrintSource(PRINT_VIEW_TIME_LIST);
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(source->listWindow, list->list);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    {
        // The printer and PrintDc live in their own block, so both are destroyed and the PDF is
        // finished on disk before the file is opened below.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageOrientation(QPageLayout::Landscape);
        PrintDc dc(&printer);
        PrintInfo info;
        info.rowCount = 35;
        info.pageCount = PrintPageCountForRows(35);
        info.fromPage = 1;
        info.toPage = info.pageCount;
        // A nonzero printing flag and the range 1..pageCount ask for every page, not a preview.
        info.printing = 1;
        info.listWindow = source->listWindow;
        source->routine(dc, info);
    }
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Each page object in Qt's PDF output has "/Type /Page" followed directly by a newline, so
    // "/Type /Pages" is not counted and the total is the page count.
    EXPECT_EQ(pdf.readAll().count("/Type /Page\n"), 2);
    // Printing must not show any message box.
    EXPECT_TRUE(dbtest::TakeBoxTexts().empty());
}

TEST_F(TimePrintTest, NothingSelectedDrawsNothing)
{
    MakePane();
    MakeList();
    pane->tree->setCurrentItem(nullptr);
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The copy shares data with image until the painter writes, so it keeps the all-white pixels
    // for the comparison.
    const QImage blank = image;
    {
        QPainter painter(&image);
        PrintDc dc(&image, &painter);
        PrintInfo info;
        info.currentPage = 1;
        info.pageCount = 1;
        info.listWindow = list->list;
        // With no tree item current, the page routine must leave every pixel untouched.
        PrintTimeListPage(dc, info);
    }
    // The painter's block has closed, so all painting is finished before the pixels are compared.
    EXPECT_EQ(image, blank);
}

// ---- the switches in the main window

class TimeSwitchTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        folder_.MakeDatabase();
        // Each test gets a fresh database in its own program folder, opened with the test key
        // before the main window starts.
        ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), dbtest::KEY), db::OpenStatus::Ok);
        // The fake shell's dialogs are turned off, so hooks such as download can stand in for
        // them.
        timeShell.NoDialogs();
    }
    void TearDown() override
    {
        // The shell is torn down while the connection is still open, the reverse of the order in
        // SetUp.
        ShellTest::TearDown();
        g_connection.Close();
    }
    dbtest::ProgramFolder folder_;
    testshell::FakeTimeShell timeShell;
};

TEST_F(TimeSwitchTest, LabelsSwitchViewsAndTheSendCommandFollowsItsRules)
{
    ASSERT_NE(StartMainWindow(), nullptr);
    CTimeControlView* pane = g_mainFrame->timeControlView;
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(theApp.timeListTab, nullptr);
    const auto found = pane->tree->findItems(QStringLiteral("Timing #T3"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    pane->tree->setCurrentItem(found.first());  // command 32931
    // Choosing a timing label brings the time list frame to the front and points the global table
    // id at that table.
    EXPECT_EQ(ActiveFrame(), theApp.timeListFrame);
    EXPECT_EQ(theApp.timeListFrame->GetTitle(), QStringLiteral("Time List-T3"));
    EXPECT_EQ(theApp.activeViewKind, 3);
    EXPECT_EQ(g_timeListTableId, QStringLiteral("T3"));

    int downloads = 0;
    // The hook counts download-dialog runs instead of opening a dialog.
    timeShell.download = [&](CTimeDownload*&) { ++downloads; };
    // An operator's double-click: the application runs the send command, which refuses.
    theApp.userRights = 1;
    // Message boxes left over from startup are cleared, so the check below sees only the refusal.
    platform::TakeShownMessageBoxes();
    // OnCommand still reports the command as handled when it refuses.
    EXPECT_TRUE(g_mainFrame->OnCommand(ID_TIME_VIEW_OPEN));
    EXPECT_EQ(dbtest::TakeBoxTexts(),
              std::vector<QString>{QStringLiteral("No operation privileges, please to administrator login.")});
    EXPECT_EQ(downloads, 0);

    // An administrator: nothing while the list loads, the dialog otherwise.
    theApp.userRights = 0;
    // While the list is loading, the send handler returns quietly with no dialog and no message.
    theApp.timeListTab->loading = 1;
    pane->OnSendToDevice();
    EXPECT_EQ(downloads, 0);
    theApp.timeListTab->loading = 0;
    // With loading cleared and administrator rights, the same command runs the dialog once and
    // shows no message box.
    EXPECT_TRUE(g_mainFrame->OnCommand(ID_TIME_VIEW_OPEN));
    EXPECT_EQ(downloads, 1);
    EXPECT_TRUE(dbtest::TakeBoxTexts().empty());
}
