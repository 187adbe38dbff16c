/*
 * Controls the checked output resources from a dockable pane's form. Scene buttons, the DALI
 * command buttons, the level combo with its arrows, the percent slider and the level buttons each
 * go through Start. Start copies the command, then runs a worker that reads the output list row by
 * row on the user-interface thread. For each checked AO or DO row, the worker sends either an
 * output-control write or a DALI command to that row's controller and waits for the reply. Replies
 * arrive through the registered purpose, and OnDeviceReply matches them against inFlight_, the
 * address of the controller in flight, and releases the worker's wait. A right-click menu, enabled
 * by the check box for administrators, stores or deletes scenes.
 */
#include "dali/DaliControlWnd.h"

#include "common/AppSettings.h"
#include "common/controls/CommandMenu.h"
#include "common/ChineseTwin.h"
#include "common/db/Database.h"
#include "common/frame/CommandIds.h"
#include "common/output/LogPalette.h"
#include "dali/DaliConventions.h"
#include "dali/DaliShell.h"
#include "dali/SceneControl.h"
#include "link/Purposes.h"
#include "link/ReplyEvents.h"
#include "link/core/Commands.h"
#include "link/core/Levels.h"
#include "platform/FontScale.h"
#include "platform/LookColours.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QToolButton>

#include <memory>

// The last command started. Start copies these before the worker runs, so a later command does not
// change a run already under way.
std::uint8_t g_controlAction = 0;
int g_controlValue = 0;
QString g_controlLogText;

namespace {

// Columns of the output list the pane reads.
constexpr int COL_ID = 0, COL_NAME = 1, COL_BID = 9, COL_MID = 10, COL_SID = 11, COL_RID = 12, COL_IO = 15,
              COL_RESOURCE = 17;

// Scene n's button ids in scene order.
constexpr std::array<int, 16> SCENE_IDS = {1049, 1050, 1052, 1053, 1054, 1056, 1057, 1058,
                                           1060, 1065, 1066, 1068, 1051, 1059, 1067, 1055};


// The decimal value of a cell, kept as one byte.
std::uint8_t CellByte(const QString& text)
{
    // A non-number reads as 0, and a larger number keeps its low byte. For example, "300" becomes
    // 44.
    return static_cast<std::uint8_t>(text.trimmed().toInt() & 0xFF);
}

// One row as the worker reads it on the user-interface thread.
struct RowRead {
    // Stays false when there is no output list, which ends the worker's loop.
    bool ok = false;       // the list was there
    int count = 0;
    bool checked = false;
    QString id, name, io, resource;
    std::uint8_t bus = 0, master = 0, slave = 0, rid = 0;
};

RowRead ReadRow(int row)
{
    RowRead r;
    class DaliShell& shell = DaliShell();
    if (!shell.OutputListExists())
        return r;
    r.ok = true;
    r.count = shell.OutputRowCount();
    // A row past the end still reports the count, so the worker can tell the list has ended.
    if (row >= r.count)
        return r;
    r.checked = shell.OutputRowChecked(row);
    auto cell = [&](int col) { return shell.OutputCellText(row, col); };
    r.id = cell(COL_ID);
    r.name = cell(COL_NAME);
    r.io = cell(COL_IO);
    r.resource = cell(COL_RESOURCE);
    r.bus = CellByte(cell(COL_BID));
    r.master = CellByte(cell(COL_MID));
    r.slave = CellByte(cell(COL_SID));
    r.rid = CellByte(cell(COL_RID));
    return r;
}

} // namespace

OutputControlTiming& ControlTiming()
{
    // One timing object, made on first use, is shared by every run of every form.
    static OutputControlTiming timing = dali::DefaultForwardTiming();
    return timing;
}

// ---------------------------------------------------------------- the form

