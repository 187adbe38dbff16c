// The output control pane against a scripted link: the worker's pass over the checked rows,
// its waits and single repeat, the reply source, the commands' bytes, the rights, the scene
// names and the stops.
#include "app/DbTestSupport.h"
#include "common/AppSettings.h"
#include "dali/DaliControlWnd.h"
#include "support/FakeDaliShell.h"
#include "dali/SceneControl.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "platform/Dispatcher.h"
#include "support/FakeLink.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <map>
#include <mutex>

namespace {

// How the scripted link treats each destination. Ok replies 'Y', Refuse replies 'N', Silent never
// replies and its wait fails at once, OtherSource replies from the next address, and Hold waits up
// to 20 s so a Stop can interrupt it.
enum class Mode { Ok, Refuse, Silent, OtherSource, Hold };

// One output-list row: a check state and 19 cells. MakeRow fills only the columns the pane reads:
// 0 id, 1 name, 9 to 12 bus, master, slave and resource id, 15 the I/O kind, and 17 the resource
// name.
struct Row {
    bool checked = true;
    std::vector<QString> cells = std::vector<QString>(19);
};

Row MakeRow(const QString& id, const QString& name, int bus, int master, int slave, int rid, const QString& io,
            const QString& resource = QStringLiteral("LAMP"), bool checked = true)
{
    Row r;
    r.checked = checked;
    r.cells[0] = id;
    r.cells[1] = name;
    r.cells[9] = QString::number(bus);
    r.cells[10] = QString::number(master);
    r.cells[11] = QString::number(slave);
    r.cells[12] = QString::number(rid);
    r.cells[15] = io;
    r.cells[17] = resource;
    return r;
}

} // namespace

