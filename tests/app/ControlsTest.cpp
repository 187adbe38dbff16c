// The shared controls: the list control's cells, check boxes, header check box, progress
// cells and tool tips; the numeric edit; the auto-width combo box.
#include "common/controls/MyComboBox.h"
#include "common/controls/MyEdit.h"
#include "common/controls/XListctrl.h"
#include "platform/FontScale.h"
#include "platform/Dispatcher.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(Controls, ProgressTextFormatting)
{
    const struct {
        const char* format;
        int value;
        const char* shown;
    } cases[] = {
        {"%d%%", 37, "37%"},
        {"%d%%", 255, "MASK"},
        {"%d%%", 0, "OFF"},
        {"", 50, ""},
        {"Arc:50,Tc:3000K", 50, "Arc:50,Tc:3000K"}, // a ready text shows unchanged
        {"%d of %d", 7, "7 of %d"},                   // only one conversion takes the value
        {"%i", 9, "9"},
        {"%u", 12, "12"},
        {"%s%n%x 100%%", 5, "%s%n%x 100%"},           // nothing else is a conversion
        {"50%", 3, "50%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatProgressText(QString::fromLatin1(c.format), c.value), QString::fromLatin1(c.shown)) << c.format;
}

class ListCtrl : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.resize(500, 300);
        list.InsertColumn(0, "Id", CXListctrl::LVCFMT_LEFT, 120);
        list.InsertColumn(1, "Use", CXListctrl::LVCFMT_LEFT, 120);
        list.InsertColumn(2, "Level", CXListctrl::LVCFMT_LEFT, 200);
        for (int r = 0; r < 3; ++r)
            list.InsertItem(r, QStringLiteral("B0M%1").arg(r));
        list.show();
        QTest::qWait(1);
    }

    QPoint CellCentre(int row, int column) { return list.visualRect(list.model()->index(row, column)).center(); }

    CXListctrl list;
};

// Column widths are given for a font whose letters average 6 pixels and follow the list's
// font: a font twice as large gives columns twice as wide.
TEST(ListCtrlWidths, ColumnWidthsFollowTheFont)
{
    CXListctrl list;
    list.InsertColumn(0, "Id", CXListctrl::LVCFMT_LEFT, 120);
    EXPECT_EQ(list.columnWidth(0), platform::ScaledWidth(120, list.font()));
    EXPECT_EQ(platform::ScaledWidth(120, list.font()),
              qRound(120 * platform::AverageCharWidth(list.font()) / 6.0));
    EXPECT_EQ(platform::ScaledWidth(0, list.font()), 0);
    EXPECT_EQ(platform::ScaledWidth(-1, list.font()), -1);
    QFont normal = list.font();
    normal.setPixelSize(12);
    QFont twice = normal;
    twice.setPixelSize(24);
    EXPECT_NEAR(platform::ScaledWidth(600, twice), 2.0 * platform::ScaledWidth(600, normal), 12);
}