CDaliOutCtrl::CDaliOutCtrl(QWidget* parent)
    : QWidget(parent),
      worker_(this, {"OutputControl", &g_outputControlEvent, true, [] { return 2 * settings::ReplyTimeout(); }})
{
    const platform::DialogUnits u = platform::DialogUnitsOf(font());
    setObjectName(QStringLiteral("daliOutCtrl"));
    setMinimumSize(u.X(216), u.Y(241));
    platform::UseBaseColours(this);

    sceneBox = new QGroupBox(this);
    sceneBox->setObjectName(QStringLiteral("group1235"));
    sceneBox->setGeometry(u.Rect(7, 2, 202, 120));
    controlBox = new QGroupBox(this);
    controlBox->setObjectName(QStringLiteral("group1236"));
    controlBox->setGeometry(u.Rect(7, 125, 202, 76));

    enableMenu = new QCheckBox(this);
    enableMenu->setObjectName(QStringLiteral("check1038"));
    enableMenu->setGeometry(u.Rect(43, 16, 92, 10));

    static constexpr int sceneX[] = {14, 79, 142};
    // Scene 0 sits alone at the top right, and scenes 1..15 fill a three-column grid. For example,
    // scene 4 is in column 0 (x 14) and row 1 (y 49).
    for (int n = 0; n < 16; ++n) {
        auto* b = new QPushButton(SceneCaption(n), this);
        b->setObjectName(QStringLiteral("sceneButton%1").arg(n));
        if (n == 0)
            b->setGeometry(u.Rect(142, 13, 60, 15));
        else
            b->setGeometry(u.Rect(sceneX[(n - 1) % 3], 31 + 18 * ((n - 1) / 3), 60, 15));
        b->setProperty("controlId", SCENE_IDS[static_cast<size_t>(n)]);
        connect(b, &QPushButton::clicked, this, [this, n] { OnScene(n); });
        sceneButtons[static_cast<size_t>(n)] = b;
    }

    struct Cmd { int id; int value; int x, y; const char* name; };
    static constexpr Cmd commands[] = {{1004, dali::DALI_UP, 41, 140, "daliUp"},
                                       {1007, dali::DALI_RECALL_MIN, 10, 160, "daliMin"},
                                       {1001, dali::DALI_OFF, 41, 160, "daliOff"},
                                       {1006, dali::DALI_RECALL_MAX, 72, 160, "daliMax"},
                                       {1005, dali::DALI_DOWN, 41, 180, "daliDown"}};
    for (const Cmd& c : commands) {
        auto* b = new QPushButton(this);
        // OnInitialUpdate finds these buttons by name, so the names here and there must match.
        b->setObjectName(QString::fromLatin1(c.name));
        b->setGeometry(u.Rect(c.x, c.y, 27, 15));
        const int value = c.value;
        connect(b, &QPushButton::clicked, this, [this, value] { OnDaliCommand(value); });
    }

    levelCombo = new QComboBox(this);
    levelCombo->setObjectName(QStringLiteral("combo1003"));
    levelCombo->setGeometry(u.Rect(116, 139, 63, 13));
    spinUp = new QToolButton(this);
    spinUp->setObjectName(QStringLiteral("spinUp"));
    spinUp->setArrowType(Qt::UpArrow);
    spinUp->setGeometry(u.X(180), u.Y(139), u.X(11), u.Y(13) / 2);
    spinDown = new QToolButton(this);
    spinDown->setObjectName(QStringLiteral("spinDown"));
    spinDown->setArrowType(Qt::DownArrow);
    spinDown->setGeometry(u.X(180), u.Y(139) + u.Y(13) / 2, u.X(11), u.Y(13) / 2);
    // The up arrow passes -1, which OnSpinDelta turns into a higher level.
    connect(spinUp, &QToolButton::clicked, this, [this] { OnSpinDelta(-1); });
    connect(spinDown, &QToolButton::clicked, this, [this] { OnSpinDelta(1); });

    slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("slider1061"));
    slider->setGeometry(u.Rect(116, 156, 85, 27));
    // The slider works in percent, and the combo in arc levels.
    slider->setRange(0, 100);
    slider->setPageStep(25);
    slider->setFocusPolicy(Qt::NoFocus);
    connect(slider, &QSlider::sliderMoved, this, [this](int pos) { OnSliderMoving(pos); });
    connect(slider, &QSlider::sliderReleased, this, [this] { OnSliderMoved(slider->value()); });

    struct Lvl { int id; int level; int x; const char* text; };
    static constexpr Lvl levels[] = {{1043, 0, 100, "0%"},
                                     {1047, 203, 121, "25%"},
                                     {1045, 229, 142, "50%"},
                                     {1046, 243, 163, "75%"},
                                     {1044, 254, 184, "100%"}};
    for (const Lvl& l : levels) {
        auto* b = new QPushButton(QString::fromLatin1(l.text), this);
        // Names the buttons level0 to level100 by dropping the "%". OnInitialUpdate looks them up
        // by these names.
        b->setObjectName(QStringLiteral("level%1").arg(QString::fromLatin1(l.text).chopped(1)));
        b->setGeometry(u.Rect(l.x, 185, 21, 15));
        const int level = l.level;
        connect(b, &QPushButton::clicked, this, [this, level] { OnLevel(level); });
    }

    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress1019"));
    progress->setGeometry(u.Rect(7, 206, 202, 12));
    progress->setTextVisible(true);
    progress->setFormat(QStringLiteral("%p%"));
    stopButton = new QPushButton(this);
    stopButton->setObjectName(QStringLiteral("stop1195"));
    stopButton->setGeometry(u.Rect(87, 220, 31, 15));
    connect(stopButton, &QPushButton::clicked, this, [this] { StopControlThread(); });

    // The callbacks may run after the form is gone, so they go through a guarded pointer.
    QPointer<CDaliOutCtrl> self(this);
    registration_ = Link().RegisterPurpose(
        PURPOSE_OUTPUT_CONTROL_PANE,
        [self](ReplyRecord* reply) {
            if (self)
                self->OnDeviceReply(reply);
        },
        [self] {
            if (self)
                self->OnDeviceTimeout();
        });
    // Runs last, after every widget it names exists.
    OnInitialUpdate();
}