// The fake shell answers the pane's list queries from rows, records updates, logs and refusals,
// and reports admin and the selected node. Timing hooks replace the worker's pause and reply wait.
// The fake link records each send and posts the reply chosen by the destination's mode.
class OutputControlPaneTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        dbtest::DbTest::SetUp();
        g_chineseUi = 0;
        // Each request is checked to carry this 5000 ms timeout, except the bus-wide one.
        g_comTimeout = 5000;
        savedTiming_ = ControlTiming();
        testshell::FakeDaliShell& h = daliShell_;
        h.outputListExists = [this] { return listExists; };
        h.outputRowCount = [this] { return static_cast<int>(rows.size()); };
        h.outputRowChecked = [this](int row) { return row < static_cast<int>(rows.size()) && rows[row].checked; };
        h.outputCellText = [this](int row, int col) {
            return row < static_cast<int>(rows.size()) ? rows[row].cells[col] : QString();
        };
        h.outputCheckedCount = [this] {
            int n = 0;
            for (const Row& r : rows)
                n += r.checked ? 1 : 0;
            return n;
        };
        h.updateResourceValue = [this](int bus, int master, int slave, int resource, int value) {
            Record(QStringLiteral("update %1.%2.%3.%4=%5").arg(bus).arg(master).arg(slave).arg(resource).arg(value));
        };
        h.selectedNodeId = [this] { return nodeId; };
        h.editSceneNames = [this] { ++sceneNameDialogs; };
        // A non-admin check leaves "refused" in the events, which the rights test counts.
        h.checkAdministrator = [this] {
            if (!admin)
                Record(QStringLiteral("refused"));
            return admin;
        };
        h.isAdministrator = [this] { return admin; };
        // Logged as "log<newLine> <back> <text>". For example, "log0 1 OK." is a line with newLine
        // 0 and back 1.
        h.logOutput = [this](int newLine, int, int back, const QString& line) {
            Record(QStringLiteral("log%1 %2 %3").arg(newLine).arg(back).arg(line));
        };
        // The worker's pauses are removed, so a run takes only as long as its replies.
        ControlTiming().pause = [](int) {};
        // This runs on the worker thread, and the mode comes from the last destination sent to.
        // Silent returns false at once. OtherSource first waits (at most 20 s) until every posted
        // wrong-source reply has been delivered, then tests the token without waiting, so the
        // result shows whether that reply alone set the event.
        ControlTiming().waitReply = [this](const platform::RunToken& token, int ms) {
            const Mode mode = ModeOf(lastDestination.load());
            if (mode == Mode::Silent)
                return false;
            if (mode == Mode::OtherSource) {
                // Only once the wrong controller's reply has been handled: was the event set?
                QElapsedTimer guard;
                guard.start();
                while (otherDelivered.load() < otherSent.load() && guard.elapsed() < 20000)
                    std::this_thread::yield();
                return token.Wait(0);
            }
            return token.Wait(mode == Mode::Hold ? 20000 : ms);
        };
        // Records "send <command> <destination as 4 hex digits> [bytes] <log text>". Replies are
        // posted through platform::Post, so Deliver runs later on the user-interface thread and
        // not inside the send.
        link.onSend = [this](const SendRequest& request) {
            const std::uint32_t dest = request.command->destination;
            lastDestination = dest;
            const std::vector<std::uint8_t> data(request.command->data, request.command->data + request.command->length);
            Record(QStringLiteral("send %1 %2 [%3] %4")
                       .arg(request.command->command)
                       .arg(dest, 4, 16, QLatin1Char('0'))
                       .arg(Hex(data))
                       .arg(QString::fromStdString(request.logText)));
            const int command = request.command->command;
            const Mode mode = ModeOf(dest);
            if (mode == Mode::Ok || mode == Mode::Refuse) {
                const std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(mode == Mode::Ok ? 'Y' : 'N')};
                platform::Post([this, command, reply, dest] { link.Deliver(PURPOSE_OUTPUT_CONTROL_PANE, command, reply, dest); });
            } else if (mode == Mode::OtherSource) {
                ++otherSent;
                platform::Post([this, command, dest] {
                    // The reply names dest + 1 as its source, a controller other than the one
                    // asked.
                    link.Deliver(PURPOSE_OUTPUT_CONTROL_PANE, command, {'Y'}, dest + 1);
                    ++otherDelivered;
                });
            }
        };
        // The pane is built only after every hook is in place, since its worker may use them as
        // soon as a command starts.
        pane = std::make_unique<CDaliOutCtrl>();
        pane->resize(400, 500);
        pane->show();
    }
    void TearDown() override
    {
        // The pane goes first, so its worker ends while the hooks that capture this fixture are
        // still installed.
        pane.reset();
        ControlTiming() = savedTiming_;
        g_comTimeout = 500;
        dbtest::DbTest::TearDown();
    }

    // Joins the bytes as decimal numbers separated by commas; for example, {0,2,255} becomes
    // "0,2,255".
    static QString Hex(const std::vector<std::uint8_t>& data)
    {
        QStringList parts;
        for (std::uint8_t b : data)
            parts << QString::number(b);
        return parts.join(QLatin1Char(','));
    }
    // Destinations with no entry behave as Ok. The mutex is needed because the worker and the
    // user-interface thread both call this.
    Mode ModeOf(std::uint32_t dest)
    {
        std::lock_guard lock(mutex_);
        auto it = modes.find(dest);
        return it == modes.end() ? Mode::Ok : it->second;
    }
    // The key is MakeDeviceAddress(bus, master). Bus 0, master 32 shows as 0020 in the send lines.
    void SetMode(int bus, int master, Mode mode)
    {
        std::lock_guard lock(mutex_);
        modes[MakeDeviceAddress(bus, master)] = mode;
    }
    // The events list is written from the worker, the link and the user-interface thread, so every
    // access holds the mutex.
    void Record(const QString& what)
    {
        std::lock_guard lock(mutex_);
        events.push_back(what);
    }
    QStringList Events()
    {
        std::lock_guard lock(mutex_);
        return events;
    }
    QStringList Sends()
    {
        QStringList out;
        for (const QString& e : Events())
            if (e.startsWith(QLatin1String("send")))
                out << e;
        return out;
    }
    // Serves the user-interface thread until the worker ended (bounded as a failure guard).
    void WaitIdle()
    {
        QElapsedTimer guard;
        guard.start();
        while (pane->IsRunning() && guard.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_FALSE(pane->IsRunning());
        // One more pass handles what was posted as the worker ended.
        QCoreApplication::processEvents();
    }
    // Sends() counts the recorded events, which link.ClearSent() does not clear, so n is a running
    // total.
    void WaitForSends(int n)
    {
        QElapsedTimer guard;
        guard.start();
        while (Sends().size() < n && guard.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_GE(Sends().size(), n);
    }
    QPushButton* Button(const char* name) { return pane->findChild<QPushButton*>(QString::fromLatin1(name)); }

    testlink::FakeLink link;
    std::vector<Row> rows;
    bool listExists = true;
    bool admin = true;
    int nodeId = -1;
    int sceneNameDialogs = 0;
    std::map<std::uint32_t, Mode> modes;
    // Written when a request is sent and read by waitReply on the worker, hence atomic.
    std::atomic<std::uint32_t> lastDestination{0};
    // otherSent is counted when a wrong-source reply is posted, and otherDelivered after it was
    // handed to the link. waitReply compares the two.
    std::atomic<int> otherSent{0}, otherDelivered{0};
    QStringList events;
    std::mutex mutex_;
    std::unique_ptr<CDaliOutCtrl> pane;

private:
    OutputControlTiming savedTiming_;

protected:
    testshell::FakeDaliShell daliShell_;
};

// With no checked row, each command button gives its own box text, nothing is sent, and the bar
// stays hidden. With no list at all, a scene behaves the same and gives one box.
TEST_F(OutputControlPaneTest, NoCheckedRowsShowTheTwoTexts)
{
    rows = {MakeRow("1", "A", 0, 0, 0, 2, "AO", "LAMP", false)};
    Button("level50")->click();
    Button("daliOff")->click();
    EXPECT_EQ(dbtest::TakeBoxTexts(),
              (std::vector<QString>{"Please check the resources to control the resources in the output window.",
                                    "Please select the resources to control the resources in the output window."}));
    EXPECT_TRUE(Sends().isEmpty());
    EXPECT_FALSE(pane->progress->isVisible());
    listExists = false;
    pane->OnScene(3);
    EXPECT_EQ(dbtest::TakeBoxTexts().size(), 1u) << "no list behaves as no checked row";
}

// The DI row is passed over, so only rows 0 and 2 are sent. The bytes start with the slave and the
// resource id, and carry the level 229 in bytes 3 and 4. Each 'Y' is followed by an update of the
// list's value and an OK log line, and the level combo ends at 229.
TEST_F(OutputControlPaneTest, CheckedRowsWithAnInputAmongThem)
{
    rows = {MakeRow("1", "A", 0, 0, 0, 2, "AO"), MakeRow("2", "Key", 0, 0, 1, 3, "DI"),
            MakeRow("3", "C", 0, 0, 2, 2, "DO")};
    QVector<int> ranges;
    QObject::connect(pane->progress, &QProgressBar::valueChanged, pane.get(), [&](int v) { ranges << v; });
    Button("level50")->click();
    EXPECT_EQ(pane->progress->maximum(), 3);
    EXPECT_TRUE(pane->stopButton->isVisible());
    WaitIdle();
    EXPECT_EQ(Events(), (QStringList{"send 22 0000 [0,2,255,0,229,0] 1 A> Setting output 229 ... ",
                                     "update 0.0.0.2=229", "log0 1 OK.",
                                     "send 22 0000 [2,2,255,0,229,0] 3 C> Setting output 229 ... ",
                                     "update 0.0.2.2=229", "log0 1 OK."}));
    EXPECT_EQ(ranges.last(), 3) << "the bar ends at the last handled row's index + 1";
    EXPECT_FALSE(pane->progress->isVisible());
    EXPECT_FALSE(pane->stopButton->isVisible());
    EXPECT_EQ(pane->levelCombo->currentIndex(), 229);
    for (const testlink::SentRequest& s : link.Sent()) {
        EXPECT_EQ(s.requestKind, OUTPUT_CONTROL_KIND);
        EXPECT_EQ(s.purpose, PURPOSE_OUTPUT_CONTROL_PANE);
        EXPECT_EQ(s.source, ADDRESS_PC);
        EXPECT_EQ(s.timeoutMs, 5000);
    }
}

// Rows 0 and 2 are unchecked, so the range is 1, and only row 1 is sent, with scene 4 in its
// bytes.
TEST_F(OutputControlPaneTest, UncheckedRowsAboveEndTheBarEarly)
{
    rows = {MakeRow("1", "A", 0, 0, 0, 2, "AO"), MakeRow("2", "B", 0, 0, 1, 2, "AO"),
            MakeRow("3", "C", 0, 0, 2, 2, "AO", "LAMP", false)};
    rows[0].checked = false;
    int last = -1;
    QObject::connect(pane->progress, &QProgressBar::valueChanged, pane.get(), [&](int v) { last = v; });
    pane->OnScene(4);
    EXPECT_EQ(pane->progress->maximum(), 1);
    WaitIdle();
    EXPECT_EQ(Sends(), (QStringList{"send 22 0000 [1,2,1,0,4,0] 2 B> Goto sence 4 ... "}));
    EXPECT_EQ(last, 1) << "row index 1 + 1 is past the range of 1: the bar is full";
    for (const QString& e : Events())
        EXPECT_FALSE(e.startsWith(QLatin1String("update"))) << "a scene leaves the list's values alone";
}

// The bus-wide row (master 32, slave 255) goes to 0020 with timeout 0 and logs "Send OK." without
// waiting, even though its mode is Silent. A silent or wrong-source controller is sent twice and
// logs nothing. A refusal is sent once and logs "Falise." with back 12. That makes seven requests.
TEST_F(OutputControlPaneTest, BusWideSilentRefusedAndOtherControllers)
{
    rows = {MakeRow("1", "All", 0, 32, 255, 2, "AO"), MakeRow("2", "Mute", 0, 1, 0, 2, "AO"),
            MakeRow("3", "No", 0, 2, 0, 2, "AO"), MakeRow("4", "Wrong", 0, 3, 0, 2, "AO"),
            MakeRow("5", "Fine", 0, 4, 0, 2, "AO")};
    SetMode(0, 32, Mode::Silent);
    SetMode(0, 1, Mode::Silent);
    SetMode(0, 2, Mode::Refuse);
    SetMode(0, 3, Mode::OtherSource);
    pane->OnDaliCommand(5);
    WaitIdle();
    QStringList got;
    for (const QString& e : Events())
        if (!e.startsWith(QLatin1String("update")))
            got << e;
    EXPECT_EQ(got, (QStringList{"send 6 0020 [80,0,0,5] 1 All> Max. ...  Send OK.",
                                "send 6 0001 [0,0,0,5] 2 Mute> Max. ... ",
                                "send 6 0001 [0,0,0,5] 2 Mute> Max. ... ",
                                "send 6 0002 [0,0,0,5] 3 No> Max. ... ", "log0 12 Falise.",
                                "send 6 0003 [0,0,0,5] 4 Wrong> Max. ... ",
                                "send 6 0003 [0,0,0,5] 4 Wrong> Max. ... ",
                                "send 6 0004 [0,0,0,5] 5 Fine> Max. ... ", "log0 1 OK."}));
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[0].timeoutMs, 0);
}

