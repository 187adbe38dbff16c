// The gear variables page (105) and the DT8 page (106) on the fake link: what the list shows
// from the variables row, the menu rules, the one running sequence of each page (a second
// command, a time-out, a lost request, a reply of another controller, a short reply), the
// dialogs that end without OK, the variables row made before the first value is stored, and
// the pages in the properties pane's sheet.
#include "project/PaneFixture.h"

#include "app/Wiring.h"
#include "common/controls/XListctrl.h"
#include "support/FakeDaliShell.h"
#include "dali/DialogValue.h"
#include "dali/GearVariablesRow.h"
#include "dali/ProperSlaveDt8Ver.h"
#include "dali/SetDt8AutoActive.h"
#include "dali/SetRGBWColour.h"
#include "dali/SlaveVerDT8Sence.h"
#include "dali/TcKelvinToMirek.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "common/controls/MyEdit.h"

#include "platform/Language.h"
#include "platform/LookColours.h"

#include <QAction>
#include <QLabel>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

using dali::COL_COLOUR;
using dali::COL_RELATED;
using dali::COL_VALUE;
using dali::GearPageContext;
using dali::GearVariableRow;

// Builds a page context on bus 0 for controller `master` and gear `gear`. A gear below 64 gives
// level 3 and a ctrId with an "A" part; any other gear (the tests use 255) gives level 2 and the
// controller's own ctrId. Example: Gear(0, 5) gives "B0M0A5" at level 3, and Gear(1, 255) gives
// "B0M1" at level 2. Resource defaults to 0 and group to 16.
GearPageContext Gear(int master, int gear, int resource = 0, int group = 16)
{
    GearPageContext c;
    c.bus = 0;
    c.master = static_cast<std::uint8_t>(master);
    c.gear = static_cast<std::uint8_t>(gear);
    c.group = static_cast<std::uint8_t>(group);
    c.resource = static_cast<std::uint8_t>(resource);
    c.level = gear < 64 ? 3 : 2;
    c.ctrId = gear < 64 ? "B0M" + std::to_string(master) + "A" + std::to_string(gear) : "B0M" + std::to_string(master);
    return c;
}

// The variables-row key, built from the same bus, controller, gear, resource, ctrId and level that
// RowExists later checks against the table.
dali::GearRowKey Key(const GearPageContext& c)
{
    return {c.bus, c.master, c.gear, c.resource, QString::fromStdString(c.ctrId), c.level};
}

// One output line as the fake shell passes it on; the tests read only `back` and `line`.
struct Line {
    int newLine, text, back;
    QString line;
};

class VariablePagesTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        dbtest::DbTest::SetUp();
        // Requests time out after 500 ms here; the lost-request case lowers this so its repeated
        // time-outs pass quickly.
        g_comTimeout = 500;
        // Every line a page appends to the output lands in `log`, which the tests read through
        // LastLog and log.back().
        daliShell_.logOutput = [this](int n, int t, int b, const QString& s) { log.push_back({n, t, b, s}); };
        // Starts from a clean device model, then gives controller 0 type 0xA1 and controller 1
        // type 0xB3; the setting tests expect writes on the first and nothing on the second.
        ResetDeviceModelState();
        g_deviceModel.buses[0].masters[0].deviceType = 0xA1;
        g_deviceModel.buses[0].masters[1].deviceType = 0xB3;
        // With this features value the DT8 page opens with only the Tc box ticked for gear 5.
        g_deviceModel.buses[0].masters[0].slaves[5].dt8Features = 0x02;
        // The DT8 value dialogs read and write the global g_dialogValue, so it is saved here and
        // put back in TearDown.
        savedDialogValue_ = g_dialogValue;
    }
    void TearDown() override
    {
        // Lets queued events, such as the zero-delay timers that drive menus and dialogs, run
        // while the pages still exist.
        QCoreApplication::processEvents();
        // The registration's callbacks hold raw pointers to a page, so it is dropped before either
        // page is destroyed.
        registration_.reset();
        page105.reset();
        page106.reset();
        // The dialog hooks are static and a test's lambda may capture its locals, so they are
        // cleared before the next test.
        CSlaveVerDT8Sence::variableDialog = nullptr;
        ProperSlaveDt8Ver::valueDialog = nullptr;
        ResetDeviceModelState();
        g_dialogValue = savedDialogValue_;
        dbtest::DbTest::TearDown();
    }

    // Makes a page of the given type for context c, named by its ctrId plus "R" and the resource
    // (Gear(0, 5) gives "B0M0A5R0"), and shows it at 500 by 400. It then registers the page for
    // `purpose`, so replies go to OnDeviceReply and time-outs to OnDeviceTimeout.
    template <class Page>
    Page* Open(std::unique_ptr<Page>& page, const GearPageContext& c, int purpose)
    {
        // The old registration still points at the page the make_unique assignment below destroys,
        // so it has to be dropped first.
        registration_.reset();
        page = std::make_unique<Page>(dali::GearPageSource{
            c, QString::fromStdString(c.ctrId) + QStringLiteral("R%1").arg(c.resource), {}});
        page->resize(500, 400);
        page->show();
        Page* p = page.get();
        registration_ = link.RegisterPurpose(purpose, [p](ReplyRecord* r) { p->OnDeviceReply(r); },
                                             [p] { p->OnDeviceTimeout(); }, {});
        return p;
    }
    // A reply from the page's controller (bus 0, controller `master`).
    bool Reply(int purpose, int command, std::vector<std::uint8_t> data, int kind, int master = 0)
    {
        // The boolean result tells whether a registered page took the reply; the sheet test
        // expects false once no page is registered.
        return link.Deliver(purpose, command, data, static_cast<std::uint32_t>(master), kind);
    }
    // Returns the requests sent since the last call and clears the link's list, so each later
    // check counts only new requests.
    std::vector<testlink::SentRequest> TakeSent()
    {
        auto sent = link.Sent();
        link.ClearSent();
        return sent;
    }
    // Reads one stored column of the page's row by ctrId and resource; the tests expect nullopt
    // where no value was stored.
    static std::optional<long long> Column(const GearPageContext& c, const char* column)
    {
        return dali::GearVariable(QString::fromStdString(c.ctrId), c.resource, QString::fromLatin1(column));
    }
    // True only when a row for the ctrId and resource exists and its bus, controller, gear and
    // level columns all match the context; a row with other key values counts as missing.
    static bool RowExists(const GearPageContext& c)
    {
        db::Recordset rs;
        return rs.Open(QStringLiteral("SELECT BusId, MasterId, SlaveId, CtrlTree FROM ResVer_DALI_BALLAST WHERE "
                                      "CtrId=? AND ResourceId=?"),
                       {QString::fromStdString(c.ctrId), static_cast<int>(c.resource)}) &&
               !rs.IsEOF() && rs.GetInt("BusId") == c.bus && rs.GetInt("MasterId") == c.master &&
               rs.GetInt("SlaveId") == c.gear && rs.GetInt("CtrlTree") == c.level;
    }
    // Collects the text of one column from every row, top to bottom.
    static std::vector<QString> ColumnTexts(CXListctrl* list, int column)
    {
        std::vector<QString> out;
        for (int r = 0; r < list->GetItemCount(); ++r)
            out.push_back(list->GetItemText(r, column));
        return out;
    }
    QString LastLog() const { return log.empty() ? QString() : log.back().line; }

    testlink::FakeLink link;
    std::vector<Line> log;
    std::unique_ptr<CSlaveVerDT8Sence> page105;
    std::unique_ptr<ProperSlaveDt8Ver> page106;
    LinkRegistration registration_;
    testshell::FakeDaliShell daliShell_;
    int savedDialogValue_ = 0;
};