// A list that keeps its columns in view: it narrows the columns that are wider than their
// texts, in proportion to their spare width, until all fit; never a column below its texts;
// the widths given come back when the view has the room again.
TEST(ListCtrlWidths, ColumnsFitTheViewDownToTheirTexts)
{
    CXListctrl list;
    list.InsertColumn(0, "Id", CXListctrl::LVCFMT_LEFT, 100);
    list.InsertColumn(1, "Hidden", CXListctrl::LVCFMT_LEFT, 0);
    list.InsertColumn(2, "Value", CXListctrl::LVCFMT_LEFT, 300);
    list.InsertColumn(3, "Colour", CXListctrl::LVCFMT_LEFT, 100);
    const int given[] = {list.columnWidth(0), 0, list.columnWidth(2), list.columnWidth(3)};
    list.InsertItem(0, "B0M0A0R0");
    list.SetItemText(0, 2, "ON50%");
    const QString colour = QStringLiteral("R:254;G:170;B:0;W:0;Control:15");
    list.SetItemText(0, 3, colour);
    const QFontMetrics fm(list.font());
    const int margins = 2 * fm.horizontalAdvance(QLatin1Char('0'));
    auto whole = [&](int column, const QString& text) { return list.columnWidth(column) >= fm.horizontalAdvance(text) + margins; };

    list.resize(2000, 300);
    list.show();
    list.FitColumnsToView();
    EXPECT_EQ(list.columnWidth(0), given[0]);  // room enough: as given, the long colour widened
    EXPECT_EQ(list.columnWidth(2), given[2]);
    EXPECT_TRUE(whole(3, colour));
    EXPECT_EQ(list.columnWidth(1), 0);

    const int wide = list.ColumnsWidth();
    list.resize(wide - 60, 300);
    EXPECT_LE(list.ColumnsWidth(), list.width());
    EXPECT_EQ(list.columnWidth(1), 0);
    EXPECT_TRUE(whole(0, "B0M0A0R0") && whole(2, "ON50%") && whole(3, colour));
    // The wide value column had the most to spare and gave the most.
    EXPECT_GT(given[2] - list.columnWidth(2), given[0] - list.columnWidth(0));

    // A longer text that arrives later is shown whole, the others make room for it.
    const QString longer = QStringLiteral("R:254;G:170;B:0;W:0;Control:15;Mode:Accurate");
    list.SetItemText(0, 3, longer);
    QCoreApplication::processEvents();
    EXPECT_TRUE(whole(3, longer));
    EXPECT_LE(list.ColumnsWidth(), list.width());

    // Too narrow for the texts themselves: each column as wide as they need, the rest scrolls.
    list.resize(100, 300);
    EXPECT_TRUE(whole(0, "B0M0A0R0") && whole(2, "ON50%") && whole(3, longer));
    EXPECT_LT(list.columnWidth(2), given[2]);

    // Room again: the given widths; a width the user dragged is the column's own from then on.
    list.resize(2000, 300);
    EXPECT_EQ(list.columnWidth(2), given[2]);
    list.horizontalHeader()->resizeSection(0, given[0] + 40);
    list.resize(list.ColumnsWidth() + 10, 300);
    EXPECT_EQ(list.columnWidth(0), given[0] + 40);
}

TEST_F(ListCtrl, CellTextsColoursAndRanges)
{
    EXPECT_EQ(list.GetItemText(1, 0), QStringLiteral("B0M1"));
    EXPECT_EQ(list.InsertItem(-1, "x"), -1);
    EXPECT_EQ(list.InsertItem(99, "appended"), 3);
    EXPECT_TRUE(list.SetItemText(3, 2, "50"));
    EXPECT_FALSE(list.SetItemText(4, 0, "x"));
    EXPECT_FALSE(list.SetItemText(0, 3, "x"));

    const QString text = QStringLiteral("Failure");
    EXPECT_TRUE(list.SetItemTextColour(0, 1, &text, 0x000000, 0x0000FF)); // red background
    EXPECT_EQ(list.GetItemText(0, 1), text);
    EXPECT_EQ(ColorFromRef(list.CellData(0, 1)->backColour), QColor(255, 0, 0));
    EXPECT_TRUE(list.SetItemTextColour(0, 1, nullptr, CLR_DEFAULT, CLR_DEFAULT)); // null keeps the text
    EXPECT_EQ(list.GetItemText(0, 1), text);
    EXPECT_EQ(list.CellData(0, 1)->backColour, list.DefaultBackColour());

    // A column added after the rows has no records in them.
    list.InsertColumn(3, "Late");
    EXPECT_EQ(list.CellData(0, 3), nullptr);
    EXPECT_FALSE(list.SetItemTextColour(0, 3, nullptr, 0, 0));
    EXPECT_FALSE(list.SetCheckbox(0, 3, 1));
    EXPECT_EQ(list.GetCheckbox(0, 3), -1);

    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("B0M1"));
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ListCtrl, RowsAppendedInOneStep)
{
    EXPECT_EQ(list.AppendItems({}), -1);
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
    EXPECT_EQ(list.AppendItems({{"B1", "yes", "10", "extra"}, {"B2"}}), 3);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.GetItemText(3, 2), QStringLiteral("10"));
    EXPECT_EQ(list.GetItemText(4, 0), QStringLiteral("B2"));
    EXPECT_EQ(list.GetItemText(4, 2), QString());
    ASSERT_NE(list.CellData(4, 2), nullptr);
    EXPECT_EQ(list.CellData(4, 2)->backColour, list.DefaultBackColour());
    EXPECT_EQ(list.CellData(3, 3), nullptr);  // texts beyond the columns are dropped
}