TEST_F(OutputControlPaneTest, LevelButtonsSliderSpinAndCombo)
{
    rows = {MakeRow("1", "A", 0, 0, 0, 2, "AO")};
    // Reads the 16-bit value in bytes 3 and 4 of the last request once the worker is idle, or
    // gives -1 if nothing was sent.
    auto lastValue = [&] {
        WaitIdle();
        const auto sent = link.Sent();
        return sent.empty() ? -1 : (sent.back().data[3] << 8 | sent.back().data[4]);
    };
    struct Case {
        const char* button;
        int level;
    };
    for (const Case c : {Case{"level0", 0}, Case{"level25", 203}, Case{"level50", 229}, Case{"level75", 243},
                         Case{"level100", 254}}) {
        Button(c.button)->click();
        EXPECT_EQ(lastValue(), c.level) << c.button;
    }
    // Positions 100, 1 and 0 select levels 254, 85 and 0. Moving only updates the combo; the
    // release sends.
    for (auto [pos, level] : {std::pair{100, 254}, std::pair{1, 85}, std::pair{0, 0}}) {
        pane->OnSliderMoving(pos);
        EXPECT_EQ(pane->levelCombo->currentIndex(), level);
        const size_t before = link.Sent().size();
        WaitIdle();
        EXPECT_EQ(link.Sent().size(), before) << "moving sends nothing";
        pane->OnSliderMoved(pos);
        EXPECT_EQ(lastValue(), level) << pos;
    }
    EXPECT_EQ(pane->levelCombo->itemText(0), QStringLiteral("0 (OFF)"));
    EXPECT_EQ(pane->levelCombo->itemText(1), QStringLiteral("1 (0.100%)"));
    EXPECT_EQ(pane->levelCombo->itemText(254), QStringLiteral("254 (100.000%)"));
    pane->levelCombo->setCurrentIndex(0);
    const size_t before = link.Sent().size();
    // At item 0, a delta of +1 leaves the level at 0 but still sends it, and a delta of -1 then
    // moves it to 1.
    pane->OnSpinDelta(1);
    EXPECT_EQ(lastValue(), 0) << "the spin at item 0 stays and still sends";
    EXPECT_EQ(link.Sent().size(), before + 1);
    pane->OnSpinDelta(-1);
    EXPECT_EQ(lastValue(), 1);
    pane->OnComboSelected(100);
    EXPECT_EQ(lastValue(), 100);
}