CDaliOutCtrl::~CDaliOutCtrl()
{
    // The worker holds nothing of the form; the closing stop gives it up when it does not end.
    worker_.StopClosing(2 * settings::ReplyTimeout());
}

QString CDaliOutCtrl::SceneCaption(int scene)
{
    return QStringLiteral("Sence %1").arg(scene);
}

void CDaliOutCtrl::OnInitialUpdate()
{
    ShowRunning(false);
    sceneBox->setTitle(ui::ChineseTwin("Scene", "开启场景"));
    controlBox->setTitle(ui::ChineseTwin("Control", "输出控制"));
    enableMenu->setText(ui::ChineseTwin("Enable menu setting", "允许右键菜单设置"));
    stopButton->setText(ui::ChineseTwin("Stop", "停止"));
    findChild<QPushButton*>(QStringLiteral("daliUp"))->setText(ui::ChineseTwin("Up", "上调"));
    findChild<QPushButton*>(QStringLiteral("daliOff"))->setText(ui::ChineseTwin("Off", "关闭"));
    findChild<QPushButton*>(QStringLiteral("daliDown"))->setText(ui::ChineseTwin("Down", "下调"));
    findChild<QPushButton*>(QStringLiteral("daliMin"))->setText(ui::ChineseTwin("Min.", "最暗"));
    findChild<QPushButton*>(QStringLiteral("daliMax"))->setText(ui::ChineseTwin("Max.", "最亮"));

    const QString tip = ui::ChineseTwin("Please select the resources id to control\nin the output resources window.",
                               "请在输出资源窗口ID中\n勾选要控制的资源.");
    for (QPushButton* b : sceneButtons)
        b->setToolTip(tip);
    for (const char* name : {"level0", "level25", "level50", "level75", "level100", "daliUp", "daliOff", "daliDown",
                             "daliMin", "daliMax"})
        findChild<QPushButton*>(QString::fromLatin1(name))->setToolTip(tip);
    levelCombo->setToolTip(tip);
    slider->setToolTip(tip);

    // The combo index equals the arc level: item 0 is off, and items 1..254 show each level with
    // its percent.
    levelCombo->setUpdatesEnabled(false);
    levelCombo->clear();
    levelCombo->addItem(QStringLiteral("0 (OFF)"));
    for (int i = 1; i <= 254; ++i)
        levelCombo->addItem(QString::asprintf("%d (%.3f%%)", i, g_arcLevelPercent[static_cast<size_t>(i)]));
    levelCombo->setCurrentIndex(0);
    levelCombo->setUpdatesEnabled(true);
    // activated fires only on the user's choice. So setCurrentIndex from SetLevelUi and the slider
    // starts no command.
    connect(levelCombo, &QComboBox::activated, this, [this](int index) { OnComboSelected(index); });

    enableMenu->setEnabled(DaliShell().IsAdministrator());
    initialised_ = true;
}

