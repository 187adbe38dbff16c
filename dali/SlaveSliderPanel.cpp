/*
 * A floating control panel for one output resource, addressed at bus, master or gear level, that
 * sends levels, scenes and DALI commands through the device link. The level combo holds arc levels
 * 0..254 and the slider holds percentages 0..100; each handler sets both, converting through the
 * level tables, then sends. The DALI buttons and the scene menu fill the shared PanelDaliCommand
 * before SendDaliCommand reads it. The TC and RGBW buttons open one non-modal dialog each, whose
 * end callbacks clear the panel's pointers. reject unregisters the panel, frees its slot and
 * schedules deletion.
 */
#include "dali/SlaveSliderPanel.h"
#include "platform/FontScale.h"

#include "common/AppSettings.h"
#include "common/controls/CommandMenu.h"
#include "common/ChineseTwin.h"
#include "common/db/QueryHelpers.h"
#include "dali/ColourDialogs.h"
#include "dali/DaliConventions.h"
#include "dali/DaliShell.h"
#include "dali/SceneControl.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

// Shared by all panels: each DALI button or scene handler overwrites it just before calling
// SendDaliCommand, which reads the register, value and log text from it, so the two steps must
// stay together.
PanelDaliCommandRecord PanelDaliCommand;

// The returned reference lets callers replace the picker. OnStoreScene and OnDeleteScene call
// whatever it holds with a title and a purpose, and read the chosen scene number from the text it
// returns.
std::function<QString(const QString&, int)>& PanelScenePicker()
{
    static std::function<QString(const QString&, int)> picker = [](const QString& title, int purpose) {
        return RunScenePicker(title, purpose);
    };
    return picker;
}

namespace {

// Command ids of the panel's context menu entries.
constexpr int ID_EDIT_SCENE_NAME_PANEL = 33083;
constexpr int ID_STORE_SCENE_PANEL = 33120;
constexpr int ID_DELETE_SCENE_PANEL = 33121;
// Object-name ids of the sixteen scene buttons; entry n belongs to the button of scene n.
constexpr int SCENE_IDS[16] = {1000, 1001, 1004, 1005, 1006, 1007, 1008, 1009,
                               1010, 1012, 1013, 1014, 1015, 1016, 1017, 1018};

}  // namespace

// The panels are gathered first and closed afterwards, because reject clears the resource's
// controlWindow in the same model being walked. Bus, master and slave resources are all searched.
void CloseAllOutputPanels()
{
    std::vector<CSlaveSliderCon*> open;
    for (BusState& bus : g_deviceModel.buses) {
        for (ResourceState& r : bus.resources)
            if (r.controlWindow)
                open.push_back(r.controlWindow);
        for (MasterState& master : bus.masters) {
            for (ResourceState& r : master.resources)
                if (r.controlWindow)
                    open.push_back(r.controlWindow);
            for (SlaveState& slave : master.slaves)
                for (ResourceState& r : slave.resources)
                    if (r.controlWindow)
                        open.push_back(r.controlWindow);
        }
    }
    for (CSlaveSliderCon* panel : open)
        panel->reject();
}


// Chooses the model entry from the address. A gear below SLAVE_COUNT means a slave resource under
// the master; otherwise a master of 31 or less means a master resource, and any higher master
// means a bus resource. Each branch checks its indices and returns null when one is out of range.
// Example: gear 255 with master 40 picks bus resource resource_.
ResourceState* CDaliSlaveSliderCon::State() const
{
    if (bus_ >= BUS_COUNT)
        return nullptr;
    BusState& b = g_deviceModel.buses[bus_];
    if (gear_ < SLAVE_COUNT) {
        if (master_ < MASTER_COUNT && resource_ < SLAVE_RESOURCES)
            return &b.masters[master_].slaves[gear_].resources[resource_];
        return nullptr;
    }
    if (master_ <= 31)
        return resource_ < MASTER_RESOURCES ? &b.masters[master_].resources[resource_] : nullptr;
    return resource_ < BUS_RESOURCES ? &b.resources[resource_] : nullptr;
}