// ---------------------------------------------------------------- page 105

TEST_F(VariablePagesTest, GeneralPageShowsDefaultsAndTheStoredRow)
{
    const GearPageContext c = Gear(0, 5);
    CSlaveVerDT8Sence* page = Open(page105, c, PURPOSE_SLAVE_DT8_SCENE);
    CXListctrl* list = page->List();
    // Sixteen scene rows (0 to 15), then six more, running from Power On Level at row 16 to Fade
    // Rate at row 21.
    ASSERT_EQ(list->GetItemCount(), 22);
    EXPECT_EQ(list->GetItemText(0, 1), QStringLiteral("Scene 0"));
    EXPECT_EQ(list->GetItemText(16, 1), QStringLiteral("Power On Level"));
    EXPECT_EQ(list->GetItemText(21, 1), QStringLiteral("Fade Rate"));
    const std::vector<QString> values = ColumnTexts(list, COL_VALUE);
    // A scene with no stored row shows MASK.
    EXPECT_EQ(values[0], QStringLiteral("MASK"));
    // These are the defaults shown in rows 16 to 21 while the row is not yet stored.
    EXPECT_EQ(std::vector<QString>(values.begin() + 16, values.end()),
              (std::vector<QString>{"254", "254", "254", "85", "0", "7"}));
    EXPECT_EQ(list->GetItemText(17, COL_COLOUR), QStringLiteral("MASK"));
    EXPECT_EQ(list->GetItemText(18, COL_COLOUR), QString());
    EXPECT_EQ(list->GetItemText(3, COL_RELATED), QStringLiteral("RW"));
    // Columns 0 and 3 have zero width, so they are hidden.
    EXPECT_EQ(list->columnWidth(0), 0);
    EXPECT_EQ(list->columnWidth(3), 0);
    page->resize(700, 500);
    // After a resize to 700 by 500 the list keeps a 5-pixel margin left, right and below and
    // starts 50 down: 700 − 2·5 = 690 and 500 − 50 − 5 = 445.
    EXPECT_EQ(list->geometry(), QRect(5, 50, 690, 445));

    // Stored values: a NULL MaxLevel keeps "254", a Tc scene, an RGBWAF power-on colour,
    // a level of 255 as MASK, a type without its colour.
    const dali::GearRowKey key = Key(c);
    // SetGearVariable writes into an existing row, so the row is made first.
    ASSERT_TRUE(dali::EnsureGearRow(key));
    // MaxLevel is not among these pairs, so it stays NULL and row 18 keeps showing its default.
    for (auto [column, value] : std::vector<std::pair<const char*, long long>>{
             {"Scene3", 200}, {"Scene3Type", 32}, {"Scene3Colour", 250}, {"PownOnLevel", 255},
             {"PowerOnType", 0x41 * 256 + 0x80}, {"PowerOnColour", dali::PackRgbw(10, 20, 30, 200)},
             {"Scene4Type", 32}, {"MinLevel", 90}})
        ASSERT_TRUE(dali::SetGearVariable(key, QString::fromLatin1(column), value));
    // LoadVariables rereads the stored row into the list; without it the list would still show the
    // defaults.
    page->LoadVariables();
    EXPECT_EQ(list->GetItemText(18, COL_VALUE), QStringLiteral("254"));
    // The row data behind the list holds the number 254 as well as the text.
    EXPECT_EQ(page->Row(18).level, 254);
    EXPECT_EQ(list->GetItemText(3, COL_VALUE), QStringLiteral("200"));
    // Scene3Type 32 with colour 250 shows as TC, with 1000000 / 250 = 4000 K in brackets.
    EXPECT_EQ(list->GetItemText(3, COL_COLOUR), QStringLiteral("TC,250(4000K)"));
    EXPECT_EQ(page->Row(3).mirek, 250u);
    // PownOnLevel 255 shows as MASK; its PowerOnType carries 0x41 in the high byte, and the colour
    // cell shows that byte as Control:65.
    EXPECT_EQ(list->GetItemText(16, COL_VALUE), QStringLiteral("MASK"));
    EXPECT_EQ(list->GetItemText(16, COL_COLOUR), QStringLiteral("RGBWAF,R:10,G:20,B:30,W:200,Control:65"));
    EXPECT_EQ(page->Row(16).white, 200);
    // Scene4 has a type but no stored colour, so only the type name shows.
    EXPECT_EQ(list->GetItemText(4, COL_COLOUR), QStringLiteral("TC"));
    EXPECT_EQ(list->GetItemText(19, COL_VALUE), QStringLiteral("90"));
    EXPECT_EQ(list->GetItemToolTipText(3, COL_COLOUR), QStringLiteral("TC,250(4000K)"));
}

// The value cells the user may set are black on the look's scroll-bar grey; on the dark look's
// grey (black would not read on it) the grey is lightened just enough, elsewhere it stays.
TEST_F(VariablePagesTest, ValueCellGroundReadsOnEveryLooksGrey)
{
    // Puts the application palette back however the test body ends.
    struct RestorePalette {
        QPalette saved = QApplication::palette();
        ~RestorePalette() { QApplication::setPalette(saved); }
    } restore;
    // One dark and one light grey for the Midlight role; the test expects ScrollBarColour to
    // follow whatever grey is set there.
    for (const QColor grey : {QColor(115, 115, 115), QColor(227, 227, 227)}) {
        QPalette p = restore.saved;
        p.setColor(QPalette::Midlight, grey);
        QApplication::setPalette(p);
        const QColor back = ColorFromRef(dali::ScrollBarColour());
        // 4.5:1 is the WCAG AA contrast for normal text. The line below also keeps the result
        // within 8 lightness steps of the look's grey, so only a grey too dark for black text is
        // moved.
        EXPECT_GE(platform::ContrastRatio(back, Qt::black), 4.5) << grey.name().toStdString();
        EXPECT_LE(std::abs(back.lightness() - grey.lightness()), 8) << grey.name().toStdString();
    }
}