void CDaliOutCtrl::showEvent(QShowEvent* event)
{
    // The rights may have changed with a new login since the form was made.
    enableMenu->setEnabled(DaliShell().IsAdministrator());
    // Unchecked as well, so that BuildContextMenu gives no menu to a user who lost the rights.
    if (!enableMenu->isEnabled())
        enableMenu->setChecked(false);
    QWidget::showEvent(event);
}

void CDaliOutCtrl::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), palette().color(QPalette::Base));
}

void CDaliOutCtrl::ShowRunning(bool shown)
{
    stopButton->setVisible(shown);
    progress->setVisible(shown);
}

void CDaliOutCtrl::UpdateTitle(const QString& nodeName)
{
    // The caption is set only when the form sits in the control pane. The scene names are reloaded
    // in either case.
    if (auto* pane = qobject_cast<CDaliControlWnd*>(parentWidget()))
        pane->SetCaption(ui::ChineseTwin("Control -", "控制 -") + nodeName);
    LoadSceneNames();
}

void CDaliOutCtrl::LoadSceneNames()
{
    const int id = DaliShell().SelectedNodeId();
    // -1 means no node is selected, and the captions are left as they are.
    if (id == -1)
        return;
    db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT * FROM ProjectNodeTab WHERE NodeId=?"), {QString::number(id)}))
        return;  // the provider's box was shown
    for (; !rs.IsEOF(); rs.MoveNext())
        for (int n = 0; n < 16; ++n) {
            const std::optional<QString> name = rs.GetText(QStringLiteral("NodeSence%1").arg(n));
            // A field with no value falls back to the default caption. With several records, the
            // last one's names stay.
            sceneButtons[static_cast<size_t>(n)]->setText(name ? *name : SceneCaption(n));
        }
}

// ---------------------------------------------------------------- commands

void CDaliOutCtrl::SetLevelUi(int level)
{
    // The combo index is the arc level, and the slider gets its percent.
    levelCombo->setCurrentIndex(level);
    slider->setValue(ArcLevelToPercent(static_cast<std::uint8_t>(level)));
}

// Start fills the %d with the run's value.
static QString LevelLog() { return ui::ChineseTwin("> Setting output %d ... ", "> 设置输出%d ... "); }

void CDaliOutCtrl::OnScene(int scene)
{
    StartOutputCommand(OUTPUT_ACTION_SCENE, scene, ui::ChineseTwin("> Goto sence %d ... ", "> 开启场景%d ... "));
}

void CDaliOutCtrl::OnLevel(int level)
{
    SetLevelUi(level);
    StartOutputCommand(OUTPUT_ACTION_LEVEL, level, LevelLog());
}

void CDaliOutCtrl::OnComboSelected(int index)
{
    // The combo already shows the choice, so only the slider follows it.
    slider->setValue(ArcLevelToPercent(static_cast<std::uint8_t>(index)));
    StartOutputCommand(OUTPUT_ACTION_LEVEL, index, LevelLog());
}

void CDaliOutCtrl::OnSpinDelta(int delta)
{
    int index = levelCombo->currentIndex();
    // delta 1 steps one level down, stopping at 0. Any other delta steps one level up, stopping at
    // 254. For example, level 254 stays at 254 on the up arrow.
    index = delta == 1 ? std::max(0, index - 1) : std::min(254, index + 1);
    SetLevelUi(index);
    StartOutputCommand(OUTPUT_ACTION_LEVEL, index, LevelLog());
}

void CDaliOutCtrl::OnSliderMoving(int position)
{
    // Dragging only moves the combo. The command starts on release.
    levelCombo->setCurrentIndex(g_percentToArc[static_cast<size_t>(std::clamp(position, 0, 100))]);
}