// Lays the panel out in dialog units taken from the font, so positions scale with it. The panel
// deletes itself on close and starts collapsed.
CDaliSlaveSliderCon::CDaliSlaveSliderCon(const OutputPanelTarget& t, QWidget* parent) : CSlaveSliderCon(parent)
{
    const platform::DialogUnits u = platform::DialogUnitsOf(font());
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    expanded_ = false;
    minimized = true;
    panelSlot = 0;
    bus_ = t.bus;
    master_ = t.master;
    gear_ = t.gear;
    resource_ = t.resource;
    level_ = t.level;

    // The level picks the resource name and id: 1 is a bus resource (B0R2), 2 a master resource
    // (B0M3R2), 3 a gear resource (B0M3A5R2). Any other level leaves both empty.
    if (level_ == 1) {
        name_ = projectdb::GetResourceName(bus_, 32, 64, resource_);
        resId_ = QStringLiteral("B%1R%2").arg(bus_).arg(resource_);
    } else if (level_ == 2) {
        name_ = projectdb::GetResourceName(bus_, master_, 64, resource_);
        resId_ = QStringLiteral("B%1M%2R%3").arg(bus_).arg(master_).arg(resource_);
    } else if (level_ == 3) {
        name_ = projectdb::GetResourceName(bus_, master_, gear_, resource_);
        resId_ = QStringLiteral("B%1M%2A%3R%4").arg(bus_).arg(master_).arg(gear_).arg(resource_);
    }
    setWindowTitle(resId_);

    // Only gear resources start from the model's level; the others start at 254. A stored 255 is
    // shown as 254, the last combo entry.
    std::uint8_t initial = 254;
    if (gear_ < SLAVE_COUNT)
        if (ResourceState* r = State())
            initial = static_cast<std::uint8_t>(r->level.load() & 0xFF);

    nameEdit_ = new QLineEdit(name_, this);
    nameEdit_->setObjectName(QStringLiteral("edit1011"));
    nameEdit_->setReadOnly(true);
    nameEdit_->setGeometry(u.Rect(0, 0, 94, 12));

    levelList_ = new QComboBox(this);
    levelList_->setObjectName(QStringLiteral("combo1003"));
    levelList_->setGeometry(u.Rect(5, 16, 73, 12));
    QStringList items;
    items.reserve(255);
    items << QStringLiteral("0 (OFF)");
    // Entry n is arc level n with its percentage to three decimals, so a combo index is sent as a
    // level unchanged.
    for (int n = 1; n <= 254; ++n)
        items << QStringLiteral("%1 (%2%)").arg(n).arg(g_arcLevelPercent[static_cast<std::size_t>(n)], 0, 'f', 3);
    levelList_->addItems(items);
    levelList_->setCurrentIndex(std::min<int>(initial, 254));
    connect(levelList_, qOverload<int>(&QComboBox::activated), this, &CDaliSlaveSliderCon::OnLevelSelChange);

    auto* spinUp = new QToolButton(this);
    spinUp->setObjectName(QStringLiteral("spin1052up"));
    spinUp->setArrowType(Qt::UpArrow);
    spinUp->setGeometry(u.Rect(79, 15, 12, 7));
    // The up arrow passes -1 and raises the level, because OnSpin reads the sign in reverse.
    connect(spinUp, &QToolButton::clicked, this, [this] { OnSpin(-1); });
    auto* spinDown = new QToolButton(this);
    spinDown->setObjectName(QStringLiteral("spin1052down"));
    spinDown->setArrowType(Qt::DownArrow);
    spinDown->setGeometry(u.Rect(79, 22, 12, 7));
    connect(spinDown, &QToolButton::clicked, this, [this] { OnSpin(1); });

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("slider1051"));
    slider_->setGeometry(u.Rect(6, 31, 85, 26));
    slider_->setRange(0, 100);
    slider_->setPageStep(25);
    slider_->setFocusPolicy(Qt::NoFocus);
    slider_->setValue(ArcLevelToPercent(initial));
    // Dragging only moves the combo along; the level is sent once, on release.
    connect(slider_, &QSlider::sliderMoved, this, &CDaliSlaveSliderCon::OnSliderMoving);
    connect(slider_, &QSlider::sliderReleased, this, [this] { OnSliderMoved(slider_->sliderPosition()); });
    // Clicks on the groove, keys and the wheel trigger actions without a release, so they update
    // the combo and send at once. SliderMove is left to the drag path above; handling it here too
    // would send on every step of a drag.
    connect(slider_, &QSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderMove || action == QAbstractSlider::SliderNoAction)
            return;
        OnSliderMoving(slider_->sliderPosition());
        OnSliderMoved(slider_->sliderPosition());
    });

    struct Btn {
        int id;
        const char* en;
        const char* zh;
        int x, y, w, h;
    };
    auto button = [this, &u](const Btn& b) {
        auto* p = new QPushButton(ui::ChineseTwin(b.en, b.zh), this);
        p->setObjectName(QStringLiteral("button%1").arg(b.id));
        p->setGeometry(u.Rect(b.x, b.y, b.w, b.h));
        p->setAutoDefault(false);
        return p;
    };
    // The 25/50/75% row sits below the row holding 0%, + and 100%.
    const Btn percents[] = {{1002, "0%", "0%", 1, 59, 23, 9},     {1020, "25%", "25%", 13, 74, 23, 9},
                            {1021, "50%", "50%", 36, 74, 23, 9},  {1022, "75%", "75%", 59, 74, 23, 9},
                            {1053, "100%", "100%", 70, 59, 23, 9}};
    for (const Btn& b : percents)
        connect(button(b), &QPushButton::clicked, this, [this, id = b.id] { OnPercentButton(id); });
    // Switches between the collapsed and expanded heights; the button shows "+" while collapsed.
    expandButton_ = button({1355, "+", "+", 39, 59, 16, 11});
    connect(expandButton_, &QPushButton::clicked, this, &CDaliSlaveSliderCon::ToggleExpanded);
    // The collapsed panel ends at its guide, and not above the 25/50/75 % row that reaches
    // past the guide's bottom.
    guideCollapsed_ = QRect(u.X(90), u.Y(67), u.X(9), u.Y(8)).united(u.Rect(13, 74, 23, 9));
    // ToggleExpanded grows or shrinks the window by the distance between the bottoms of these two
    // guides.
    guideExpanded_ = QRect(u.X(90), u.Y(241), u.X(9), u.Y(8));

    const Btn dali[] = {{1067, "Min.", "最暗", 5, 84, 26, 21},  {1065, "Max.", "最亮", 5, 107, 26, 21},
                        {1066, "Off", "关闭", 35, 85, 26, 43},  {1063, "Up", "上调", 66, 84, 26, 21},
                        {1064, "Down", "下调", 66, 107, 26, 21}};
    for (const Btn& b : dali)
        connect(button(b), &QPushButton::clicked, this, [this, id = b.id] { OnDaliButton(id); });
    connect(button({1071, "TC", "TC", 5, 132, 37, 21}), &QPushButton::clicked, this, &CDaliSlaveSliderCon::OnTcButton);
    connect(button({1070, "RGB/W", "RGB/W", 55, 132, 37, 21}), &QPushButton::clicked, this,
            &CDaliSlaveSliderCon::OnRgbwButton);

    auto* group = new QGroupBox(ui::ChineseTwin("Go to scene", "开启场景"), this);
    group->setObjectName(QStringLiteral("group1356"));
    group->setGeometry(u.Rect(2, 154, 93, 90));
    menuCheck_ = new QCheckBox(ui::ChineseTwin("Enable menu setting", "允许菜单设置"), this);
    menuCheck_->setObjectName(QStringLiteral("check1038"));
    menuCheck_->setGeometry(u.Rect(5, 162, 88, 11));
    // Only administrators may tick this box; while it is unticked, a right-click shows no menu.
    menuCheck_->setEnabled(DaliShell().IsAdministrator());
    static constexpr int XS[4] = {5, 29, 53, 76};
    static constexpr int YS[4] = {173, 191, 209, 227};
    for (int n = 0; n < 16; ++n) {
        // Sixteen buttons in a 4 by 4 grid: scene n goes to column n % 4 and row n / 4, so scene 6
        // sits at column 2, row 1.
        auto* b = button({SCENE_IDS[n], "", "", XS[n % 4], YS[n / 4], 16, 14});
        b->setText(QString::number(n));
        connect(b, &QPushButton::clicked, this, [this, n] { SendScene(static_cast<std::uint8_t>(n)); });
    }
}