TEST_F(OutputControlPaneTest, DaliTargetsAndTheSceneCommands)
{
    // The rows give data[0] values of 67 for DALI_GROUP3, 80 for a LAMP at slave 255, and 5 for
    // gear 5. DALI_GROUP17 gives no value, so its row is skipped.
    rows = {MakeRow("1", "G3", 0, 0, 255, 5, "AO", "DALI_GROUP3"), MakeRow("2", "Ctl", 0, 0, 255, 2, "AO", "LAMP"),
            MakeRow("3", "Gear", 0, 0, 5, 2, "AO"), MakeRow("4", "G17", 0, 0, 255, 6, "AO", "DALI_GROUP17")};
    auto targets = [&] {
        WaitIdle();
        QVector<int> t;
        for (const auto& s : link.Sent())
            t << s.data[0];
        link.ClearSent();
        return t;
    };
    Button("daliOff")->click();
    EXPECT_EQ(targets(), (QVector<int>{67, 80, 5})) << "a group above 15 gives no target and is skipped";

    // Delete scene 15 through the picker, then a cancelled picker.
    auto answerPicker = [](int scene) {
        QTimer::singleShot(0, [scene] {
            auto* picker = qobject_cast<CSceneControl*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            if (scene < 0)
                picker->reject();
            else
                picker->buttons[static_cast<size_t>(scene)]->click();
        });
    };
    answerPicker(15);
    pane->OnMenuCommand(ID_DELETE_SCENE);
    WaitIdle();
    const auto sent = link.Sent();
    // Deleting scene 15 sends one request for each of the three rows that yield a target.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].command, CMD_DALI_COMMAND);
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{67, 42, 0x01, 0x00}));
    EXPECT_EQ(sent[0].log, "1 G3> Delete sence 15 ... ");
    link.ClearSent();
    answerPicker(-1);
    pane->OnMenuCommand(ID_STORE_SCENE);
    WaitIdle();
    // A rejected picker ends the command without a single send.
    EXPECT_TRUE(link.Sent().empty());
    answerPicker(3);
    pane->OnMenuCommand(ID_STORE_SCENE);
    WaitIdle();
    ASSERT_FALSE(link.Sent().empty());
    // Request 2 belongs to the Gear row, with its short address 5 first and scene 3 last.
    EXPECT_EQ(link.Sent()[2].data, (std::vector<std::uint8_t>{5, 4, 0, 3}));
    EXPECT_EQ(link.Sent()[2].log, "3 Gear> Store the actual level as sence 3 ... ");
}