void CDaliOutCtrl::OnSliderMoved(int position)
{
    const int level = g_percentToArc[static_cast<size_t>(std::clamp(position, 0, 100))];
    StartOutputCommand(OUTPUT_ACTION_LEVEL, level, LevelLog());
}

void CDaliOutCtrl::OnDaliCommand(int command)
{
    const char* en = "";
    const char* zh = "";
    switch (command) {
    case dali::DALI_OFF: en = "> Off ... "; zh = "> 关闭  ... "; break;
    case dali::DALI_UP: en = "> Up ... "; zh = "> 上调  ... "; break;
    case dali::DALI_DOWN: en = "> Down ... "; zh = "> 下调  ... "; break;
    case dali::DALI_RECALL_MIN: en = "> Min. ... "; zh = "> 最暗  ... "; break;
    case dali::DALI_RECALL_MAX: en = "> Max. ... "; zh = "> 最亮  ... "; break;
    // A command without a log text starts nothing.
    default: return;
    }
    StartDaliCommand(dali::REG_COMMAND, command, ui::ChineseTwin(en, zh));
}

QMenu* CDaliOutCtrl::BuildContextMenu()
{
    // No menu while the box is unchecked or disabled.
    if (!enableMenu->isChecked() || !enableMenu->isEnabled())
        return nullptr;
    auto command = [this](int id, const char* en, const char* zh) {
        return menus::Command{id, ui::ChineseTwin(en, zh), {}, [this, id] { OnMenuCommand(id); }};
    };
    QMenu* menu =
        menus::BuildMenu(this, QStringLiteral("menuDaliCtrl"),
                         {command(ID_EDIT_SCENE_NAME, "Edit Scene Name...", "编辑场景名称..."), menus::Separator(),
                          command(ID_STORE_SCENE, "The Current  Value Save As Scene...", "当前亮度值设置为场景..."),
                          command(ID_DELETE_SCENE, "Delete Scene...", "删除场景...")},
                         QString());
    menu->setTitle(QStringLiteral("DALICTRL"));
    return menu;
}

void CDaliOutCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // Menus opened by keyboard are ignored.
    if (event->reason() != QContextMenuEvent::Mouse)
        return;
    QMenu* menu = BuildContextMenu();
    if (!menu)
        return;
    activateWindow();
    menus::ExecMenu(menu, event->globalPos());
}

void CDaliOutCtrl::OnMenuCommand(int id)
{
    // Rights are checked again when the command runs, not only when the menu was built.
    if (!DaliShell().CheckAdministrator())
        return;
    if (id == ID_EDIT_SCENE_NAME) {
        DaliShell().EditSceneNames();
        return;
    }
    if (id == ID_STORE_SCENE || id == ID_DELETE_SCENE)
        RunPicker(id);
}

void CDaliOutCtrl::RunPicker(int id)
{
    const bool store = id == ID_STORE_SCENE;
    const QString answer = RunScenePicker(store ? ui::ChineseTwin("Store the actual level as sence", "当前亮度值设置为场景")
                                                : ui::ChineseTwin("Delete sence.", "删除场景."),
                                          store ? SCENE_PURPOSE_STORE : SCENE_PURPOSE_DELETE, this);
    // An empty answer means the picker was left without a choice.
    if (answer.isEmpty())
        return;
    bool ok = false;
    const int n = answer.toInt(&ok);
    // Only scenes 0..15 are acted on.
    if (!ok || n < 0 || n > 15)
        return;
    // Storing sends the scene number as the value of REG_STORE_SCENE. Deleting writes
    // SCENE_REMOVE_VALUE into that scene's own register.
    if (store)
        StartDaliCommand(dali::REG_STORE_SCENE, n,
                         ui::ChineseTwin("> Store the actual level as sence %d ... ", "> 当前亮度值设置为场景%d ... "));
    else
        StartDaliCommand(dali::SceneRegister(static_cast<unsigned>(n)), dali::SCENE_REMOVE_VALUE,
                         ui::ChineseTwin("> Delete sence %d ... ", "> 删除场景 %d ... ").replace(QStringLiteral("%d"),
                                                                                      QString::number(n)));
}