CDaliSlaveSliderCon::~CDaliSlaveSliderCon()
{
    // The colour dialogs go with the panel, handing nothing back.
    if (tcDialog_)
        tcDialog_->DestroyWithoutHandBack();
    if (colourDialog_)
        colourDialog_->DestroyWithoutHandBack();
}

QRect CDaliSlaveSliderCon::GuideRect() const { return guideCollapsed_; }

// Builds a request to the master's device address and hands it to the link. Bus-level targets
// (master above 31) get a timeout of 0, the others the shared com timeout. When updateList is set,
// the link reports a nonzero send and the output list exists, the list's entry for this resource
// is updated to level.
void CDaliSlaveSliderCon::Send(std::uint8_t command, const std::vector<std::uint8_t>& data, const QString& line,
                                bool updateList, std::uint8_t level)
{
    const int timeout = master_ > 31 ? 0 : g_comTimeout.load();
    SendRequest request = MakeRequest(bus_, MakeDeviceAddress(bus_, master_), command, data, PURPOSE_OUTPUT_PANEL,
                                      timeout, line.toStdString(), OUTPUT_PANEL_KIND);
    const int sent = Link().Send(request);
    if (updateList && sent != 0 && DaliShell().OutputListExists())
        DaliShell().UpdateResourceValue(bus_, master_, gear_, resource_, level);
}