TEST_F(VariablePagesTest, GeneralPageMenuRulesAndTheMouseSelection)
{
    // For each case: whether Read, Setting and RemoveColourScene are enabled when the selection
    // mark is on row `anchor`.
    struct Case {
        int gear, anchor;
        bool read, setting, remove;
    };
    // On gear 255 (the controller's resource, group 2) Read is disabled. RemoveColourScene is
    // enabled on scene rows 3 and 15 and disabled from Power On Level (row 16) onward.
    const Case cases[] = {
        {5, 3, true, true, true},  {5, 15, true, true, true},  {5, 16, true, true, false},
        {5, 21, true, true, false}, {255, 3, false, true, true}, {255, 20, false, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.gear) + " row " + std::to_string(k.anchor));
        CSlaveVerDT8Sence* page = Open(page105, Gear(0, k.gear, 5, 2), PURPOSE_SLAVE_DT8_SCENE);
        page->List()->SetSelectionMark(k.anchor);
        std::unique_ptr<QMenu> menu(page->MakeContextMenu());
        ASSERT_TRUE(menu);
        // An action is found by the object name "variableCommand" plus its command id; a missing
        // action counts as disabled.
        auto enabled = [&menu](int id) {
            QAction* a = menu->findChild<QAction*>(QStringLiteral("variableCommand%1").arg(id));
            return a && a->isEnabled();
        };
        EXPECT_EQ(enabled(dali::ID_VARIABLE_READ), k.read);
        EXPECT_EQ(enabled(dali::ID_VARIABLE_SETTING), k.setting);
        EXPECT_EQ(enabled(dali::ID_VARIABLE_REMOVE_COLOUR_SCENE), k.remove);
    }

    // The mouse selects the anchor row again, or row 0 without one; the keyboard leaves it.
    CSlaveVerDT8Sence* page = Open(page105, Gear(0, 5), PURPOSE_SLAVE_DT8_SCENE);
    // A popup menu runs its own event loop, so a zero-delay timer queued before each call closes
    // it and lets OpenContextMenu return.
    auto closeMenu = [] {
        QTimer::singleShot(0, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
    };
    closeMenu();
    // The new page has no selection mark, so a mouse open selects row 0.
    page->OpenContextMenu(true, QPoint(10, 10));
    EXPECT_EQ(page->List()->GetSelectionMark(), 0);
    EXPECT_EQ(page->List()->GetSelectedRows(), QVector<int>{0});
    // With mark 7 and an empty selection, a keyboard open (false) leaves the selection empty, and
    // a mouse open selects row 7 again.
    page->List()->SetSelectionMark(7);
    page->List()->clearSelection();
    closeMenu();
    page->OpenContextMenu(false, QPoint(10, 10));
    EXPECT_TRUE(page->List()->GetSelectedRows().isEmpty());
    closeMenu();
    page->OpenContextMenu(true, QPoint(10, 10));
    EXPECT_EQ(page->List()->GetSelectedRows(), QVector<int>{7});
}

TEST_F(VariablePagesTest, ASecondCommandWhileTheSequenceRunsDoesNothing)
{
    const GearPageContext c = Gear(0, 7);
    CSlaveVerDT8Sence* page = Open(page105, c, PURPOSE_SLAVE_DT8_SCENE);
    // Row 21 is Fade Rate; the read started below holds this row for its reply.
    page->List()->SetSelectionMark(21);
    page->OnRead();
    ASSERT_TRUE(page->SequenceRunning());
    // Read, Setting, RemoveColourScene and the double-click of another row send nothing.
    int dialogs = 0;
    // The hook counts calls and accepts, so a zero count shows that no command reached its dialog
    // while the read ran.
    CSlaveVerDT8Sence::variableDialog = [&dialogs](GearVariableRow&, int, QWidget*) {
        ++dialogs;
        return int(QDialog::Accepted);
    };
    page->List()->SetSelectionMark(2);
    page->OnRead();
    page->OnSetting();
    page->OnRemoveColourScene();
    page->OnListDblClk();
    EXPECT_EQ(dialogs, 0);
    // Only the first read's request was sent.
    ASSERT_EQ(TakeSent().size(), 1u);
    // The reply lands in its own row.
    ASSERT_TRUE(Reply(PURPOSE_SLAVE_DT8_SCENE, CMD_READ_GEAR_REGISTERS, {'Y', 2, 0, 9}, 12));
    EXPECT_EQ(page->List()->GetItemText(21, COL_VALUE), QStringLiteral("9"));
    EXPECT_EQ(page->List()->GetItemText(2, COL_VALUE), QStringLiteral("MASK"));
    EXPECT_EQ(Column(c, "FadeRate"), 9);
    // Nothing was stored for the row the later commands pointed at.
    EXPECT_EQ(Column(c, "Scene2"), std::nullopt);
    EXPECT_FALSE(page->SequenceRunning());
}

