/*
 * A property page for one key of a DALI input device. It edits the key's target, on-value,
 * short-press and long-press actions and report flag, and for a colour-temperature key also its
 * coolest and warmest values. Read clears the controls and starts a worker that queries the key.
 * Answers come back one by one through OnDeviceReply, which fills the controls. Save starts a
 * worker that takes each value from the controls and stores it with DTR frames plus an opcode. The
 * g_keyTc* atomics pass state from the read worker to the reply handler.
 */
#include "dali/DaliKeyPage.h"

#include "common/AppSettings.h"
#include "dali/DaliShell.h"
#include "dali/DialogValue.h"
#include "dali/TcKelvinToMirek.h"
#include "link/Purposes.h"
#include "link/ReplyEvents.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

// Written by KeyReadThreadProc before each temperature pass (0 for coolest, 1 for warmest), so the
// 0x9C answer handler knows which member to fill.
std::atomic<std::uint8_t> g_keyTcWarmest{0};
// Holds the 0x9D answer until 0x9C completes the 16-bit value. It is reset to 255 before each
// pass, so a missing 0x9D answer yields a high byte of 0xFF.
std::atomic<std::uint8_t> g_keyTcHigh{255};
std::atomic<std::uint8_t> g_keyTcLow{255};

// EditTc hands the value in and out through g_dialogValue around this call. The default runs the
// converter dialog modally, and the function can be replaced or emptied.
std::function<void(QWidget* parent)> CDALIKey::runConverter = [](QWidget* parent) {
    TcKelvinToMirek dialog(parent);
    dialog.exec();
};

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CDALIKey", text);
}

// Combo indices from this list are compared with the KEY_TARGET_* constants and index this array
// for targetLabel, so its order must match those constants.
const char* const kTargetTypes[] = {"Address", "Group", "Sence", "Broadcast", "Mask"};

// The opcodes whose answer byte the page reads.
bool ReadsAnswer(int kind)
{
    switch (kind) {
    case 0xF0: case 0xF1: case 0xF2: case 0xF3: case 0xF4: case 0x9C: case 0x9D: return true;
    default: return false;
    }
}

void Fill(QComboBox* combo, const QStringList& items, int selected)
{
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(selected);
}

int Sel(const QComboBox* combo)
{
    return combo->currentIndex();
}

// No selection (-1, for example a control that OnRead cleared and no answer refilled) is sent as
// 255.
std::uint8_t SelByte(const QComboBox* combo)
{
    const int i = combo->currentIndex();
    return i < 0 ? 255 : static_cast<std::uint8_t>(i);
}

} // namespace