// ---------------------------------------------------------------- the worker

void CDaliOutCtrl::StartOutputCommand(std::uint8_t action, int value, const QString& logText)
{
    Start(false, action, value, logText);
}

void CDaliOutCtrl::StartDaliCommand(std::uint8_t reg, int value, const QString& logText)
{
    Start(true, reg, value, logText);
}

void CDaliOutCtrl::Start(bool daliCommand, std::uint8_t action, int value, const QString& logText)
{
    // A running worker is stopped, with no time limit, before the globals are overwritten.
    if (worker_.IsActive())
        worker_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
    g_controlAction = action;
    g_controlValue = value;
    g_controlLogText = logText;

    const int checked = DaliShell().OutputListExists() ? DaliShell().OutputCheckedCount() : 0;
    // With nothing checked, no run starts, but the globals already hold the new command.
    if (checked == 0) {
        platform::ShowMessageBox(
            daliCommand ? ui::ChineseTwin("Please select the resources to control the resources in the output window.",
                                 "请在输出资源窗口中勾选要控制的资源.")
                        : ui::ChineseTwin("Please check the resources to control the resources in the output window.",
                                 "请在输出资源窗口中勾选要控制的资源."));
        return;
    }
    ShowRunning(true);
    // The bar's range is the checked count, masked to 16 bits.
    progress->setRange(0, checked & 0xFFFF);
    progress->setValue(0);

    // The run's own copy of the command.
    const std::uint8_t runAction = g_controlAction;
    const int runValue = g_controlValue;
    const std::string runLog = g_controlLogText.contains(QStringLiteral("%d"))
                                   ? QString(g_controlLogText).replace(QStringLiteral("%d"), QString::number(runValue)).toStdString()
                                   : g_controlLogText.toStdString();
    const std::string sendOk = ui::ChineseTwin(" Send OK.", " 已发送.").toStdString();
    const int timeout = settings::ReplyTimeout();
    QPointer<CDaliOutCtrl> self(this);
    // The worker keeps its own share of the in-flight address, so it can still write to it after
    // the form is gone.
    const std::shared_ptr<std::atomic<std::uint32_t>> inFlight = inFlight_;

    worker_.Start([self, daliCommand, runAction, runValue, runLog, sendOk, timeout,
                   inFlight](platform::WindowWorker::Run& run) {
        const platform::RunToken token = run.Token();
        OutputControlTiming& timing = ControlTiming();
        int i = 0;
        int repeats = 0;
        // The progress bar is touched only on the user-interface thread, and only while the form
        // still exists.
        auto setProgress = [&](int pos) {
            run.Deliver([self, pos] {
                if (self)  // a position past the range shows the bar full, as the control clamps
                    self->progress->setValue(std::min(pos, self->progress->maximum()));
            });
        };
        for (;;) {
            // A stop request is seen once per row, between sends.
            if (!run.ShouldRun())
                return;
            RowRead row;
            // The row is read on the user-interface thread. A refused delivery, a missing list or
            // the end of the list ends the loop.
            if (!run.Deliver([&row, i] { row = ReadRow(i); }) || !row.ok || i >= row.count)
                break;
            bool handled = false;
            std::uint8_t target = row.slave;
            // Only checked AO and DO rows are controlled. A DALI command also needs a target found
            // from the row's resource text.
            if (row.checked && (row.io == QLatin1String("AO") || row.io == QLatin1String("DO"))) {
                handled = true;
                if (daliCommand) {
                    const dali::Target t = dali::TargetByResourceText(row.slave, row.resource.toStdString());
                    if (!t)
                        handled = false;  // no target: handled like a row that is no output
                    else
                        target = *t;
                }
            }
            // A skipped row moves on after 10 ms without a progress step, and the resend count
            // starts over.
            if (!handled) {
                repeats = 0;
                ++i;
                timing.pause(10);
                continue;
            }
            const std::uint32_t destination = MakeDeviceAddress(row.bus, row.master);
            dali::Bytes data;
            std::uint8_t command = 0;
            if (daliCommand) {
                command = CMD_DALI_COMMAND;
                data = dali::DaliCommand(target, runAction, runValue);
            } else {
                command = CMD_OUTPUT_CONTROL;
                // Output control data: slave, resource id, action, then the value high byte first.
                // For example, level 203 is 0x00, 0xCB.
                data = {row.slave, row.rid, runAction, static_cast<std::uint8_t>((runValue >> 8) & 0xFF),
                        static_cast<std::uint8_t>(runValue & 0xFF), 0};
            }
            const std::string line = (row.id + QStringLiteral(" ") + row.name).toStdString() + runLog;
            const dali::SendShape shape = dali::BusWideShape(row.master, timeout, line, sendOk);
            // The token is cleared and the address stored before the send, so the row's reply can
            // release the wait and is matched to this controller.
            token.Reset();
            inFlight->store(destination);
            SendRequest request = MakeRequest(row.bus, destination, command, data, PURPOSE_OUTPUT_CONTROL_PANE,
                                              shape.timeoutMs, shape.logText, OUTPUT_CONTROL_KIND);
            // A level shows in the list and the model at once: pushed with the send, so that it
            // always lands before the reply.
            if (!daliCommand && runAction == OUTPUT_ACTION_LEVEL) {
                const int bus = row.bus, master = row.master, slave = row.slave, rid = row.rid;
                run.Deliver([bus, master, slave, rid, runValue, request] {
                    Link().Send(request);
                    if (DaliShell().OutputListExists())
                        DaliShell().UpdateResourceValue(bus, master, slave, rid, runValue);
                });
            } else {
                Link().Send(request);
            }
            // A shape without a reply timeout waits a fixed 100 ms and moves on.
            if (shape.timeoutMs == 0) {
                timing.pause(100);
                repeats = 0;
                ++i;
                setProgress(i);
            } else if (timing.waitReply(token, shape.timeoutMs)) {
                repeats = 0;
                ++i;
                setProgress(i);
            } else if (++repeats > 1) {
                repeats = 0;
                ++i;
                setProgress(i);
            }
            // Cleared after the row, so later replies from that controller are handed back.
            inFlight->store(0xFFFFFFFFu);
            timing.pause(10);
        }
        // Hides the bar and the stop button on the user-interface thread when the loop ends.
        run.Deliver([self] {
            if (self)
                self->ShowRunning(false);
        });
    });
}