void CDaliSlaveSliderCon::SendLevel(std::uint8_t level)
{
    // For bus-level sends the log line already says "Sent."; the rest leave the line open.
    const QString text = master_ > 31 ? ui::ChineseTwin("> Set output %1 ... Sent.", "> 设置输出%1 ... 已发送.")
                                      : ui::ChineseTwin("> Set output %1 ...", "> 设置输出%1 ...");
    // The third data byte is 255 for a direct level, against 1 for a scene in SendScene; the level
    // is the fifth byte.
    Send(CMD_OUTPUT_CONTROL, {gear_, resource_, 255, 0, level, 0},
         windowTitle() + QStringLiteral(" ") + name_ + text.arg(level), true, level);
}

void CDaliSlaveSliderCon::SendScene(std::uint8_t scene)
{
    const QString text = master_ > 31 ? ui::ChineseTwin("> Go to scene %1 ... Sent.", "> 开启场景%1 ... 已发送.")
                                      : ui::ChineseTwin("> Go to scene %1 ...", "> 开启场景%1 ...");
    // A scene passes updateList false, so the output list is left as it is.
    Send(CMD_OUTPUT_CONTROL, {gear_, resource_, 1, 0, scene, 0},
         windowTitle() + QStringLiteral(" ") + name_ + text.arg(scene), false, 0);
}