TEST_F(VariablePagesTest, TimeOutsLostRequestsAndShortRepliesEndTheSequenceAndStrangersAreHandedBack)
{
    const GearPageContext c = Gear(0, 5);
    CSlaveVerDT8Sence* page = Open(page105, c, PURPOSE_SLAVE_DT8_SCENE);
    // Row 20 is Fade Time, the column the replies below are checked against.
    page->List()->SetSelectionMark(20);

    // A time-out: the next command works at once.
    page->OnRead();
    // Expire fires the time-out of each pending request and returns how many there were; here the
    // one read.
    EXPECT_EQ(link.Expire(), 1);
    EXPECT_FALSE(page->SequenceRunning());
    // Clears the timed-out request so the count below holds only the new one.
    TakeSent();
    page->OnRead();
    EXPECT_EQ(TakeSent().size(), 1u);

    // Another controller's reply goes back to the link: nothing stored or appended, and the
    // read waits on; its own controller's reply then ends it.
    log.clear();
    // The last argument 1 makes this a reply from controller 1, not the page's controller 0.
    ASSERT_TRUE(Reply(PURPOSE_SLAVE_DT8_SCENE, CMD_READ_GEAR_REGISTERS, {'Y', 2, 0, 4}, 12, 1));
    EXPECT_TRUE(page->SequenceRunning());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Column(c, "FadeTime"), std::nullopt);
    // The link keeps the reply the page refused in HandedBack.
    EXPECT_EQ(link.HandedBack().size(), 1u);
    ASSERT_TRUE(Reply(PURPOSE_SLAVE_DT8_SCENE, CMD_READ_GEAR_REGISTERS, {'Y', 2, 0, 4}, 12));
    EXPECT_FALSE(page->SequenceRunning());
    EXPECT_EQ(Column(c, "FadeTime"), 4);

    // A reply too short for its value is a refusal.
    page->OnRead();
    // One byte shorter than the reply above, so it carries no value.
    ASSERT_TRUE(Reply(PURPOSE_SLAVE_DT8_SCENE, CMD_READ_GEAR_REGISTERS, {'Y', 2, 0}, 12));
    EXPECT_FALSE(page->SequenceRunning());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().line, QStringLiteral("Failure."));
    // The failure line's `back` field equals 12, the kind given to the refused reply.
    EXPECT_EQ(log.back().back, 12);
    EXPECT_EQ(Column(c, "FadeTime"), 4);  // as its own reply stored it

    // An RGBWAF read cut short before the white channel.
    g_deviceModel.buses[0].masters[0].slaves[5].dt8Features = 0x80;
    page->List()->SetSelectionMark(1);
    page->OnRead();
    ASSERT_TRUE(Reply(PURPOSE_SLAVE_DT8_SCENE, CMD_READ_GEAR_REGISTERS, {'Y', 2, 0, 10}, 12));
    page->OnColourTimer();
    ASSERT_TRUE(Reply(PURPOSE_SLAVE_DT8_SCENE, CMD_READ_GEAR_REGISTERS, {'Y', 2, 0, 0x80}, 114));
    page->OnColourTimer();
    ASSERT_TRUE(Reply(PURPOSE_SLAVE_DT8_SCENE, CMD_READ_GEAR_REGISTERS,
                      {'Y', 12, 0, 0x41, 0, 0x80, 0, 1, 0, 2, 0, 3, 0}, 116));
    EXPECT_EQ(log.back().line, QStringLiteral("Failure."));
    EXPECT_EQ(Column(c, "Scene1Type"), 128) << "the type read before stays";
    EXPECT_EQ(Column(c, "Scene1Colour"), std::nullopt);
    EXPECT_FALSE(page->SequenceRunning());

    // A request the link dropped: neither reply nor time-out; ten time-outs end it.
    g_comTimeout = 5;
    page->List()->SetSelectionMark(20);
    page->OnRead();
    ASSERT_TRUE(page->SequenceRunning());
    // Turns the event loop in 10 ms slices for at most 20 s, so a page that never ends its
    // sequence fails the check below instead of hanging the run.
    const auto start = std::chrono::steady_clock::now();
    while (page->SequenceRunning() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(page->SequenceRunning());
}

TEST_F(VariablePagesTest, GeneralSettingMakesTheRowOnlyWhenItSends)
{
    // Max Level of a group resource: the level write through timer 11, then the row with
    // its six key columns and the stored level.
    const GearPageContext group = Gear(0, 255, 5, 2);
    // Group resource 5 on controller 0 (type 0xA1); row 18 is Max Level.
    CSlaveVerDT8Sence* page = Open(page105, group, PURPOSE_SLAVE_DT8_SCENE);
    page->List()->SetSelectionMark(18);
    // The hook stands in for the dialog: it sets the level to 240 and reports OK.
    CSlaveVerDT8Sence::variableDialog = [](GearVariableRow& r, int, QWidget*) {
        r.level = 240;
        return int(QDialog::Accepted);
    };
    page->OnSetting();
    // Setting starts the sequence but does not send yet; the level write waits for the timer,
    // which the test fires by hand.
    EXPECT_TRUE(page->SequenceRunning());
    EXPECT_TRUE(page->LevelWriteTimer().isActive());
    page->OnLevelWriteTimer();
    auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, CMD_DALI_COMMAND);
    // The level 240 is the last byte of the request.
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{66, 46, 0, 240}));
    EXPECT_EQ(sent[0].log, "B0M0R5>Setting resource variables value Max Level =240... ");
    // The row exists as soon as the request is sent, before any reply.
    EXPECT_TRUE(RowExists(group));
    ASSERT_TRUE(Reply(PURPOSE_SLAVE_DT8_SCENE, CMD_DALI_COMMAND, {'Y'}, 112));
    // MaxLevel is stored only after the 'Y' reply.
    EXPECT_EQ(Column(group, "MaxLevel"), 240);
    EXPECT_EQ(log.back().line, QStringLiteral(" ...OK."));

    // The same on a controller of type 0xB3: nothing sent, no row made.
    const GearPageContext other = Gear(1, 255, 5, 2);
    // Controller 1 has type 0xB3, and the hook from above still sets 240.
    page = Open(page105, other, PURPOSE_SLAVE_DT8_SCENE);
    page->List()->SetSelectionMark(18);
    page->OnSetting();
    page->OnLevelWriteTimer();
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_FALSE(RowExists(other));
    EXPECT_FALSE(page->SequenceRunning());
    // The dialog's 240 still reaches the list cell, though nothing was sent or stored.
    EXPECT_EQ(page->List()->GetItemText(18, COL_VALUE), QStringLiteral("240"));

    // A colour scene: the colour write first (the row made right after it), then the level.
    const GearPageContext gear = Gear(0, 7);
    page = Open(page105, gear, PURPOSE_SLAVE_DT8_SCENE);
    page->List()->SetSelectionMark(3);
    // The hook sets a colour scene: level 200, type 0x20 (32) and 333 mirek.
    CSlaveVerDT8Sence::variableDialog = [](GearVariableRow& r, int, QWidget*) {
        r.level = 200;
        r.colourType = 0x20;
        r.mirek = 333;
        return int(QDialog::Accepted);
    };
    page->OnSetting();
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    // The last two bytes carry 333 high byte first (1·256 + 77 = 333), with the type 0x20 just
    // before them; the level 200 is not in this request.
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{7, 114, 0, 2, 4, 0x00, 0x20, 1, 77}));
    EXPECT_EQ(sent[0].log, "B0M0A7R0>Setting resource variables colour Scene 3 =TC,333... ");
    EXPECT_TRUE(RowExists(gear));
    // 1000000 / 333 ≈ 3003 K.
    EXPECT_EQ(page->List()->GetItemText(3, COL_COLOUR), QStringLiteral("TC,333(3003K)"));
    // After the colour write's reply, type and colour are stored but Scene3 is not; the level
    // write is then armed on the timer.
    ASSERT_TRUE(Reply(PURPOSE_SLAVE_DT8_SCENE, CMD_WRITE_GEAR_REGISTERS, {'Y'}, 112));
    EXPECT_EQ(Column(gear, "Scene3Type"), 32);
    EXPECT_EQ(Column(gear, "Scene3Colour"), 333);
    EXPECT_EQ(Column(gear, "Scene3"), std::nullopt);
    EXPECT_TRUE(page->LevelWriteTimer().isActive());
    page->OnLevelWriteTimer();
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    // The second request carries the level 200 last.
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{7, 18, 0, 200}));
    ASSERT_TRUE(Reply(PURPOSE_SLAVE_DT8_SCENE, CMD_DALI_COMMAND, {'Y'}, 112));
    EXPECT_EQ(Column(gear, "Scene3"), 200);
    EXPECT_FALSE(page->SequenceRunning());

    // A dialog that did not end with OK: nothing at all.
    CSlaveVerDT8Sence::variableDialog = [](GearVariableRow& r, int, QWidget*) {
        r.level = 1;
        return int(QDialog::Rejected);
    };
    page->OnSetting();
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(page->List()->GetItemText(3, COL_VALUE), QStringLiteral("200"));
    EXPECT_FALSE(page->SequenceRunning());
}

