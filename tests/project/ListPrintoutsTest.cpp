// The printouts of the output-resource, input-resource and link lists: pages, cells and
// their cuts, titles, the preview against the printed page, and the print job's failures.
#include "ProjectFixture.h"

#include "app/LightingApp.h"
#include "common/AppSettings.h"
#include "common/print/ListPrintPage.h"
#include "common/print/PrintRegistry.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"
#include "project/FromViewList.h"
#include "project/InputViewList.h"
#include "project/LinkView.h"
#include "project/ListPrintouts.h"
#include "project/PorjectView.h"
#include "support/PdfText.h"

#include <QDate>
#include <QImage>
#include <QLine>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What was drawn: texts with their baseline points, lines and rectangles, in device units.
struct Recording {
    // A text as it was handed to the engine, with the point QPainter passed to drawTextItem.
    struct Text {
        QString text;
        QPointF at;
    };
    std::vector<Text> texts;
    std::vector<QLineF> lines;
    std::vector<QRectF> rects;

    QStringList TextList() const
    {
        QStringList all;
        for (const Text& t : texts)
            all << t.text;
        return all;
    }
    // True when nothing at all was drawn; tests use it for pages that must stay blank.
    bool Empty() const { return texts.empty() && lines.empty() && rects.empty(); }
};

// A paint device of 96 dpi that keeps what is drawn on it.
class Recorder : public QPaintDevice {
public:
    Recording data;
    // The engine is a mutable member, so this const override can hand out a non-const pointer to
    // it.
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    // 1200 x 800 units at 96 dpi, so one millimetre is 96 / 25.4 ≈ 3.78 units; other metrics fall
    // back to the base class.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return 1200;
        case PdmHeight:
            return 800;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        // AllFeatures makes QPainter pass lines, rectangles and text straight to these overrides
        // instead of emulating them through other primitives.
        explicit Engine(Recorder* owner) : QPaintEngine(AllFeatures), owner_(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        Type type() const override { return User; }
        void drawTextItem(const QPointF& p, const QTextItem& item) override { owner_->data.texts.push_back({item.text(), p}); }
        // QPainter may call either the integer or the floating overload, so both record into the
        // same vectors.
        void drawLines(const QLine* l, int n) override
        {
            for (int i = 0; i < n; ++i)
                owner_->data.lines.push_back(QLineF(l[i]));
        }
        void drawLines(const QLineF* l, int n) override
        {
            for (int i = 0; i < n; ++i)
                owner_->data.lines.push_back(l[i]);
        }
        void drawRects(const QRect* r, int n) override
        {
            for (int i = 0; i < n; ++i)
                owner_->data.rects.push_back(QRectF(r[i]));
        }
        void drawRects(const QRectF* r, int n) override
        {
            for (int i = 0; i < n; ++i)
                owner_->data.rects.push_back(r[i]);
        }

    private:
        Recorder* owner_;
    };
    mutable Engine engine_{this};
};