// Returns 0 when no DALI target can be formed for the gear and resource under the controller's
// device type. Otherwise it returns 1 if the link accepted the request and 0 if it did not. The
// data are the target, the register, then the 16-bit value, high byte first.
int CDaliSlaveSliderCon::SendDaliCommand()
{
    const dali::Target target = dali::TargetByMasterType(gear_, resource_, dali::ControllerDeviceType(bus_, master_));
    if (!target)
        return 0;
    const PanelDaliCommandRecord& c = PanelDaliCommand;
    QString line = windowTitle() + QStringLiteral(" ") + name_ + c.logText;
    if (master_ > 31)
        line += ui::ChineseTwin(" Send OK.", " 已发送.");
    const int timeout = master_ > 31 ? 0 : g_comTimeout.load();
    const std::vector<std::uint8_t> data = {*target, c.reg, static_cast<std::uint8_t>(c.value >> 8),
                                            static_cast<std::uint8_t>(c.value & 0xFF)};
    SendRequest request = MakeRequest(bus_, MakeDeviceAddress(bus_, master_), CMD_DALI_COMMAND, data,
                                      PURPOSE_OUTPUT_PANEL, timeout, line.toStdString(), OUTPUT_PANEL_KIND);
    return Link().Send(request) != 0 ? 1 : 0;
}

// The index is the arc level: the slider follows by conversion, then the level is sent. No
// selection (-1) sends nothing.
void CDaliSlaveSliderCon::OnLevelSelChange(int index)
{
    if (index < 0)
        return;
    slider_->setValue(ArcLevelToPercent(static_cast<std::uint8_t>(index)));
    SendLevel(static_cast<std::uint8_t>(index));
}

// The sign is reversed: delta 1 (down arrow) lowers the index and -1 (up arrow) raises it, clamped
// to 0..254. Example: index 0 with delta 1 stays 0 but is still sent.
void CDaliSlaveSliderCon::OnSpin(int delta)
{
    int index = levelList_->currentIndex();
    if (delta == 1)
        index = std::max(0, index - 1);
    else
        index = std::min(254, index + 1);
    levelList_->setCurrentIndex(index);
    slider_->setValue(ArcLevelToPercent(static_cast<std::uint8_t>(index)));
    SendLevel(static_cast<std::uint8_t>(index));
}

void CDaliSlaveSliderCon::OnSliderMoving(int position)
{
    // The position is clamped to 0..100 before indexing the percent-to-arc table.
    levelList_->setCurrentIndex(g_percentToArc[static_cast<std::size_t>(std::clamp(position, 0, 100))]);
}

void CDaliSlaveSliderCon::OnSliderMoved(int position)
{
    SendLevel(g_percentToArc[static_cast<std::size_t>(std::clamp(position, 0, 100))]);
}

void CDaliSlaveSliderCon::OnPercentButton(int id)
{
    // 0% and 100% send arc 0 and 254. The other three select fixed arc levels and set the slider
    // to the button's percentage directly, not through conversion.
    if (id == 1002 || id == 1053) {
        const std::uint8_t level = id == 1002 ? 0 : 254;
        SendLevel(level);
        levelList_->setCurrentIndex(level);
        slider_->setValue(ArcLevelToPercent(level));
        return;
    }
    const std::uint8_t level = id == 1020 ? 203 : id == 1021 ? 229 : 243;
    const int percent = id == 1020 ? 25 : id == 1021 ? 50 : 75;
    levelList_->setCurrentIndex(level);
    slider_->setValue(percent);
    SendLevel(level);
}

// Looks the id up in the table. The matching entry fills PanelDaliCommand with the command
// register and its DALI command value, and SendDaliCommand sends it; an unknown id sends nothing.
void CDaliSlaveSliderCon::OnDaliButton(int id)
{
    struct Cmd {
        int id, value;
        const char *en, *zh;
    };
    static constexpr Cmd commands[] = {{1063, dali::DALI_UP, "> Up ... ", "> 上调  ... "},
                                       {1064, dali::DALI_DOWN, "> Down ... ", "> 下调  ... "},
                                       {1066, dali::DALI_OFF, "> Off ... ", "> 关闭  ... "},
                                       {1067, dali::DALI_RECALL_MIN, "> Min. ... ", "> 最暗  ... "},
                                       {1065, dali::DALI_RECALL_MAX, "> Max. ... ", "> 最亮  ... "}};
    for (const Cmd& c : commands) {
        if (c.id != id)
            continue;
        PanelDaliCommand = {dali::REG_COMMAND, static_cast<std::uint16_t>(c.value), ui::ChineseTwin(c.en, c.zh)};
        SendDaliCommand();
    }
}