TEST_F(ListCtrl, CheckBoxesAndTheHeaderBox)
{
    QSignalSpy clicked(&list, &CXListctrl::checkboxClicked);
    list.SetHeaderCheckbox(1, true);
    list.SetCheckbox(0, 1, 1);
    list.SetCheckbox(1, 1, 1);
    list.SetCheckbox(2, 1, 0);
    EXPECT_EQ(list.GetHeaderCheckImage(1), HEADER_CHECK_EMPTY);
    EXPECT_EQ(list.GetHeaderCheckImage(2), HEADER_CHECK_NONE);
    list.SetCheckbox(2, 1, 1); // the last unchecked row: the header shows the tick
    EXPECT_EQ(list.GetHeaderCheckImage(1), HEADER_CHECK_TICKED);
    EXPECT_EQ(clicked.count(), 0); // SetCheckbox sends nothing

    // A click on the cell's box flips it and notifies with row and column.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CellCentre(1, 1));
    EXPECT_EQ(list.GetCheckbox(1, 1), 0);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 1);
    EXPECT_EQ(clicked[0][1].toInt(), 1);
    EXPECT_EQ(list.GetHeaderCheckImage(1), HEADER_CHECK_EMPTY);

    // The header box: all ticked, then all cleared; rows without a box stay without one.
    list.SetCheckbox(1, 1, 1);
    list.SetCheckbox(2, 1, -1);
    const QPoint header(list.horizontalHeader()->sectionViewportPosition(1) + 10, list.horizontalHeader()->height() / 2);
    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, {}, header);
    EXPECT_EQ(list.GetHeaderCheckImage(1), HEADER_CHECK_TICKED);
    EXPECT_EQ(list.GetCheckbox(0, 1), 1);
    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, {}, header);
    EXPECT_EQ(list.GetHeaderCheckImage(1), HEADER_CHECK_EMPTY);
    EXPECT_EQ(list.GetCheckbox(0, 1), 0);
    EXPECT_EQ(list.GetCheckbox(1, 1), 0);
    EXPECT_EQ(list.GetCheckbox(2, 1), -1);
    EXPECT_EQ(clicked.count(), 1);

    // A disabled row takes no click: no toggle, no selection.
    list.SetEnabled(0, false);
    list.clearSelection();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CellCentre(0, 1));
    EXPECT_EQ(list.GetCheckbox(0, 1), 0);
    EXPECT_TRUE(list.GetSelectedRows().isEmpty());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CellCentre(1, 0));
    EXPECT_EQ(list.GetSelectedRows(), QVector<int>({1}));
    EXPECT_EQ(list.GetSelectionMark(), 1);
}

TEST_F(ListCtrl, ProgressCellsShowTheirLevel)
{
    ASSERT_TRUE(list.SetProgress(0, 2, 1, "%d%%"));
    EXPECT_EQ(list.ProgressDisplayText(0, 2), QStringLiteral("OFF")); // a new bar starts at 0
    list.UpdateProgress(0, 2, 255);
    EXPECT_EQ(list.ProgressDisplayText(0, 2), QStringLiteral("MASK"));
    list.UpdateProgress(0, 2, 37);
    EXPECT_EQ(list.ProgressDisplayText(0, 2), QStringLiteral("37%"));
    ASSERT_TRUE(list.SetProgressText(0, 2, 1, "Arc:94,Tc:2700K"));
    EXPECT_EQ(list.CellData(0, 2)->progressValue, 37); // the value stays
    EXPECT_EQ(list.ProgressDisplayText(0, 2), QStringLiteral("Arc:94,Tc:2700K"));
    list.SetProgressText(0, 2, 0, "%d");
    EXPECT_EQ(list.ProgressDisplayText(0, 2), QString());
    EXPECT_FALSE(list.SetProgress(7, 2, 1, "%d"));

    // The bar covers 37 percent of the cell in its colour.
    list.SetProgressText(0, 2, 0, "");
    list.SetProgressColour(0, 2, MakeColorRef(0, 0, 255));
    const QRect cell = list.visualRect(list.model()->index(0, 2));
    const QImage image = list.viewport()->grab().toImage();
    const int inner = cell.width() - 6;
    const int y = cell.center().y();
    EXPECT_EQ(QColor(image.pixel(cell.left() + 4 + inner * 20 / 100, y)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(cell.left() + 4 + inner * 60 / 100, y)), QColor(224, 224, 224));
}