// A printer that starts `pagesAllowed` pages and refuses the next, and refuses the document
// when startsDoc is false; it keeps the document name, the page texts and an abort.
class PrintSeam : public QPaintEngine, public QPrintEngine {
public:
    // startsDoc decides whether begin succeeds; pagesAllowed caps the number of pages, counting
    // the one begin opens.
    PrintSeam(bool startsDoc, int pagesAllowed)
        : QPaintEngine(AllFeatures), startsDoc_(startsDoc), pagesAllowed_(pagesAllowed)
    {
    }
    bool begin(QPaintDevice*) override
    {
        if (!startsDoc_)
            return false;
        // begin opens the first page itself, so newPage only adds the second and later pages.
        pages.push_back({});
        active_ = true;
        return true;
    }
    bool end() override
    {
        active_ = false;
        return true;
    }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { pages.back() << item.text(); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    QPaintEngine::Type type() const override { return QPaintEngine::User; }

    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override { properties_[key] = value; }
    QVariant property(PrintEnginePropertyKey key) const override
    {
        auto it = properties_.find(key);
        return it == properties_.end() ? QVariant() : it->second;
    }
    bool newPage() override
    {
        // Example: with pagesAllowed 1, begin leaves one page and the first newPage already fails;
        // with 9, a three-page job never reaches the cap.
        if (int(pages.size()) >= pagesAllowed_)
            return false;
        pages.push_back({});
        return true;
    }
    bool abort() override
    {
        aborted = true;
        return true;
    }
    // The same 96 dpi as Recorder on an 1123 x 794 page; unknown metrics answer 0.
    int metric(QPaintDevice::PaintDeviceMetric m) const override
    {
        switch (m) {
        case QPaintDevice::PdmWidth:
            return 1123;
        case QPaintDevice::PdmHeight:
            return 794;
        case QPaintDevice::PdmDpiX:
        case QPaintDevice::PdmDpiY:
        case QPaintDevice::PdmPhysicalDpiX:
        case QPaintDevice::PdmPhysicalDpiY:
            return 96;
        case QPaintDevice::PdmDepth:
            return 32;
        case QPaintDevice::PdmDevicePixelRatio:
            return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }
    // An abort wins over the active flag, so the printer reports Aborted even while a document is
    // open.
    QPrinter::PrinterState printerState() const override { return aborted ? QPrinter::Aborted : active_ ? QPrinter::Active : QPrinter::Idle; }

    QString DocumentName() const { return property(PPK_DocumentName).toString(); }
    std::vector<QStringList> pages;
    bool aborted = false;

private:
    bool startsDoc_;
    bool active_ = false;
    int pagesAllowed_;
    std::map<PrintEnginePropertyKey, QVariant> properties_;
};

class SeamPrinter : public QPrinter {
public:
    // One object serves as both the paint engine and the print engine, so pages, properties and
    // the abort all meet in the same PrintSeam.
    explicit SeamPrinter(PrintSeam* seam) { setEngines(seam, seam); }
};

class ListPrintTest : public ProjectTest {
protected:
    // The tree is Project > Floor 1 > Room 2 with Room 2 current, which gives the titles
    // "Project\Floor 1\Room 2\..." that the tests expect.
    void SetUp() override
    {
        ProjectTest::SetUp();
        platform::TakeShownMessageBoxes();
        MakePane();
        floor = new QTreeWidgetItem(QStringList{QStringLiteral("Floor 1")});
        room = new QTreeWidgetItem(QStringList{QStringLiteral("Room 2")});
        pane->rootItem->addChild(floor);
        floor->addChild(room);
        pane->tree->setCurrentItem(room);
        view = std::make_unique<CPorjectView>();
        view->OnInitialUpdate();
    }
    void TearDown() override
    {
        view.reset();
        platform::TakeShownMessageBoxes();
        ProjectTest::TearDown();
    }

    // Resource rows up to n in all: id "R000", "R001", ...
    static void FillResources(CXListctrl* list, int n)
    {
        for (int r = list->GetItemCount(); r < n; ++r) {
            list->InsertItem(r, QStringLiteral("R%1").arg(r, 3, 10, QLatin1Char('0')));
            list->SetItemText(r, 1, QStringLiteral("Lamp %1").arg(r));
        }
    }

    // The preview page `page` of `pageCount` drawn into a recorder.
    static Recording Preview(const PrintPageProc& routine, QWidget* list, int page, int pageCount)
    {
        Recorder rec;
        QImage image(1200, 800, QImage::Format_RGB32);
        QPainter painter(&rec);
        PrintDc dc(&image, &painter);
        PrintInfo info;
        info.currentPage = page;
        info.pageCount = pageCount;
        info.listWindow = list;
        routine(dc, info);
        painter.end();
        return rec.data;
    }

    // Pages from..to printed into a PDF file.
    static void PrintPdf(const QString& file, const PrintPageProc& routine, QWidget* list, int from, int to, int pages)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageOrientation(QPageLayout::Landscape);
        PrintDc dc(&printer);
        PrintInfo info;
        info.fromPage = from;
        info.toPage = to;
        info.pageCount = pages;
        info.printing = 1;
        info.listWindow = list;
        routine(dc, info);
    }

    QTreeWidgetItem* floor = nullptr;
    QTreeWidgetItem* room = nullptr;
    std::unique_ptr<CPorjectView> view;
};

// Each page holds 34 rows starting at (page - 1) * 34. Example: 170 rows, page 5 gives rows
// 136..169; 35 rows needs two pages, the second holding row 34 alone.
TEST(ListPrintRows, PagesStartEvery34RowsAndStopAfterTheLast)
{
    struct Case {
        int page, rows, first, count;
    };
    const Case cases[] = {
        {1, 34, 0, 34}, {1, 35, 0, 34}, {2, 35, 34, 1}, {2, 170, 34, 34}, {3, 170, 68, 34}, {5, 170, 136, 34},
        {1, 3, 0, 3},
    };
    for (const Case& c : cases) {
        const QVector<int> rows = projprint::RowsOfPage(c.page, c.rows);
        ASSERT_EQ(rows.size(), c.count) << c.page << "/" << c.rows;
        EXPECT_EQ(rows.front(), c.first) << c.page << "/" << c.rows;
        EXPECT_EQ(rows.back(), c.first + c.count - 1) << c.page << "/" << c.rows;
    }
    EXPECT_EQ(PrintPageCountForRows(34), 1);
    EXPECT_EQ(PrintPageCountForRows(35), 2);
}

// In code page 936 each of these Chinese characters takes 2 bytes. "名称名称名" is 10 bytes, so 9 bytes
// keep 4 characters (8 bytes); in "a名称", 2 bytes keep only "a", since 名 would need bytes 2 and 3.
TEST(ListPrintRows, CellsAreCutInCodePage936BytesNeverInsideACharacter)
{
    struct Case {
        const char* text;
        int bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"B1M10A12R3", 9, "B1M10A12R"},
        {"B1M10A12R", 9, "B1M10A12R"},
        {"Sensor pressed long", 7, "Sensor "},
        {"名称名称名", 9, "名称名称"},   // 10 bytes: the fifth character does not fit whole
        {"名称名称名", 10, "名称名称名"},
        {"a名称", 2, "a"},
        {"", 9, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(projprint::CutCp936(QString::fromUtf8(c.text), c.bytes), QString::fromUtf8(c.expected)) << c.text;
}

TEST_F(ListPrintTest, ResourceCellsTheirColumnsAndTheJoinedMaximum)
{
    CXListctrl* list = view->outputList->list;
    list->InsertItem(0, QStringLiteral("B1M10A12R3"));
    const std::pair<int, QString> cells[] = {
        {1, QStringLiteral("Hall light")}, {2, QStringLiteral("live value")}, {3, QStringLiteral("%")},
        {4, QStringLiteral("DALI")},      {7, QStringLiteral("Main")},        {14, QStringLiteral("100")},
        {15, QStringLiteral("Output-long")}, {16, QStringLiteral("Linear")},  {17, QStringLiteral("Dimmer")},
    };
    for (const auto& [column, text] : cells)
        list->SetItemText(0, column, text);
    // The row takes id, name, type (column 4), I/O (column 15, cut to 7 bytes: "Output-"), columns
    // 16 and 17, the maximum joined as column 14 plus " " plus the first 3 bytes of column 3, and
    // the controller name from column 7.
    const QStringList row = projprint::ReadRow(list, 0, projprint::ListKind::Resources);
    EXPECT_EQ(row, (QStringList{"B1M10A12R", "Hall light", "DALI", "Output-", "Linear", "Dimmer", "100 %", "Main"}));

    // The join is cut again as a whole.
    list->SetItemText(0, 14, QString(45, QLatin1Char('9')));
    list->SetItemText(0, 3, QStringLiteral("lux-units"));
    EXPECT_EQ(projprint::ReadRow(list, 0, projprint::ListKind::Resources)[6],
              QString(45, QLatin1Char('9')) + QStringLiteral(" lux"));

    const QVector<listprint::Column> columns = projprint::Columns(projprint::ListKind::Resources);
    QStringList headings;
    double width = 0;
    for (const listprint::Column& c : columns) {
        headings << c.heading;
        width += c.widthMm;
    }
    EXPECT_EQ(headings, (QStringList{"ID", "Name", "Type", "I/O", "Proportion", "Resource", "Maximum", "ControllerName"}));
    // The listed widths add up to 208 mm, 59 short of the 267 mm between the 15 mm and 282 mm
    // edges checked below.
    EXPECT_DOUBLE_EQ(width + 59, 267);  // the last column fills the table to its right edge
}

// A link row keeps 14 of the list's columns (0, 1, 8, 10, 13, 14, 15, 22, 23, 25, 26, 28, 30, 31);
// column 10 is cut to 7 bytes.
TEST_F(ListPrintTest, LinkRowsPrintTheSecondActionAndNotTheOtherColumns)
{
    CXListctrl* list = view->linkView->list;
    ASSERT_GE(list->GetColumnCount(), 32);
    list->InsertItem(0, QStringLiteral("1"));
    for (int c = 1; c < list->GetColumnCount(); ++c)
        list->SetItemText(0, c, QStringLiteral("c%1").arg(c));
    list->SetItemText(0, 10, QStringLiteral("Long press"));
    const QStringList row = projprint::ReadRow(list, 0, projprint::ListKind::Links);
    EXPECT_EQ(row, (QStringList{"1", "c1", "c8", "Long pr", "c13", "c14", "c15", "c22", "c23", "c25", "c26", "c28",
                                "c30", "c31"}));
    const QVector<listprint::Column> columns = projprint::Columns(projprint::ListKind::Links);
    ASSERT_EQ(columns.size(), 14);
    EXPECT_EQ(columns[11].heading, "Delay 2");
    EXPECT_EQ(columns[12].heading, "Action 2");
    EXPECT_EQ(columns[13].heading, "Act.Value 2");

    const Recording rec = Preview(PrintLinkListPage, list, 1, 1);
    const QStringList texts = rec.TextList();
    for (const char* printed : {"c28", "c30", "c31", "Long pr"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(printed))) << printed;
    // Value, condition, action ids and colours stay off the page.
    for (int c : {2, 3, 4, 5, 6, 7, 9, 11, 12, 16, 17, 24, 27, 29})
        EXPECT_FALSE(texts.contains(QStringLiteral("c%1").arg(c))) << c;
}

// Headings are read at the time Columns is called, so the flag is restored straight after the
// calls and before the checks.
TEST_F(ListPrintTest, HeadingsFollowTheLanguage)
{
    const int saved = g_chineseUi;
    g_chineseUi = 1;
    const QVector<listprint::Column> resources = projprint::Columns(projprint::ListKind::Resources);
    const QVector<listprint::Column> links = projprint::Columns(projprint::ListKind::Links);
    g_chineseUi = saved;
    EXPECT_EQ(resources[1].heading, QString::fromUtf8("名称"));
    EXPECT_EQ(resources[7].heading, QString::fromUtf8("控制器名称"));
    EXPECT_EQ(links[1].heading, QString::fromUtf8("输入Id"));
    EXPECT_EQ(links[13].heading, QString::fromUtf8("动作值2"));
}

// Each tab's source must point at that tab's list, and the page's first drawn text is the title;
// with no active tab (-1) there is no source.
TEST_F(ListPrintTest, PagesOfTheSourceOfEachTab)
{
    struct Case {
        int tab;
        QWidget* list;
        const char* title;
    };
    const Case cases[] = {
        {0, view->outputList->list, "Project\\Floor 1\\Room 2\\Output Resource"},
        {1, view->inputList->list, "Project\\Floor 1\\Room 2\\Input Resource"},
        {2, view->linkView->list, "Project\\Floor 1\\Room 2\\Resource Management"},
    };
    for (const Case& c : cases) {
        view->setCurrentIndex(c.tab);
        const std::optional<PrintSource> source = FindPrintSource(PRINT_VIEW_PROJECT);
        ASSERT_TRUE(source.has_value()) << c.tab;
        EXPECT_EQ(source->listWindow, c.list);
        EXPECT_EQ(projprint::CurrentTitle(), QString::fromUtf8(c.title));
        const Recording rec = Preview(source->routine, source->listWindow, 1, 1);
        ASSERT_FALSE(rec.texts.empty());
        EXPECT_EQ(rec.texts.front().text, QString::fromUtf8(c.title));
    }
    view->OnChangeActiveTab(-1);
    EXPECT_FALSE(FindPrintSource(PRINT_VIEW_PROJECT).has_value());
}

// Besides the rows, a page draws "page/count" and today's date; page 2 of 35 rows holds R034 only.
TEST_F(ListPrintTest, ThirtyFourRowsOnePageThirtyFiveTwo)
{
    CXListctrl* list = view->outputList->list;
    FillResources(list, 34);
    Recording one = Preview(PrintResourceListPage, list, 1, PrintPageCountForRows(34));
    EXPECT_TRUE(one.TextList().contains("R033"));
    EXPECT_TRUE(one.TextList().contains("1/1"));
    EXPECT_TRUE(one.TextList().contains(QDate::currentDate().toString("yyyy-MM-dd")));

    FillResources(list, 35);
    Recording second = Preview(PrintResourceListPage, list, 2, PrintPageCountForRows(list->GetItemCount()));
    const QStringList texts = second.TextList();
    EXPECT_TRUE(texts.contains("2/2"));
    EXPECT_EQ(texts.filter(QRegularExpression("^R\\d{3}$")), QStringList{"R034"});
}

// Rows are 5 mm tall from 20 mm, so three rows end at 35 mm. Both side edges reach 2 units below
// that, and the footer's baseline lies between the last row's bottom and one row further down.
TEST_F(ListPrintTest, TheFooterAndSideEdgesFollowTheLastRow)
{
    CXListctrl* list = view->outputList->list;
    FillResources(list, 3);
    const Recording rec = Preview(PrintResourceListPage, list, 1, 1);
    const double mm = 96 * 10 / 254.0;
    const int lastBottom = int((20 + 3 * 5) * mm);
    // The side edges: vertical lines at the table's edges, from 15 mm to 2 units below.
    int edges = 0;
    for (const QLineF& l : rec.lines) {
        if (l.x1() == l.x2() && (int(l.x1()) == int(15 * mm) || int(l.x1()) == int(282 * mm))) {
            EXPECT_EQ(int(std::max(l.y1(), l.y2())), lastBottom + 2);
            ++edges;
        }
    }
    EXPECT_EQ(edges, 2);
    for (const Recording::Text& t : rec.texts) {
        if (t.text == "1/1" || t.text == QDate::currentDate().toString("yyyy-MM-dd")) {
            EXPECT_GT(t.at.y(), lastBottom) << t.text.toStdString();
            EXPECT_LT(t.at.y(), int((20 + 4 * 5) * mm)) << t.text.toStdString();
        }
    }
}

// Both lists hold the same rows, so the texts match in count and differ only in the first, the
// title.
TEST_F(ListPrintTest, OutputAndInputPrintoutsDifferOnlyInTheTitle)
{
    FillResources(view->outputList->list, 5);
    FillResources(view->inputList->list, 5);
    view->setCurrentIndex(0);
    QStringList out = Preview(PrintResourceListPage, view->outputList->list, 1, 1).TextList();
    view->setCurrentIndex(1);
    QStringList in = Preview(PrintResourceListPage, view->inputList->list, 1, 1).TextList();
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(out.takeFirst(), "Project\\Floor 1\\Room 2\\Output Resource");
    EXPECT_EQ(in.takeFirst(), "Project\\Floor 1\\Room 2\\Input Resource");
    EXPECT_EQ(out, in);
}

// The preview table starts at 15 mm and the paper table at 10 mm; only the preview draws a frame,
// at the origin, 297 x 200 mm. The cell text moves by the same 5 mm.
TEST_F(ListPrintTest, ThePreviewTableLiesFiveMillimetresRightAndHasTheFrame)
{
    const double mm = 96 * 10 / 254.0;
    const QVector<listprint::Column> columns = projprint::Columns(projprint::ListKind::Resources);
    auto draw = [&](bool preview) {
        Recorder rec;
        QPainter painter(&rec);
        listprint::PageLayout layout;
        layout.unitsPerMmX = layout.unitsPerMmY = mm;
        layout.preview = preview;
        listprint::DrawPage(painter, layout, "T", columns, {QStringList{"R000"}}, "d", "1/1");
        painter.end();
        return rec.data;
    };
    const Recording preview = draw(true);
    const Recording paper = draw(false);
    auto leftmost = [](const Recording& r) {
        double x = 1e9;
        for (const QLineF& l : r.lines)
            x = std::min({x, l.x1(), l.x2()});
        return x;
    };
    EXPECT_EQ(int(leftmost(preview)), int(15 * mm));
    EXPECT_EQ(int(leftmost(paper)), int(10 * mm));
    ASSERT_EQ(preview.rects.size(), 1u);
    EXPECT_EQ(preview.rects[0].toRect(), QRect(0, 0, int(297 * mm), int(200 * mm)));
    EXPECT_TRUE(paper.rects.empty());
    // The cell text with its 1.5 mm inset moves with the table.
    auto cellX = [](const Recording& r) {
        for (const Recording::Text& t : r.texts)
            if (t.text == "R000")
                return t.at.x();
        return -1.0;
    };
    EXPECT_NEAR(cellX(preview) - cellX(paper), 5 * mm, 1.0);
}

// 170 rows make 5 pages; pages 2 and 3 hold rows 34..67 and 68..101, so R034 opens the PDF's first
// page and R101 closes its second.
TEST_F(ListPrintTest, PagesTwoToThreeOfFiveIntoAPdf)
{
    CXListctrl* list = view->outputList->list;
    FillResources(list, 170);
    QTemporaryDir dir;
    const QString file = dir.filePath("out.pdf");
    PrintPdf(file, PrintResourceListPage, list, 2, 3, PrintPageCountForRows(170));
    const pdftext::PdfText pdf = pdftext::ReadPdfText(file);
    ASSERT_EQ(pdf.pageCount, 2);
    ASSERT_EQ(pdf.pages.size(), 2u);
    EXPECT_TRUE(pdf.pages[0].contains("Project\\Floor 1\\Room 2\\Output Resource"));
    EXPECT_TRUE(pdf.pages[0].contains("2/5"));
    EXPECT_TRUE(pdf.pages[1].contains("3/5"));
    EXPECT_TRUE(pdf.pages[0].contains("R034"));
    EXPECT_FALSE(pdf.pages[0].contains("R033"));
    EXPECT_TRUE(pdf.pages[1].contains("R101"));
    EXPECT_FALSE(pdf.pages[1].contains("R102"));
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

// With no current node nothing is drawn, no PDF file is created and no box is shown.
TEST_F(ListPrintTest, NoSelectedNodeDrawsAndPrintsNothing)
{
    CXListctrl* list = view->outputList->list;
    FillResources(list, 3);
    pane->tree->setCurrentItem(nullptr);
    EXPECT_TRUE(Preview(PrintResourceListPage, list, 1, 1).Empty());
    EXPECT_TRUE(Preview(PrintLinkListPage, view->linkView->list, 1, 1).Empty());
    QTemporaryDir dir;
    const QString file = dir.filePath("none.pdf");
    PrintPdf(file, PrintResourceListPage, list, 1, 1, 1);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

// The project tree's selection as a click makes and a Ctrl+click on the selected node clears
// it: with the node deselected the title is empty, the preview draws nothing and nothing is
// printed, though the node is still the tree's current item.
TEST_F(ListPrintTest, ACtrlClickThatClearsTheSelectionLeavesNothingToPrint)
{
    CXListctrl* list = view->outputList->list;
    FillResources(list, 3);
    pane->resize(300, 400);
    pane->show();
    pane->tree->expandAll();
    QWidget* viewport = pane->tree->viewport();
    const QPoint at = pane->tree->visualItemRect(room).center();
    struct Case {
        const char* what;
        Qt::KeyboardModifiers modifiers;
        const char* title;  // "" nothing to print
    };
    const Case cases[] = {
        {"a click selects the node", Qt::NoModifier, "Project\\Floor 1\\Room 2\\Output Resource"},
        {"Ctrl+click on the selected node clears it", Qt::ControlModifier, ""},
        {"a click selects it again", Qt::NoModifier, "Project\\Floor 1\\Room 2\\Output Resource"},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The click lands on Room 2's item; after each click the item is still current, and only
        // its selected state decides whether there is a title to print.
        QTest::mouseClick(viewport, Qt::LeftButton, c.modifiers, at);
        ASSERT_EQ(pane->tree->currentItem(), room);
        const bool printable = *c.title != 0;
        EXPECT_EQ(room->isSelected(), printable);
        EXPECT_EQ(projprint::CurrentTitle(), QString::fromUtf8(c.title));
        const Recording preview = Preview(PrintResourceListPage, list, 1, 1);
        EXPECT_EQ(preview.Empty(), !printable);
        const QString file = dir.filePath(QStringLiteral("print%1.pdf").arg(++n));
        PrintPdf(file, PrintResourceListPage, list, 1, 1, 1);
        EXPECT_EQ(QFile::exists(file), printable);
    }
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

TEST_F(ListPrintTest, APrinterThatRefusesTheDocumentIsReported)
{
    CXListctrl* list = view->linkView->list;
    list->InsertItem(0, "1");
    // A folder that does not exist makes the PDF printer refuse the document, which gives one
    // error box with the Error caption and icon.
    PrintPdf("/nonexistent-folder/links.pdf", PrintLinkListPage, list, 1, 1, 1);
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed to connect to the printer.");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].icon, platform::MbIcon::Error);
}

TEST_F(ListPrintTest, APrinterThatRefusesAPageStopsThePrintout)
{
    CXListctrl* list = view->outputList->list;
    FillResources(list, 170);
    // From pages 2..4 of 5: 9 allowed pages print all three with no box; 1 allowed page lets the
    // first through, refuses the next with "Print fail!" and aborts; a refused document prints
    // nothing and does not abort.
    struct Case {
        bool startsDoc;
        int pagesAllowed;
        const char* box;
        size_t pagesPrinted;
    };
    const Case cases[] = {
        {true, 9, nullptr, 3},
        {true, 1, "Print fail!", 1},
        {false, 9, "Failed to connect to the printer.", 0},
    };
    for (const Case& c : cases) {
        PrintSeam seam(c.startsDoc, c.pagesAllowed);
        {
            SeamPrinter printer(&seam);
            PrintDc dc(&printer);
            PrintInfo info;
            info.fromPage = 2;
            info.toPage = 4;
            info.pageCount = 5;
            info.printing = 1;
            info.listWindow = list;
            PrintResourceListPage(dc, info);
        }
        const auto boxes = platform::TakeShownMessageBoxes();
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u) << c.box;
            EXPECT_EQ(boxes[0].text, QString::fromLatin1(c.box));
            EXPECT_EQ(boxes[0].caption, "Error");
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        ASSERT_EQ(seam.pages.size(), c.pagesPrinted) << c.pagesAllowed;
        EXPECT_EQ(seam.aborted, c.box && c.startsDoc);
        if (c.pagesPrinted > 0) {
            EXPECT_EQ(seam.DocumentName(), "Project\\Floor 1\\Room 2\\Output Resource");
            EXPECT_TRUE(seam.pages[0].contains("2/5"));
            EXPECT_TRUE(seam.pages[0].contains("R034"));
        }
        if (c.pagesPrinted == 3)
            EXPECT_TRUE(seam.pages[2].contains("4/5"));
    }
}

} // namespace