// Requires administrator rights, then asks for a scene. Only an answer that parses as 0..15 goes
// on; an empty answer or any other text ends silently. The scene number is the value written to
// the store-scene register.
void CDaliSlaveSliderCon::OnStoreScene()
{
    if (!DaliShell().CheckAdministrator())
        return;
    const QString answer =
        PanelScenePicker()(ui::ChineseTwin("Store the actual level as sence", "当前亮度值设置为场景"), SCENE_PURPOSE_STORE);
    bool ok = false;
    const int n = answer.toInt(&ok);
    if (answer.isEmpty() || !ok || n < 0 || n > 15)
        return;
    PanelDaliCommand = {dali::REG_STORE_SCENE, static_cast<std::uint16_t>(n),
                        ui::ChineseTwin("> Store the actual level as sence %1 ... ", "> 当前亮度值设置为场景%1 ... ").arg(n)};
    SendDaliCommand();
}

void CDaliSlaveSliderCon::OnDeleteScene()
{
    if (!DaliShell().CheckAdministrator())
        return;
    // Unlike storing, deleting writes the fixed remove value to the register of the chosen scene.
    const QString answer = PanelScenePicker()(ui::ChineseTwin("Delete sence.", "删除场景."), SCENE_PURPOSE_DELETE);
    bool ok = false;
    const int n = answer.toInt(&ok);
    if (answer.isEmpty() || !ok || n < 0 || n > 15)
        return;
    PanelDaliCommand = {dali::SceneRegister(static_cast<unsigned>(n)), static_cast<std::uint16_t>(dali::SCENE_REMOVE_VALUE),
                        ui::ChineseTwin("> Delete sence %1 ... ", "> 删除场景 %1 ... ").arg(n)};
    SendDaliCommand();
}

// Fills the fields both colour dialogs share; the level is the model's current one, or 0 when no
// model entry matches.
dali::ColourDialogBlock CDaliSlaveSliderCon::ColourBlock(int callerId) const
{
    ResourceState* r = State();
    dali::ColourDialogBlock block;
    block.callerId = callerId;
    block.resource = resource_;
    block.bus = bus_;
    block.master = master_;
    block.gear = gear_;
    block.resourceName = resId_;
    block.resourceType = name_;
    block.level = r ? static_cast<std::uint8_t>(r->level.load() & 0xFF) : 0;
    return block;
}

void CDaliSlaveSliderCon::OnTcButton()
{
    // Works only for master and gear resources, and opens at most one TC dialog per panel; onEnded
    // clears the pointer so the button can open another.
    if (tcDialog_ || (level_ != 2 && level_ != 3))
        return;
    ResourceState* r = State();
    dali::ColourDialogBlock block = ColourBlock(TC_CALLER_PANEL);
    block.mirek = r ? static_cast<std::uint32_t>(r->colourTemperature.load()) : 0;
    dali::HandToTcDialog(block);
    auto* d = new CDT8Tc;
    tcDialog_ = d;
    // Brightness moved in the dialog goes through OnLevelSelChange, which sends the level and sets
    // the slider again from the arc level, so the slider ends at the converted value rather than
    // at percent.
    d->onBrightnessMoved = [this](std::uint8_t arc, std::uint8_t percent) {
        levelList_->setCurrentIndex(arc);
        slider_->setValue(percent);
        OnLevelSelChange(arc);
    };
    d->onEnded = [this] { tcDialog_ = nullptr; };
    d->setWindowTitle(resId_ + QStringLiteral("-DT8 TC -") + name_);
    d->show();
}