// ---------------------------------------------------------------- page 106

TEST_F(VariablePagesTest, Dt8ListFollowsTheTickedBoxesAndShowsEachRowsValue)
{
    // Per case: gear 5's features value, the expected tick of each box and the expected selector
    // column.
    struct Case {
        int gear;
        std::uint8_t features;
        bool tc, rgbw;
        std::vector<QString> selectors;
    };
    // 0x02 ticks Tc alone (128 to 131, then 300 to 302); 0x20 ticks RGBWAF alone (15, then 300 to
    // 306); 0xE2 ticks both; 0x1C ticks neither and leaves the list empty; gear 255 ticks both
    // whatever the features.
    const Case cases[] = {
        {5, 0x02, true, false, {"128", "129", "130", "131", "300", "301", "302"}},
        {5, 0x20, false, true, {"15", "300", "301", "302", "303", "304", "305", "306"}},
        {5, 0xE2, true, true, {"15", "128", "129", "130", "131", "300", "301", "302", "303", "304", "305", "306"}},
        {5, 0x1C, false, false, {}},
        {255, 0, true, true, {"15", "128", "129", "130", "131", "300", "301", "302", "303", "304", "305", "306"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.features));
        g_deviceModel.buses[0].masters[0].slaves[5].dt8Features = k.features;
        ProperSlaveDt8Ver* page = Open(page106, Gear(0, k.gear, 5, 2), PURPOSE_DT8_PAGE);
        EXPECT_EQ(page->TcBox()->isChecked(), k.tc);
        EXPECT_EQ(page->RgbwBox()->isChecked(), k.rgbw);
        EXPECT_EQ(ColumnTexts(page->List(), dali::COL_DTR), k.selectors);
    }

    // Ticking the boxes refills the list; each row shows its own stored value.
    const GearPageContext c = Gear(0, 5);
    // Values stored before the page opens, so they must show once their rows appear.
    ASSERT_TRUE(dali::SetGearVariable(Key(c), QStringLiteral("AssignedColourChn2"), 5));
    ASSERT_TRUE(dali::SetGearVariable(Key(c), QStringLiteral("Warmest"), 370));
    // With features 0 neither box is ticked and the list starts empty.
    g_deviceModel.buses[0].masters[0].slaves[5].dt8Features = 0;
    ProperSlaveDt8Ver* page = Open(page106, c, PURPOSE_DT8_PAGE);
    EXPECT_EQ(page->List()->GetItemCount(), 0);
    // Ticking RGBWAF adds its eight rows. The stored AssignedColourChn2 5 shows in row 6 with
    // colour Amber, and the other rows show defaults.
    page->RgbwBox()->click();
    ASSERT_EQ(page->List()->GetItemCount(), 8);
    EXPECT_EQ(ColumnTexts(page->List(), COL_VALUE),
              (std::vector<QString>{"0", "1", "0", "219", "1", "2", "5", "4"}));
    EXPECT_EQ(page->List()->GetItemText(6, COL_COLOUR), QStringLiteral("Amber"));
    // Ticking Tc and unticking RGBWAF leaves the seven Tc rows, where the stored Warmest 370 shows
    // in the third.
    page->TcBox()->click();
    page->RgbwBox()->click();
    EXPECT_EQ(ColumnTexts(page->List(), COL_VALUE),
              (std::vector<QString>{"142", "142", "370", "500", "1", "0", "219"}));
    // The last two Tc rows are read-only.
    EXPECT_EQ(ColumnTexts(page->List(), COL_RELATED), (std::vector<QString>{"RW", "RW", "RW", "RW", "RW", "R", "R"}));
}

TEST_F(VariablePagesTest, Dt8DescriptionsAsWritten)
{
    using dali::Dt8Rule;
    struct Case {
        Dt8Rule rule;
        const char* value;
        const char* description;
    };
    // Kelvin is 1000000 / mirek to three decimals (142 gives 7042.254), and 65535 shows MASK.
    // Example 219 = 0b11011011: bit 0 xy, bit 1 Tc, bits 2–4 primaryN 6, bits 5–7 RGBWAF 6. 193 =
    // 0b11000001 sets bits 0, 6 and 7. In 79 = 0b01001111 channels 0–3 are set and the top bits 01
    // mean Colour control; 192 (top bits 11) is reserved. 34 = 0b00100010 sets bits 1 and 5.
    // Assigned colour -1 and 7 give Not colour, 6 gives Freecolour.
    const Case cases[] = {
        {Dt8Rule::Kelvin, "142", "7042.254K"},
        {Dt8Rule::Kelvin, "500", "2000.000K"},
        {Dt8Rule::Kelvin, "0", "1000000.000K"},
        {Dt8Rule::Kelvin, "65535", "MASK"},
        {Dt8Rule::Kelvin, "", ""},
        {Dt8Rule::ColourTypeFeatures, "219", "xy:1,Tc:1,primaryN:6,RGBWAF:6"},
        {Dt8Rule::GearFeatures, "1", "Auto active:1,calib suppor:0,calib recovery suppor:0"},
        {Dt8Rule::GearFeatures, "193", "Auto active:1,calib suppor:1,calib recovery suppor:1"},
        {Dt8Rule::RgbwafControl, "0", "chn0:0,chn1:0,chn2:0,chn3:0,chn4:0,chn 5:0control:Chnannel control"},
        {Dt8Rule::RgbwafControl, "79", "chn0:1,chn1:1,chn2:1,chn3:1,chn4:0,chn 5:0control:Colour control"},
        {Dt8Rule::RgbwafControl, "192", "chn0:0,chn1:0,chn2:0,chn3:0,chn4:0,chn 5:0control:reserved"},
        {Dt8Rule::ColourStatus, "34", "xy out:0,Tc out:1,calib run:0,calib OK:0, xy:0,Tc:1,primaryN:0,RGBWAF:0"},
        {Dt8Rule::AssignedColour, "-1", "Not colour"},
        {Dt8Rule::AssignedColour, "6", "Freecolour"},
        {Dt8Rule::AssignedColour, "7", "Not colour"},
        {Dt8Rule::AssignedColour, "", ""},
        {Dt8Rule::AssignedColour, "3x", "Blue"},
    };
    // Compared as std::string so a failure prints both texts; the streamed value tells the cases
    // apart.
    for (const Case& k : cases)
        EXPECT_EQ(dali::DescribeDt8Value(k.rule, QString::fromLatin1(k.value)).toStdString(), k.description)
            << k.value;
}