void CDaliOutCtrl::StopControlThread()
{
    // Nothing is done when no worker runs and the controls are already hidden.
    if (!worker_.IsActive() && !stopButton->isVisible())
        return;
    worker_.Stop(2 * settings::ReplyTimeout());
    // Clears the in-flight address, so replies to the stopped run are handed back.
    inFlight_->store(0xFFFFFFFFu);
    ShowRunning(false);
}

void CDaliOutCtrl::OnDeviceReply(ReplyRecord* reply)
{
    if (!reply)
        return;
    // Only the controller of the row in flight answers this pane's request.
    if (reply->source != inFlight_->load()) {
        // A reply that is not from the controller in flight goes back to the link.
        reply->HandBack();
        return;
    }
    const bool ok = (reply->command == CMD_OUTPUT_CONTROL || reply->command == CMD_DALI_COMMAND) && reply->Accepted();
    // The wait is released whether the reply accepted the command or not, so a refused row still
    // counts as answered and is not sent again.
    worker_.Token().Set();
    if (ok)
        DaliShell().LogOutput(0, LOG_BLACK, LOG_WHITE, ui::ChineseTwin("OK.", "成功."));
    else
        DaliShell().LogOutput(0, LOG_BLACK, LOG_YELLOW, ui::ChineseTwin("Falise.", "失败."));
}

// ---------------------------------------------------------------- the pane

CDaliControlWnd::CDaliControlWnd(QWidget* parent)
    : CDockablePane(tr("Control-Project"), IDC_DALI_CONTROL_WND, QStringLiteral("daliControlWnd"), parent)
{
}

bool CDaliControlWnd::Create()
{
    // Calling this again keeps the existing form.
    if (outCtrl)
        return true;
    outCtrl = new CDaliOutCtrl(this);
    setWidget(outCtrl);
    return true;
}