// Hiding and showing the pane re-reads the rights. An admin gets the menu only while enableMenu is
// ticked, and the keyboard's menu key still opens no popup. An operator finds the box disabled and
// unticked, gets no menu, is refused both menu commands, and can still send levels.
TEST_F(OutputControlPaneTest, OperatorsCannotOpenTheMenu)
{
    rows = {MakeRow("1", "A", 0, 0, 0, 2, "AO")};
    admin = true;
    pane->hide();
    pane->show();
    EXPECT_TRUE(pane->enableMenu->isEnabled());
    EXPECT_EQ(pane->BuildContextMenu(), nullptr) << "closed until 1038 is ticked";
    pane->enableMenu->setChecked(true);
    QMenu* menu = pane->BuildContextMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Edit Scene Name...", "The Current  Value Save As Scene...", "Delete Scene..."}));
    delete menu;
    pane->OnMenuCommand(ID_EDIT_SCENE_NAME);
    EXPECT_EQ(sceneNameDialogs, 1);
    // The keyboard's menu key opens nothing.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5));
    QApplication::sendEvent(pane.get(), &key);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    admin = false;
    pane->hide();
    pane->show();
    EXPECT_FALSE(pane->enableMenu->isEnabled());
    EXPECT_FALSE(pane->enableMenu->isChecked());
    EXPECT_EQ(pane->BuildContextMenu(), nullptr);
    pane->OnMenuCommand(ID_STORE_SCENE);
    pane->OnMenuCommand(ID_EDIT_SCENE_NAME);
    EXPECT_EQ(Events(), (QStringList{"refused", "refused"}));
    EXPECT_EQ(sceneNameDialogs, 1);
    Button("level50")->click();
    WaitIdle();
    EXPECT_EQ(link.Sent().size(), 1u) << "levels stay open to operators";
}