TEST_F(VariablePagesTest, Dt8ReadSelectsThenReadsAndMakesTheRow)
{
    const GearPageContext c = Gear(0, 5);
    ProperSlaveDt8Ver* page = Open(page106, c, PURPOSE_DT8_PAGE);
    // Features 0x02 give the Tc list, whose row 2 has selector 130.
    page->List()->SetSelectionMark(2);  // Tc Warmest
    page->OnRead();
    auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, CMD_DALI_COMMAND);
    // The first step uses kind 0x84 and carries row 2's selector, 130, in its last byte.
    EXPECT_EQ(sent[0].requestKind, 0x84);
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{5, 0x84, 0, 130}));
    // The first step logs nothing; the log line comes with the second.
    EXPECT_EQ(sent[0].log, "");
    // The row is made as soon as the first request is sent.
    EXPECT_TRUE(RowExists(c)) << "made right after the first request";
    // Row 2's value and colour cells are cleared while its read runs.
    EXPECT_EQ(page->List()->GetItemText(2, COL_VALUE), QString());
    EXPECT_EQ(page->List()->GetItemText(2, COL_COLOUR), QString());
    // A 'Y' to the first step logs nothing; the second step waits on ReadTimer, which OnTimer
    // stands in for.
    ASSERT_TRUE(Reply(PURPOSE_DT8_PAGE, CMD_DALI_COMMAND, {'Y'}, 0x84));
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(page->ReadTimer().isActive());
    page->OnTimer();
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{5, 0x86, 0, 1}));
    EXPECT_EQ(sent[0].requestKind, 0x86);
    EXPECT_EQ(sent[0].log, "B0M0A5R0>Read colour variables Tc Warmest... ");
    // 0x01·256 + 0x72 = 370 mirek, shown as 1000000 / 370 = 2702.703 K.
    ASSERT_TRUE(Reply(PURPOSE_DT8_PAGE, CMD_READ_GEAR_REGISTERS, {'Y', 2, 0x01, 0x72}, 0x86));
    EXPECT_EQ(page->List()->GetItemText(2, COL_VALUE), QStringLiteral("370"));
    EXPECT_EQ(page->List()->GetItemText(2, COL_COLOUR), QStringLiteral("2702.703K"));
    EXPECT_EQ(Column(c, "Warmest"), 370);
    // The value goes in front of " ...OK." on the last line.
    EXPECT_EQ(LastLog(), QStringLiteral("370 ...OK."));

    // A refused first step: "Failure." on the last line, nothing stored; a controller-level
    // resource reads nothing.
    page->OnRead();
    // An 'N' to the first step ends the read before the second step is sent.
    ASSERT_TRUE(Reply(PURPOSE_DT8_PAGE, CMD_DALI_COMMAND, {'N'}, 0x84));
    EXPECT_EQ(LastLog(), QStringLiteral("Failure."));
    EXPECT_FALSE(page->SequenceRunning());
    EXPECT_EQ(Column(c, "Warmest"), 370);
    // The controller's resource on group 2.
    page = Open(page106, Gear(0, 255, 5, 2), PURPOSE_DT8_PAGE);
    TakeSent();
    page->List()->SetSelectionMark(1);
    page->OnRead();
    // Drops any message boxes shown so far, so only the double-click's box is counted below.
    platform::TakeShownMessageBoxes();
    page->OnListDblClk();
    EXPECT_TRUE(TakeSent().empty());
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("The resource does not support to read!"));
    std::unique_ptr<QMenu> menu(page->MakeContextMenu());
    // On the controller-level resource, the actions named by these two ids are disabled.
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("variableCommand33179"))->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("variableCommand33181"))->isEnabled());
}

TEST_F(VariablePagesTest, Dt8SettingWritesNineBytesOnlyAfterOk)
{
    struct Case {
        const char* name;
        int gear, master;
        int row;                 // in the list of both colour types
        const char* stored;      // column 2 before
        int dialogValue;         // what the dialog leaves
        std::vector<std::uint8_t> data;  // empty: nothing sent
        const char* shown;
        long long kept;
    };
    // Row 5 is Gear Features: dialog value 1 keeps 65, and 0 writes 64, so only the low bit
    // changes. A channel colour of -1 is written as 0xFF 0xFF. On the 0xB3 controller the case
    // ends before its kept value is read.
    const Case cases[] = {
        {"Tc Coolest", 5, 0, 1, "142", 153, {5, 0x84, 0, 2, 4, 0, 128, 0, 153}, "153", 153},
        {"Gear Features 65 enabled", 5, 0, 5, "65", 1, {5, 0x84, 0, 2, 4, 1, 44, 0, 65}, "65", 65},
        {"Gear Features 65 disabled", 5, 0, 5, "65", 0, {5, 0x84, 0, 2, 4, 1, 44, 0, 64}, "64", 64},
        {"a channel colour of -1", 5, 0, 10, "9", -1, {5, 0x84, 0, 2, 4, 1, 49, 0xFF, 0xFF}, "-1", -1},
        {"the controller's resource on 0xA1", 255, 0, 1, "142", 200, {66, 0x84, 0, 2, 4, 0, 128, 0, 200}, "200", 200},
        {"the controller's resource on 0xB3", 255, 1, 1, "142", 200, {}, "200", -2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Both boxes are ticked, so the rows of each case are counted in the combined list.
        g_deviceModel.buses[0].masters[0].slaves[5].dt8Features = 0xE2;
        const GearPageContext c = Gear(k.master, k.gear, 5, 2);
        // Empties the table so RowExists sees only a row made by this case's setting.
        ASSERT_TRUE(g_connection.Execute(QStringLiteral("DELETE FROM ResVer_DALI_BALLAST")));
        ProperSlaveDt8Ver* page = Open(page106, c, PURPOSE_DT8_PAGE);
        // The cell text is what the page hands to the dialog, so it is set by hand rather than
        // stored.
        page->List()->SetItemText(k.row, COL_VALUE, QString::fromLatin1(k.stored));
        page->List()->SetSelectionMark(k.row);
        int handedIn = -100;
        // The hook records g_dialogValue on entry and leaves the case's value, as the dialog
        // would.
        ProperSlaveDt8Ver::valueDialog = [&](ProperSlaveDt8Ver::ValueDialog, QWidget*) {
            handedIn = g_dialogValue;
            g_dialogValue = k.dialogValue;
            return int(QDialog::Accepted);
        };
        TakeSent();
        page->OnSetting();
        // For Gear Features the dialog gets the low bit of 65, which is 1; other rows get the
        // cell's number.
        EXPECT_EQ(handedIn, k.row == 5 ? 1 : QString::fromLatin1(k.stored).toInt());
        EXPECT_EQ(page->List()->GetItemText(k.row, COL_VALUE).toStdString(), k.shown);
        if (k.kept == -1) {
            EXPECT_EQ(page->List()->GetItemText(k.row, COL_COLOUR), QStringLiteral("Not colour"));
        }
        const auto sent = TakeSent();
        // An empty data list stands for the 0xB3 controller: nothing sent and no row made.
        if (k.data.empty()) {
            EXPECT_TRUE(sent.empty());
            EXPECT_FALSE(RowExists(c));
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].command, CMD_WRITE_GEAR_REGISTERS);
        EXPECT_EQ(sent[0].requestKind, 0x83);
        EXPECT_EQ(sent[0].data, k.data);
        EXPECT_TRUE(RowExists(c));
        // The reply comes from the case's own controller, so the page takes it.
        ASSERT_TRUE(Reply(PURPOSE_DT8_PAGE, CMD_WRITE_GEAR_REGISTERS, {'Y'}, 0x83, k.master));
        // The column is named by the page for the row, so the check follows the page's own
        // mapping.
        const QString column = page->GetVariableColumn(k.row);
        EXPECT_EQ(dali::GearVariable(QString::fromStdString(c.ctrId), 5, column), k.kept);
        EXPECT_EQ(LastLog(), QStringLiteral(" ...OK."));
    }
}