namespace dali {

// Packs type and number into the target byte. For example, address 10 gives 10, group 3 gives
// 64+3=67 and scene 5 gives 80+5=85. Broadcast gives 255 whatever the number, and an empty number
// also gives 255. Any other type outside address..scene gives 253.
std::uint8_t KeyTargetCode(int typeIndex, int numberIndex)
{
    if (typeIndex == KEY_TARGET_BROADCAST)
        return 255;
    if (typeIndex < KEY_TARGET_ADDRESS || typeIndex > KEY_TARGET_SCENE)
        return 253;
    if (numberIndex < 0)
        return 255;
    const int base = typeIndex == KEY_TARGET_GROUP ? 64 : typeIndex == KEY_TARGET_SCENE ? 80 : 0;
    return static_cast<std::uint8_t>(base + numberIndex);
}

// Builds 117 entries: index 0 is OFF, 1..100 are percentages and 101..116 are scenes 0..15. That
// is why an index above 100 means a scene elsewhere, and why replies are accepted only below 117.
QStringList KeyOnValueItems()
{
    QStringList items{QStringLiteral("OFF")};
    for (int p = 1; p <= 100; ++p)
        items << QStringLiteral("ON %1%").arg(p);
    for (int s = 0; s < 16; ++s)
        items << QStringLiteral("Goto Scene %1").arg(s);
    return items;
}

// A scene gets 2 entries. Otherwise there are 6, and a TC key gets 10. Indices 6..9 are the
// TC-only modes that OnLongPressChanged checks, and 10 bounds the accepted short-press answer.
QStringList KeyShortPressItems(bool scene, bool tcKey)
{
    if (scene)
        return {QStringLiteral("None"), QStringLiteral("ON")};
    QStringList items{QStringLiteral("None"), QStringLiteral("ON"),  QStringLiteral("OFF"),
                      QStringLiteral("ON/OFF"), QStringLiteral("UP"), QStringLiteral("DOWN")};
    if (tcKey)
        items << QStringLiteral("SWITCH") << QStringLiteral("DIMMING") << QStringLiteral("DT8_TC")
              << QStringLiteral("DT8_RGBW");
    return items;
}

QStringList KeyLongPressItems(bool scene)
{
    if (scene)
        return {QStringLiteral("None")};
    return {QStringLiteral("None"), QStringLiteral("UP"), QStringLiteral("DOWN"), QStringLiteral("UP/DOWN")};
}

// Runs on the worker. DTR0 selects the key for every following query, and any failed send ends the
// pass. The reply handler tells answers apart by opcode. 0xF1 comes first because handling it
// rebuilds the press lists, which the later 0xF4, 0xF2 and 0xF3 answers then set.
void KeyReadThreadProc(ForwardingRun& run, std::uint8_t address, std::uint8_t keyNumber)
{
    if (!run.Send(DtrStep(FRAME_DTR0, keyNumber)))
        return;
    for (std::uint8_t op : {0xF1, 0xF4, 0xF2, 0xF3, 0xF0})
        if (!run.Send(OpcodeStep(FWD_APP_QUERY, address, op)))
            return;
    // Coolest pass first, then warmest. Each pass sends 0xF5 or 0xF6, then queries the high byte
    // (0x9D) and then the low byte (0x9C), so 0x9C always completes a value.
    for (std::uint8_t which : {0, 1}) {
        g_keyTcWarmest = which;
        g_keyTcHigh = 255;
        g_keyTcLow = 255;
        if (!run.Send(OpcodeStep(FWD_APP, address, which ? 0xF6 : 0xF5)) ||
            !run.Send(OpcodeStep(FWD_QUERY, address, 0x9D)) || !run.Send(OpcodeStep(FWD_QUERY, address, 0x9C)))
            return;
    }
}

} // namespace dali

using namespace dali;