void CDaliSlaveSliderCon::OnRgbwButton()
{
    if (colourDialog_ || (level_ != 2 && level_ != 3))
        return;
    ResourceState* r = State();
    dali::ColourDialogBlock block = ColourBlock(RGBW_CALLER_PANEL);
    // The model's channel levels are arc levels, converted to linear for the picker; without a
    // model entry all channels start at 0.
    block.red = r ? ArcLevelToLinear(r->red.load()) : 0;
    block.green = r ? ArcLevelToLinear(r->green.load()) : 0;
    block.blue = r ? ArcLevelToLinear(r->blue.load()) : 0;
    block.white = r ? ArcLevelToLinear(r->white.load()) : 0;
    dali::HandToRgbwDialog(block);
    auto* d = new CColorPickerDlg(dali::ChannelColour(block));
    colourDialog_ = d;
    d->onEnded = [this] { colourDialog_ = nullptr; };
    d->setWindowTitle(resId_ + QStringLiteral("-DT8 RGBW colour control type -") + name_);
    d->show();
}

void CDaliSlaveSliderCon::ToggleExpanded()
{
    // Example: the collapsed guide, joined with the percent row, ends at 83 dialog units and the
    // expanded guide at 249, so d is the pixel height of about 166 units. Expanding adds d to the
    // height and collapsing takes it away; position and width stay.
    const int d = (guideExpanded_.y() + guideExpanded_.height()) - (guideCollapsed_.y() + guideCollapsed_.height());
    const QRect g = geometry();
    if (!expanded_) {
        setGeometry(g.x(), g.y(), g.width(), g.height() + d);
        expanded_ = true;
        expandButton_->setText(QStringLiteral("-"));
    } else {
        setGeometry(g.x(), g.y(), g.width(), g.height() - d);
        expanded_ = false;
        expandButton_->setText(QStringLiteral("+"));
    }
}

void CDaliSlaveSliderCon::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double-click anywhere on the panel toggles it as the +/- button does.
    ToggleExpanded();
    CSlaveSliderCon::mouseDoubleClickEvent(event);
}

QMenu* CDaliSlaveSliderCon::BuildContextMenu()
{
    // Returns null unless the menu box is ticked. The scene-name entry has an enable test that
    // always returns false, while the store and delete entries run the scene handlers.
    if (!menuCheck_->isChecked())
        return nullptr;
    return menus::BuildMenu(
        this, QStringLiteral("DALICTRL"),
        {{ID_EDIT_SCENE_NAME_PANEL, ui::ChineseTwin("Edit Scene Name...", "编辑场景名称..."), [] { return false; }, {}},
         menus::Separator(),
         {ID_STORE_SCENE_PANEL, ui::ChineseTwin("The Current  Value Save As Scene...", "当前亮度值设置为场景..."), {},
          [this] { OnStoreScene(); }},
         {ID_DELETE_SCENE_PANEL, ui::ChineseTwin("Delete Scene...", "删除场景..."), {}, [this] { OnDeleteScene(); }}},
        QString());
}

void CDaliSlaveSliderCon::contextMenuEvent(QContextMenuEvent* event)
{
    // Menus opened from the keyboard are ignored, so only mouse requests open one. The panel is
    // raised and activated first, so the menu appears over an active window.
    if (event->reason() == QContextMenuEvent::Keyboard)
        return;
    QMenu* menu = BuildContextMenu();
    if (!menu)
        return;
    raise();
    activateWindow();
    menus::ExecMenu(menu, event->globalPos());
}

void CDaliSlaveSliderCon::reject()
{
    // closing_ makes any later call do nothing. The model slot is cleared only if it still points
    // at this panel, and the panel slot is freed. Both colour dialogs are destroyed without
    // handing anything back, then the panel ends Rejected and is deleted later.
    if (closing_)
        return;
    closing_ = true;
    if (ResourceState* r = State())
        if (r->controlWindow == this)
            r->controlWindow = nullptr;
    if (gear_ < SLAVE_COUNT || master_ <= 31 || bus_ < BUS_COUNT)
        DaliShell().FreePanelSlot(panelSlot);
    if (tcDialog_)
        tcDialog_->DestroyWithoutHandBack();
    if (colourDialog_)
        colourDialog_->DestroyWithoutHandBack();
    tcDialog_ = nullptr;
    colourDialog_ = nullptr;
    done(QDialog::Rejected);
    deleteLater();
}