TEST_F(VariablePagesTest, Dt8DialogsClosedWithoutOkChangeAndSendNothing)
{
    const GearPageContext c = Gear(0, 5);
    g_deviceModel.buses[0].masters[0].slaves[5].dt8Features = 0xE2;
    ProperSlaveDt8Ver* page = Open(page106, c, PURPOSE_DT8_PAGE);
    struct Case {
        int row;
        const char* dialog;
    };
    // Each row opens a different dialog, told apart by its object name.
    for (const Case& k : {Case{1, "tcKelvinToMirek"}, Case{5, "setDt8AutoActive"}, Case{9, "setRgbwColour"}}) {
        SCOPED_TRACE(k.dialog);
        page->List()->SetSelectionMark(k.row);
        const QString before = page->List()->GetItemText(k.row, COL_VALUE);
        bool seen = false;
        // Queued before OnSetting, this runs inside the modal loop. It types 6500 into the
        // converter and then closes without OK, so the value must not be used.
        QTimer::singleShot(0, [&seen, &k] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            seen = modal->objectName() == QLatin1String(k.dialog);
            if (auto* converter = qobject_cast<TcKelvinToMirek*>(modal))
                converter->KelvinEdit()->setText(QStringLiteral("6500"));
            modal->close();
        });
        page->OnSetting();
        EXPECT_TRUE(seen);
        EXPECT_EQ(page->List()->GetItemText(k.row, COL_VALUE), before);
        EXPECT_TRUE(TakeSent().empty());
        EXPECT_FALSE(RowExists(c));
    }
    // The converter through OK: 6500 K writes 153.
    page->List()->SetSelectionMark(1);
    // Through OK: 1000000 / 6500 ≈ 153.8, and the expected write carries 153.
    QTimer::singleShot(0, [] {
        auto* converter = qobject_cast<TcKelvinToMirek*>(QApplication::activeModalWidget());
        ASSERT_NE(converter, nullptr);
        converter->KelvinEdit()->setText(QStringLiteral("6500"));
        converter->OkButton()->click();
    });
    page->OnSetting();
    const auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{5, 0x84, 0, 2, 4, 0, 128, 0, 153}));
    EXPECT_EQ(sent[0].log, "B0M0A5R0>Setting resource colour Tc Coolest =153... ");
}

TEST_F(VariablePagesTest, Dt8OneReadAtATimeAndOnlyItsOwnControllersFullReply)
{
    const GearPageContext c = Gear(0, 5);
    ProperSlaveDt8Ver* page = Open(page106, c, PURPOSE_DT8_PAGE);
    // Runs a read up to its second step: a 'Y' to the first, then the timer by hand, so the value
    // read is still waiting for its reply.
    auto readUpToValue = [&](int row) {
        page->List()->SetSelectionMark(row);
        page->OnRead();
        EXPECT_TRUE(Reply(PURPOSE_DT8_PAGE, CMD_DALI_COMMAND, {'Y'}, 0x84));
        page->OnTimer();
    };
    // A second Read (and a Setting) before the reply does nothing; the reply lands in its row.
    readUpToValue(0);
    TakeSent();
    int dialogs = 0;
    ProperSlaveDt8Ver::valueDialog = [&dialogs](ProperSlaveDt8Ver::ValueDialog, QWidget*) {
        ++dialogs;
        return int(QDialog::Accepted);
    };
    page->List()->SetSelectionMark(2);
    page->OnRead();
    page->OnSetting();
    page->OnListDblClk();
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(dialogs, 0);
    // The value 160 lands in row 0, where the read started, not in row 2.
    ASSERT_TRUE(Reply(PURPOSE_DT8_PAGE, CMD_READ_GEAR_REGISTERS, {'Y', 2, 0, 160}, 0x86));
    EXPECT_EQ(page->List()->GetItemText(0, COL_VALUE), QStringLiteral("160"));
    // Row 2 still shows its default, 500.
    EXPECT_EQ(page->List()->GetItemText(2, COL_VALUE), QStringLiteral("500"));
    EXPECT_EQ(Column(c, "Coolest"), 160);
    EXPECT_EQ(Column(c, "Warmest"), std::nullopt);

    // Another controller's reply goes back to the link: nothing shown, stored or appended, and
    // the read waits on; its time-out ends it and the next Read works.
    readUpToValue(2);
    log.clear();
    // The last argument makes this a reply from controller 1.
    ASSERT_TRUE(Reply(PURPOSE_DT8_PAGE, CMD_READ_GEAR_REGISTERS, {'Y', 2, 0, 99}, 0x86, 1));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(page->List()->GetItemText(2, COL_VALUE), QString());
    EXPECT_EQ(Column(c, "Warmest"), std::nullopt);
    EXPECT_TRUE(page->SequenceRunning());
    EXPECT_EQ(link.HandedBack().size(), 1u);
    // The time-out reaches the waiting read and ends it.
    link.Expire();
    EXPECT_FALSE(page->SequenceRunning());

    // A short reply is a refusal; a time-out ends the read at its first step.
    readUpToValue(2);
    // A reply one byte short is refused and stores nothing.
    ASSERT_TRUE(Reply(PURPOSE_DT8_PAGE, CMD_READ_GEAR_REGISTERS, {'Y', 2, 0}, 0x86));
    EXPECT_EQ(LastLog(), QStringLiteral("Failure."));
    EXPECT_EQ(Column(c, "Warmest"), std::nullopt);
    link.Expire();  // the requests answered by hand above
    page->List()->SetSelectionMark(2);
    page->OnRead();
    // Only the first step's request is pending, so its time-out ends the read.
    EXPECT_EQ(link.Expire(), 1);
    EXPECT_FALSE(page->SequenceRunning());
    TakeSent();
    page->OnRead();
    EXPECT_EQ(TakeSent().size(), 1u);
}