// Only builds and wires the widgets. The combos stay empty until OnInitDialog fills them.
CDALIKey::CDALIKey(InputPageTarget target, QWidget* parent)
    : CPropertyPage(QStringLiteral("Parameters"), parent),
      target_(std::move(target)),
      worker_(this, &g_daliKeyEvent, PURPOSE_DALI_KEY, "DaliKey")
{
    setObjectName(QStringLiteral("page495"));
    auto* grid = new QGridLayout(this);
    auto combo = [this](int id) {
        auto* c = new QComboBox(this);
        c->setObjectName(QStringLiteral("combo%1").arg(id));
        return c;
    };
    auto label = [this](int id, const char* text) {
        auto* l = new QLabel(Tr(text), this);
        l->setObjectName(QStringLiteral("label%1").arg(id));
        return l;
    };
    auto button = [this](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QStringLiteral("button%1").arg(id));
        return b;
    };
    // The numeric ids become object names such as "combo1004", so each widget can be found by
    // name.
    keyNumberCombo = combo(1004);
    targetTypeCombo = combo(1003);
    targetNumberCombo = combo(1006);
    shortPressCombo = combo(1008);
    longPressCombo = combo(1009);
    onValueCombo = combo(1010);
    reportCombo = combo(1011);
    targetLabel = label(1213, "Address");
    coolestEdit = new QLineEdit(this);
    coolestEdit->setObjectName(QStringLiteral("edit1393"));
    coolestEdit->setReadOnly(true);
    warmestEdit = new QLineEdit(this);
    warmestEdit->setObjectName(QStringLiteral("edit1395"));
    warmestEdit->setReadOnly(true);
    coolestButton = button(1392, QStringLiteral("..."));
    warmestButton = button(1396, QStringLiteral("..."));
    readButton = button(1000, Tr("Read"));
    saveButton = button(1001, Tr("Save"));
    QLabel* coolestLabel = label(1391, "TcCoolest");
    QLabel* warmestLabel = label(1394, "TcWarmest");

    int row = 0;
    grid->addWidget(label(1330, "Key Number"), row, 0);
    grid->addWidget(keyNumberCombo, row++, 1, 1, 2);
    grid->addWidget(label(1331, "Targer"), row, 0);
    grid->addWidget(targetTypeCombo, row++, 1, 1, 2);
    grid->addWidget(targetLabel, row, 0);
    grid->addWidget(targetNumberCombo, row++, 1, 1, 2);
    grid->addWidget(label(1332, "OnValue"), row, 0);
    grid->addWidget(onValueCombo, row++, 1, 1, 2);
    grid->addWidget(label(1333, "Short"), row, 0);
    grid->addWidget(shortPressCombo, row++, 1, 1, 2);
    grid->addWidget(label(1334, "Long"), row, 0);
    grid->addWidget(longPressCombo, row++, 1, 1, 2);
    grid->addWidget(label(1335, "Report"), row, 0);
    grid->addWidget(reportCombo, row++, 1, 1, 2);
    grid->addWidget(coolestLabel, row, 0);
    grid->addWidget(coolestEdit, row, 1);
    grid->addWidget(coolestButton, row++, 2);
    grid->addWidget(warmestLabel, row, 0);
    grid->addWidget(warmestEdit, row, 1);
    grid->addWidget(warmestButton, row++, 2);
    grid->addWidget(readButton, row, 1);
    grid->addWidget(saveButton, row++, 2);
    grid->setRowStretch(row, 1);
    // OnInitDialog shows these six widgets only for a TC key.
    tcControls_ = {coolestLabel, coolestEdit, coolestButton, warmestLabel, warmestEdit, warmestButton};

    // QComboBox::activated fires only on user choice, not on setCurrentIndex. Code that sets an
    // index itself, as OnDeviceReply does, calls these handlers directly.
    connect(targetTypeCombo, &QComboBox::activated, this, [this] { OnTargetTypeChanged(); });
    connect(onValueCombo, &QComboBox::activated, this, [this] { OnOnValueChanged(); });
    connect(shortPressCombo, &QComboBox::activated, this, [this] { OnShortPressChanged(); });
    connect(longPressCombo, &QComboBox::activated, this, [this] { OnLongPressChanged(); });
    connect(readButton, &QPushButton::clicked, this, [this] { OnRead(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(coolestButton, &QPushButton::clicked, this, [this] { OnEditCoolest(); });
    connect(warmestButton, &QPushButton::clicked, this, [this] { OnEditWarmest(); });
}

CDALIKey::~CDALIKey() = default;

// Depends on the shell's current slave selection at call time, so the press lists and the save
// check follow whatever is selected then.
bool CDALIKey::IsTcKey() const
{
    return DaliShell().SelectedSlaveType() == KEY_TC_DEVICE_TYPE;
}

void CDALIKey::OnInitDialog()
{
    bus = target_.bus;
    master = target_.master;
    address = target_.address;
    keyNumber = target_.resource;
    // Only the Chinese UI renames the page, and only the other UI sets English sheet button texts.
    // Without a sheet, both steps are skipped.
    if (g_chineseUi && Sheet())
        Sheet()->SetPageCaption(this, QStringLiteral("参数"));
    if (!g_chineseUi && Sheet()) {
        Sheet()->OkButton()->setText(QStringLiteral("OK"));
        Sheet()->CancelButton()->setText(QStringLiteral("Cancel"));
        Sheet()->ApplyButton()->setText(QStringLiteral("Apply"));
    }
    Fill(keyNumberCombo, {QStringLiteral("Key %1").arg(keyNumber + 1)}, 0);
    QStringList numbers;
    for (int n = 0; n < 64; ++n)
        numbers << QString::number(n);
    Fill(targetNumberCombo, numbers, 0);
    // Index 100 is "ON 100%", a non-scene value, so the press lists below are filled in their
    // non-scene form.
    Fill(onValueCombo, KeyOnValueItems(), 100);
    QStringList types;
    for (const char* t : kTargetTypes)
        types << QString::fromLatin1(t);
    Fill(targetTypeCombo, types, 0);
    FillLongPress(false);
    FillShortPress(false);
    const bool tc = IsTcKey();
    for (QWidget* w : tcControls_)
        w->setVisible(tc);
    Fill(reportCombo, {QStringLiteral("Disable"), QStringLiteral("Enable")}, 1);
    targetLabel->setText(QStringLiteral("Address"));
    ShowMembers();
}

void CDALIKey::ShowMembers()
{
    coolestEdit->setText(QString::number(tcCoolest));
    warmestEdit->setText(QString::number(tcWarmest));
}

void CDALIKey::FillShortPress(bool scene)
{
    Fill(shortPressCombo, KeyShortPressItems(scene, IsTcKey()), 0);
}

void CDALIKey::FillLongPress(bool scene)
{
    Fill(longPressCombo, KeyLongPressItems(scene), 0);
}

// Rebuilds the number list: 64 addresses, 16 groups or scenes, or a single "None" for broadcast
// and mask. A scene target shrinks both press lists and disables the on-value. The trailing
// OnOnValueChanged then refills the press lists again, resetting both selections to index 0.
void CDALIKey::OnTargetTypeChanged()
{
    const int type = Sel(targetTypeCombo);
    if (type != KEY_TARGET_SCENE) {
        FillShortPress(false);
        FillLongPress(false);
    }
    onValueCombo->setEnabled(true);
    QStringList numbers;
    switch (type) {
    case KEY_TARGET_ADDRESS:
        for (int n = 0; n < 64; ++n)
            numbers << QString::number(n);
        break;
    case KEY_TARGET_GROUP:
    case KEY_TARGET_SCENE:
        for (int n = 0; n < 16; ++n)
            numbers << QString::number(n);
        break;
    default:
        numbers << QStringLiteral("None");
        break;
    }
    if (type == KEY_TARGET_SCENE) {
        FillShortPress(true);
        FillLongPress(true);
        onValueCombo->setEnabled(false);
    }
    Fill(targetNumberCombo, numbers, 0);
    // A cleared combo returns -1, which would index outside kTargetTypes.
    if (type >= 0 && type < 5)
        targetLabel->setText(QString::fromLatin1(kTargetTypes[type]));
    OnOnValueChanged();
    ShowMembers();
}

void CDALIKey::OnOnValueChanged()
{
    // A scene applies either through a "Goto Scene" on-value (index 101..116) or a scene target.
    // Refilling resets both press selections.
    const bool scene = Sel(onValueCombo) > 100 || Sel(targetTypeCombo) == KEY_TARGET_SCENE;
    FillShortPress(scene);
    FillLongPress(scene);
    ShowMembers();
}

void CDALIKey::OnShortPressChanged()
{
    // With a scene on-value, the short press may be only None or ON, so any higher index falls
    // back to ON.
    if (Sel(onValueCombo) > 100 && Sel(shortPressCombo) > 1)
        shortPressCombo->setCurrentIndex(1);
}

void CDALIKey::OnLongPressChanged()
{
    // Long press is forced to None when the on-value is a scene or the short press is a TC mode
    // (index 6..9).
    if ((Sel(onValueCombo) > 100 || Sel(shortPressCombo) > 5) && Sel(longPressCombo) > 0)
        longPressCombo->setCurrentIndex(0);
}

void CDALIKey::OnRead()
{
    // The list shapes are set for an address target before every selection is cleared to -1.
    // Answers can then select indices in them, and controls that get no answer stay empty.
    targetTypeCombo->setCurrentIndex(KEY_TARGET_ADDRESS);
    OnOnValueChanged();
    for (QComboBox* c : {targetTypeCombo, targetNumberCombo, shortPressCombo, longPressCombo, onValueCombo, reportCombo})
        c->setCurrentIndex(-1);
    tcCoolest = 1;
    tcWarmest = 1;
    ShowMembers();
    const QString log = target_.idText + Tr(">Read Key%1 Variables ... ").arg(keyNumber + 1);
    // Address and key are copied by value into the worker's closure.
    worker_.Start(target_, log, [address = address, key = keyNumber](ForwardingRun& run) {
        KeyReadThreadProc(run, address, key);
    });
}

void CDALIKey::OnSave()
{
    // The values must be nonzero with warmest at least coolest. For example, coolest 100 with
    // warmest 200 passes, but 200 with 100, or any 0, is refused and nothing is sent.
    if (IsTcKey() && (tcWarmest < tcCoolest || tcWarmest == 0 || tcCoolest == 0)) {
        platform::ShowMessageBox(
            Tr("Data error! the Coolest must be less than or equal to Warmest,and not equal to zero."), std::nullopt,
            platform::MbIcon::Warning, platform::MbButtons::OkCancel);
        return;
    }
    const QString log = target_.idText + Tr(">Save Key%1 Variables ... ").arg(keyNumber + 1);
    QPointer<CDALIKey> self(this);
    worker_.Start(target_, log, [self, address = address, key = keyNumber](ForwardingRun& run) {
        if (!run.Send(DtrStep(FRAME_DTR0, key)))
            return;
        // Each value is taken from the controls when its frames are built.
        struct Setting {
            std::uint8_t opcode;
            bool word;
        };
        // Stores go in order: target, on-value, short, long, report, then the two 16-bit
        // temperatures. Each entry loads DTR1, plus DTR2 for words, then stores with its opcode.
        // For example, warmest 370 (0x172) sends DTR1 0x72 and DTR2 0x01.
        const Setting settings[] = {{0xE0, false}, {0xE5, false}, {0xE1, false}, {0xE2, false},
                                    {0xE3, false}, {0xE9, true},  {0xEA, true}};
        for (const Setting& s : settings) {
            std::uint32_t value = 0;
            std::uint8_t opcode = s.opcode;
            // A stopped run, or a failed read of the controls, ends the save before that setting's
            // frames.
            if (!run.ShouldRun() || !run.Read([&] {
                    CDALIKey* p = self.data();
                    switch (s.opcode) {
                    case 0xE0: value = KeyTargetCode(Sel(p->targetTypeCombo), Sel(p->targetNumberCombo)); break;
                    case 0xE5: value = SelByte(p->onValueCombo); break;
                    case 0xE1: value = SelByte(p->shortPressCombo); break;
                    case 0xE2: value = SelByte(p->longPressCombo); break;
                    case 0xE3:
                        value = SelByte(p->reportCombo);
                        // Report has no data of its own, so the opcode carries it. Index 0
                        // "Disable" sends 0xE4; "Enable", or 255 for no selection, sends 0xE3.
                        opcode = value != 0 ? 0xE3 : 0xE4;
                        break;
                    case 0xE9: value = p->tcCoolest; break;
                    case 0xEA: value = p->tcWarmest; break;
                    default: break;
                    }
                }))
                return;
            if (!run.Send(DtrStep(FRAME_DTR1, static_cast<std::uint8_t>(value & 0xFF))))
                return;
            if (s.word && !run.Send(DtrStep(FRAME_DTR2, static_cast<std::uint8_t>((value >> 8) & 0xFF))))
                return;
            if (!run.Send(OpcodeStep(FWD_APP_STORE, address, opcode)))
                return;
        }
    });
}

// If runConverter is empty, the value goes out and back through g_dialogValue unchanged, but is
// still redisplayed.
void CDALIKey::EditTc(std::uint32_t& value)
{
    g_dialogValue = static_cast<int>(value);
    if (runConverter)
        runConverter(this);
    value = static_cast<std::uint32_t>(g_dialogValue);
    ShowMembers();
}

void CDALIKey::OnEditCoolest()
{
    EditTc(tcCoolest);
}

void CDALIKey::OnEditWarmest()
{
    EditTc(tcWarmest);
}

// Replies for another bus or master return before worker_.Release(). Every other reply for this
// page, including failures, ends in that release.
void CDALIKey::OnDeviceReply(ReplyRecord* reply)
{
    const ForwardReply r = ReadForwardReply(reply, bus, master);
    switch (r.kind) {
    case ForwardReplyKind::NotOurs:
        return;
    case ForwardReplyKind::Refused:
        AppendForwardFailure();
        break;
    case ForwardReplyKind::AnsweredWithoutByte:
        if (ReadsAnswer(r.requestKind))
            AppendForwardFailure();
        break;
    case ForwardReplyKind::Answered: {
        const std::uint8_t v = r.answer;
        switch (r.requestKind) {
        case 0xF1: {
            // OnTargetTypeChanged runs first to rebuild the number list for the decoded type. The
            // number is applied only for address, group and scene, because broadcast and mask have
            // no number.
            const InputTarget t = DecodeInputTarget(v);
            int type = -1;
            switch (t.kind) {
            case InputTargetKind::Short: type = KEY_TARGET_ADDRESS; break;
            case InputTargetKind::Group: type = KEY_TARGET_GROUP; break;
            case InputTargetKind::Scene: type = KEY_TARGET_SCENE; break;
            case InputTargetKind::Broadcast: type = KEY_TARGET_BROADCAST; break;
            case InputTargetKind::Mask: type = KEY_TARGET_MASK; break;
            case InputTargetKind::Unknown: break;
            }
            if (type >= 0) {
                targetTypeCombo->setCurrentIndex(type);
                OnTargetTypeChanged();
                if (type <= KEY_TARGET_SCENE)
                    targetNumberCombo->setCurrentIndex(t.number);
            }
            break;
        }
        case 0xF4:
            // Values 117 and above fall outside the on-value list and are ignored.
            // OnOnValueChanged reshapes the press lists before the 0xF2 and 0xF3 answers arrive.
            if (v < 117) {
                onValueCombo->setCurrentIndex(v);
                OnOnValueChanged();
            }
            break;
        case 0xF2:
            // 10 is the longest list. A value the current list lacks clears the selection; for
            // example, 7 against a non-TC list of 6 gives -1.
            if (v < 10)
                shortPressCombo->setCurrentIndex(v < shortPressCombo->count() ? v : -1);
            break;
        case 0xF3:
            if (v < 4)
                longPressCombo->setCurrentIndex(v < longPressCombo->count() ? v : -1);
            break;
        case 0xF0:
            // Only bit 0 of the answer is used.
            reportCombo->setCurrentIndex((v & 1) ? 1 : 0);
            break;
        case 0x9D:
            g_keyTcHigh = v;
            break;
        case 0x9C: {
            g_keyTcLow = v;
            // The high byte from 0x9D is combined with this low byte. For example, 0x01 and 0x72
            // give 370.
            const std::uint32_t value = (static_cast<std::uint32_t>(g_keyTcHigh.load()) << 8) | v;
            // The warmest pass is the read's last step, so its completion logs success for the
            // whole read.
            if (g_keyTcWarmest.load() == 1) {
                tcWarmest = value;
                AppendForwardOk();
            } else {
                tcCoolest = value;
            }
            ShowMembers();
            break;
        }
        default:
            break;
        }
        break;
    }
    case ForwardReplyKind::Done:
        // 0xEA is the last store of a save, so its completion logs success for the whole save.
        if (r.requestKind == 0xEA)
            AppendForwardOk();
        break;
    case ForwardReplyKind::NoAnswer:
    case ForwardReplyKind::Waiting:
        break;
    }
    worker_.Release();
}

void CDALIKey::StopWorker()
{
    worker_.StopClosing();
}