TEST_F(OutputControlPaneTest, SceneNamesNullEmptyAndTheRoot)
{
    ASSERT_TRUE(g_connection.Execute(
        QStringLiteral("INSERT INTO ProjectNodeTab (NodeId,NodeName,NodeType,NodeIdDepend,NodeMainId,NodeSence3,NodeSence4) "
                       "VALUES ('7','Room','PV','7','0','Evening','')")));
    nodeId = 7;
    pane->sceneButtons[0]->setText(QStringLiteral("old"));
    // For node 7, NodeSence3 "Evening" becomes button 3's caption, and the empty NodeSence4 makes
    // button 4's caption empty. Columns the insert leaves out give "Sence n", and "old" on button
    // 0 is replaced.
    pane->LoadSceneNames();
    EXPECT_EQ(pane->sceneButtons[0]->text(), QStringLiteral("Sence 0"));
    EXPECT_EQ(pane->sceneButtons[3]->text(), QStringLiteral("Evening"));
    EXPECT_EQ(pane->sceneButtons[4]->text(), QString());
    EXPECT_EQ(pane->sceneButtons[15]->text(), QStringLiteral("Sence 15"));
    // Node 0 and node -1 load nothing, so the captions of node 7 stay.
    nodeId = 0;
    pane->LoadSceneNames();
    EXPECT_EQ(pane->sceneButtons[3]->text(), QStringLiteral("Evening")) << "the root keeps the captions";
    nodeId = -1;
    pane->LoadSceneNames();
    EXPECT_EQ(pane->sceneButtons[3]->text(), QStringLiteral("Evening"));
}

// Hold on master 1 keeps the first row waiting. Stop ends the worker at once and hides the bar,
// and no further request follows. Because Sends() is cumulative across link.ClearSent(), the
// expected counts 2, 3 and 5 include the earlier runs.
TEST_F(OutputControlPaneTest, StopRefillAndAReplacingCommand)
{
    rows = {MakeRow("1", "A", 0, 1, 0, 2, "AO"), MakeRow("2", "B", 0, 0, 1, 2, "AO")};
    SetMode(0, 1, Mode::Hold);
    Button("level50")->click();
    WaitForSends(1);
    Button("stop1195")->click();
    EXPECT_FALSE(pane->IsRunning());
    EXPECT_FALSE(pane->progress->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(Sends().size(), 1) << "nothing after Stop";

    // A refill: the list stops the worker before it deletes its rows.
    link.ClearSent();
    Button("level25")->click();
    WaitForSends(2);
    rows.clear();
    // The list would stop the worker in this way before deleting its rows, and no send follows the
    // stop.
    pane->StopControlThread();
    EXPECT_FALSE(pane->IsRunning());
    EXPECT_EQ(Sends().size(), 2);

    // A new command replaces the running one: the old run sends nothing more.
    rows = {MakeRow("1", "A", 0, 1, 0, 2, "AO"), MakeRow("2", "B", 0, 0, 1, 2, "AO")};
    Button("level75")->click();
    WaitForSends(3);
    SetMode(0, 1, Mode::Ok);
    // The new command replaces the held level75 run, whose row B never gets 243. Sends 3 and 4 are
    // rows A and B at level 0.
    Button("level0")->click();
    WaitIdle();
    const QStringList sends = Sends();
    ASSERT_EQ(sends.size(), 5);
    EXPECT_TRUE(sends[2].contains(QLatin1String("243 ... ")));
    EXPECT_TRUE(sends[3].contains(QLatin1String("Setting output 0 ... ")));
    EXPECT_TRUE(sends[4].contains(QLatin1String("Setting output 0 ... ")));
}