// ---------------------------------------------------------------- in the sheet

class VariablePagesInSheet : public PaneTest {
protected:
    // Registers the resource pages with the pane and collects output in the pane fixture's
    // `output`.
    void SetUp() override
    {
        PaneTest::SetUp();
        RegisterDeviceResourcePages();
        daliShell_.logOutput = [this](int n, int t, int b, const QString& s) { output.push_back({n, t, b, s}); };
    }
    void TearDown() override
    {
        PaneTest::TearDown();
    }
    testshell::FakeDaliShell daliShell_;
};

TEST_F(VariablePagesInSheet, ThePagesTakeThePanesResourceAndNothingReachesThemAfterTheSheet)
{
    // Gear 5 on controller 0 at gear level; the pane's controller gets type 0xA1.
    const DeviceTarget gear{0, 0, 5, DEVICE_LEVEL_SLAVE};
    AddDevice({0, 0, 255, DEVICE_LEVEL_MASTER}, 0xA1);
    AddDevice(gear, 0x08);
    g_deviceModel.buses[0].masters[0].slaves[5].dt8Features = 0x02;
    // Selects the gear and anchors the pane's first resource row, so the sheet opens on resource
    // 0.
    Select(gear);
    Anchor(0);
    CSlaveVerDT8Sence* general = nullptr;
    ProperSlaveDt8Ver* dt8 = nullptr;
    // The hook runs while the sheet is up, so every check inside it happens before the sheet
    // closes.
    shell.runSheet = [&](CPropertySheet& sheet) {
        sheet.show();
        general = qobject_cast<CSlaveVerDT8Sence*>(sheet.Page(0));
        dt8 = qobject_cast<ProperSlaveDt8Ver*>(sheet.Page(1));
        // Returns 0 when the first two pages are not of the expected types; the check after the
        // run then fails on `general`.
        if (!general || !dt8)
            return 0;
        EXPECT_EQ(sheet.Tabs()->tabText(0), QStringLiteral("General"));
        EXPECT_EQ(general->Context().ctrId, "B0M0A5");
        EXPECT_EQ(general->Context().level, DEVICE_LEVEL_SLAVE);
        general->List()->SetSelectionMark(21);
        general->OnRead();
        const auto sent = link.Sent();
        EXPECT_EQ(sent.back().log, "B0M0A5R0>Read resource variables Fade Rate... ");
        // Deliver takes the controller (0) before the kind (12), unlike the Reply helper's order.
        EXPECT_TRUE(link.Deliver(PURPOSE_SLAVE_DT8_SCENE, CMD_READ_GEAR_REGISTERS, {'Y', 2, 0, 3}, 0, 12));
        EXPECT_EQ(general->List()->GetItemText(21, COL_VALUE), QStringLiteral("3"));
        // The DT8 page is reached once its tab was shown.
        sheet.Tabs()->setCurrentIndex(1);
        EXPECT_EQ(dt8->List()->GetItemCount(), 7);
        dt8->List()->SetSelectionMark(0);
        dt8->OnRead();
        // Its time-out reaches it through the pane and ends the read.
        EXPECT_TRUE(dt8->SequenceRunning());
        link.Expire();
        EXPECT_FALSE(dt8->SequenceRunning());
        // A read left waiting as the sheet is accepted; its reply is the one tried after the
        // sheet.
        dt8->OnRead();
        sheet.accept();
        return 1;
    };
    // Opens the sheet through the pane; the hook above runs it.
    pane->OnSettingResource();
    ASSERT_NE(general, nullptr);
    // Fade Rate 3 was stored while the sheet was up and stays after it closes.
    EXPECT_EQ(dali::GearVariable(QStringLiteral("B0M0A5"), 0, QStringLiteral("FadeRate")), 3);
    // The DT8 page's answer after the sheet closed reaches nothing.
    EXPECT_FALSE(link.Deliver(PURPOSE_DT8_PAGE, CMD_DALI_COMMAND, {'Y'}, 0, 0x84));
    EXPECT_TRUE(pane->openPages.AllNull());
}

} // namespace

namespace {

TEST_F(VariablePagesInSheet, ChineseCaptionsOfTheGeneralPageAndTheGroupPage)
{
    AddDevice({0, 0, 255, DEVICE_LEVEL_MASTER}, 0xA1);
    Select({0, 0, 255, DEVICE_LEVEL_MASTER});
    // Finds the pane row of resource B0M0R3 on the controller.
    int row = -1;
    for (int r = 0; r < pane->resourceList->GetItemCount(); ++r)
        if (pane->resourceList->GetItemText(r, 0) == QLatin1String("B0M0R3"))
            row = r;
    ASSERT_GE(row, 0);
    Anchor(row);
    // The Chinese captions are switched on before the sheet opens; they are switched off again
    // right after it closes, before the checks.
    g_chineseUi = 1;
    platform::SetChineseTranslator(true);
    QStringList tabs;
    QString header, hint, name;
    shell.runSheet = [&](CPropertySheet& sheet) {
        sheet.show();
        for (int i = 0; i < sheet.Tabs()->count(); ++i)
            tabs << sheet.Tabs()->tabText(i);
        if (auto* general = qobject_cast<CSlaveVerDT8Sence*>(sheet.Page(0))) {
            header = general->List()->GetColumnHeading(dali::COL_VARIABLE);
            hint = general->Hint()->text();
            name = general->List()->GetItemText(3, dali::COL_VARIABLE);
        }
        sheet.accept();
        return 1;
    };
    pane->OnSettingResource();
    platform::SetChineseTranslator(false);
    g_chineseUi = 0;
    // A controller resource's sheet has three tabs: general, DT8 and group.
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("常规"), QStringLiteral("DT8"), QStringLiteral("组")}));
    EXPECT_EQ(header, QStringLiteral("变量"));
    EXPECT_EQ(hint, QStringLiteral("右键菜单操作,或双击读取"));
    // Row 3 is scene 3.
    EXPECT_EQ(name, QStringLiteral("场景3"));
}

} // namespace