TEST_F(ListCtrl, CellToolTipsCutTo79CharactersElseTheListsHint)
{
    const QString tip(100, QLatin1Char('t'));
    EXPECT_TRUE(list.SetItemToolTipText(1, 2, tip));
    EXPECT_EQ(list.ToolTipAt(CellCentre(1, 2)), tip.left(79));
    EXPECT_EQ(list.ToolTipAt(CellCentre(1, 1)), QString());

    // Shown: the cell's own tip where it has one, else the owner's hint for the whole list.
    list.EnableToolTips(true);
    list.setToolTip(QStringLiteral("hint"));
    const auto shownAt = [this](const QPoint& pos) {
        QHelpEvent help(QEvent::ToolTip, pos, list.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(list.viewport(), &help);
        return QToolTip::text();
    };
    EXPECT_EQ(shownAt(CellCentre(1, 2)), tip.left(79));
    EXPECT_EQ(shownAt(CellCentre(1, 1)), QStringLiteral("hint"));
    QToolTip::hideText();
}

TEST_F(ListCtrl, FilledFromAWorkerThread)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int r = 0; r < 50; ++r) {
            const int row = list.InsertItem(list.GetItemCount(), QStringLiteral("W%1").arg(r));
            list.SetItemText(row, 2, QString::number(r));
            list.SetCheckbox(row, 1, r % 2);
        }
        done = true;
    });
    while (!done)
        platform::ProcessUiEvents(5);
    worker.join();
    ASSERT_EQ(list.GetItemCount(), 53);
    EXPECT_EQ(list.GetItemText(52, 0), QStringLiteral("W49"));
    EXPECT_EQ(list.GetItemText(52, 2), QStringLiteral("49"));
    EXPECT_EQ(list.GetCheckbox(51, 1), 0);
}

TEST(Controls, NumericEditTakesOneDecimalPoint)
{
    CMyEdit edit;
    edit.show();
    QTest::keyClicks(&edit, "12.5.");
    EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
    QTest::keyClicks(&edit, "a -+e");
    EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("12."));

    edit.clear();
    QTest::keyClicks(&edit, ".7");
    EXPECT_EQ(edit.text(), QStringLiteral("7")); // no '.' first

    edit.setText("3.5");
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Period); // the whole text counts, not the selection
    EXPECT_EQ(edit.text(), QStringLiteral("3.5"));

    QApplication::clipboard()->setText("99");
    edit.setText("1");
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier); // shortcut characters are dropped
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    edit.paste(); // pasting through the menu is not filtered
    EXPECT_EQ(edit.text(), QStringLiteral("199"));
}

TEST(Controls, ComboBoxListIsWideEnoughForItsLongestEntry)
{
    CMyComboBox combo;
    combo.resize(80, 24);
    EXPECT_EQ(combo.DroppedWidth(), 80); // empty: as wide as the box
    combo.addItem("a");
    EXPECT_EQ(combo.DroppedWidth(), 80);
    const QString longest = QStringLiteral("Realtek PCIe GbE Family Controller #2 - 192.168.0.6");
    combo.addItem(longest);
    const QFontMetrics fm(combo.font());
    const int scroll = combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &combo);
    EXPECT_EQ(combo.DroppedWidth(), fm.horizontalAdvance(longest) + scroll + fm.horizontalAdvance('0'));
}
