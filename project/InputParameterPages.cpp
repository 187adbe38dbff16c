/*
 * Builds the input-parameter property page for an input resource in two forms: the voltage page,
 * which hides deviation, report time and long action, and the general DI/AI page. On init the page
 * copies the resource address from the pane's sheet target and fills its captions and combos. Read
 * and Save send requests to the bus and master the page holds. Save packs the controls into a
 * 9-byte InputParameterRecord. OnDeviceReply accepts only frames from the destination of the last
 * request: a read reply refills the controls, and a write reply is logged as OK or failure.
 * InputParameterPageKind supplies the page factory and the reply hook for the properties pane.
 */
#include "project/InputParameterPages.h"

#include "common/AppSettings.h"
#include "common/output/LogPalette.h"
#include "link/DeviceLink.h"
#include "link/LinkShell.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "platform/MessageBox.h"
#include "project/PropertiesWnd.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Passed as the request kind of every request this page sends.
constexpr int REQUEST_KIND_INPUT_PARAMETERS = 59;

// A text of the pane in the user's language (the Chinese translator, while it is installed).
QString Tr(const char* english, const char* disambiguation = nullptr)
{
    // All texts share the CInputParameterPage context; the disambiguation separates identically
    // worded strings, such as the voltage page's "Default function".
    return QCoreApplication::translate("CInputParameterPage", english, disambiguation);
}

// Widget object names, for example Id(1354) gives "c1354". Label() finds labels by these names.
QString Id(int id) { return QStringLiteral("c%1").arg(id); }

void AppendToOutput(bool ok)
{
    // Success is logged black on white and failure black on yellow.
    if (ok)
        LinkShell()->LogOutput(0, LOG_BLACK, LOG_WHITE, Tr("OK."));
    else
        LinkShell()->LogOutput(0, LOG_BLACK, LOG_YELLOW, Tr("Failure."));
}

} // namespace

// ---------------------------------------------------------------- the record

std::uint8_t InputParameterFlags(bool mode, bool defaultFunction, int report)
{
    // Bit 7 is DI mode, bit 6 the default function, and bit 0 the low bit of the report index; DI,
    // no default and report 1 give 0x81.
    return static_cast<std::uint8_t>((mode ? 0x80 : 0) | (defaultFunction ? 0x40 : 0) | (report & 1));
}

std::array<std::uint8_t, 9> InputParameterRecord::Bytes() const
{
    // Byte 3 is always 0. The deviation is big-endian at bytes 5–6, so 300 gives 0x01, 0x2C.
    return {address, resource, flags, 0, reportTime, static_cast<std::uint8_t>(deviation >> 8),
            static_cast<std::uint8_t>(deviation & 0xFF), shortAction, longAction};
}

std::optional<InputParameterRecord> InputParameterRecord::FromReadReply(const std::uint8_t* data, std::size_t length)
{
    // A read reply is a status byte followed by the record layout, so it needs at least 10 bytes
    // starting with REPLY_OK. Byte 4 (record byte 3) is not read.
    if (!data || length < 10 || data[0] != REPLY_OK)
        return std::nullopt;
    InputParameterRecord r;
    r.address = data[1];
    r.resource = data[2];
    r.flags = data[3];
    r.reportTime = data[5];
    r.deviation = static_cast<std::uint16_t>(data[6] * 256 + data[7]);
    r.shortAction = data[8];
    r.longAction = data[9];
    return r;
}

ResourcePageKind InputParameterPageKind(bool voltage)
{
    ResourcePageKind k;
    if (voltage)
        k.make = [](CPropertiesWnd& pane) -> CPropertyPage* { return new CPropertyPageVolage(&pane); };
    else
        k.make = [](CPropertiesWnd& pane) -> CPropertyPage* { return new CPropertyPageGenele(&pane); };
    // Replies reach the page only when it casts to CInputParameterPage; other pages ignore them.
    k.reply = [](CPropertyPage* page, ReplyRecord* reply) {
        if (auto* p = qobject_cast<CInputParameterPage*>(page))
            p->OnDeviceReply(reply);
    };
    return k;
}

// ---------------------------------------------------------------- the page

CInputParameterPage::CInputParameterPage(CPropertiesWnd* pane, bool voltage)
    : CPropertyPage(QString::fromUtf8("参数")), pane_(pane), voltage_(voltage)
{
    // The two variants differ in object name.
    setObjectName(voltage ? QStringLiteral("page1487") : QStringLiteral("page107"));
    auto label = [this](int id) {
        auto* l = new QLabel(this);
        l->setObjectName(Id(id));
        return l;
    };
    auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        e->setObjectName(Id(id));
        return e;
    };
    auto combo = [this](int id) {
        auto* c = new QComboBox(this);
        c->setObjectName(Id(id));
        return c;
    };
    settingGroup_ = new QGroupBox(this);
    settingGroup_->setObjectName(Id(1353));
    radioDi = new QRadioButton(settingGroup_);
    radioDi->setObjectName(Id(1006));
    radioAi = new QRadioButton(settingGroup_);
    radioAi->setObjectName(Id(1008));
    reportCombo = combo(1007);
    shortActionCombo = combo(1012);
    longActionCombo = combo(1013);
    deviationEdit = edit(1011);
    reportTimeEdit = edit(1014);
    maxValueEdit = edit(1009);
    unitEdit = edit(1010);
    defaultBox = new QCheckBox(this);
    defaultBox->setObjectName(Id(1394));
    readButton = new QPushButton(this);
    readButton->setObjectName(Id(1000));
    saveButton = new QPushButton(this);
    saveButton->setObjectName(Id(1001));

    auto* grid = new QGridLayout(settingGroup_);
    grid->addWidget(radioDi, 0, 0);
    grid->addWidget(radioAi, 0, 1);
    grid->addWidget(label(1338), 1, 0);
    grid->addWidget(reportCombo, 1, 1);
    grid->addWidget(label(1355), 2, 0);
    grid->addWidget(reportTimeEdit, 2, 1);
    grid->addWidget(label(1354), 3, 0);
    grid->addWidget(deviationEdit, 3, 1);
    grid->addWidget(label(1333), 4, 0);
    grid->addWidget(shortActionCombo, 4, 1);
    grid->addWidget(label(1334), 5, 0);
    grid->addWidget(longActionCombo, 5, 1);
    grid->addWidget(defaultBox, 6, 0, 1, 2);

    // The resource value group stays hidden.
    valueGroup_ = new QGroupBox(this);
    valueGroup_->setObjectName(Id(1350));
    auto* valueGrid = new QGridLayout(valueGroup_);
    valueGrid->addWidget(label(1351), 0, 0);
    valueGrid->addWidget(maxValueEdit, 0, 1);
    valueGrid->addWidget(label(1352), 1, 0);
    valueGrid->addWidget(unitEdit, 1, 1);
    valueGroup_->setHidden(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(readButton);
    buttons->addWidget(saveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(settingGroup_);
    layout->addWidget(valueGroup_);
    layout->addLayout(buttons);

    // The labels must already be in the layout here, because Label() finds them by name among the
    // children.
    if (voltage_)
        for (QWidget* w : std::initializer_list<QWidget*>{deviationEdit, reportTimeEdit, longActionCombo, Label(1354),
                                                          Label(1355), Label(1334)})
            w->setHidden(true);

    connect(readButton, &QPushButton::clicked, this, &CInputParameterPage::OnRead);
    connect(saveButton, &QPushButton::clicked, this, &CInputParameterPage::OnSave);
    connect(radioDi, &QRadioButton::clicked, this, [this] { UpdateEnabling(); });
    connect(radioAi, &QRadioButton::clicked, this, [this] { UpdateEnabling(); });
    // On the voltage page the default box enables or disables every setting. On the general page
    // it affects only the action combos.
    connect(defaultBox, &QCheckBox::clicked, this, [this] {
        if (voltage_)
            UpdateEnabling();
        else
            ApplyDefaultRule();
    });
}

QLabel* CInputParameterPage::Label(int id) const
{
    return findChild<QLabel*>(Id(id));
}

int CInputParameterPage::PurposeId() const
{
    return voltage_ ? PURPOSE_VOLTAGE_INPUT_PARAMETERS : PURPOSE_INPUT_PARAMETERS;
}

void CInputParameterPage::OnInitDialog()
{
    // Loads the edits from the members before the address is copied from the sheet target.
    MembersToControls();
    if (pane_) {
        const ResourceSheetTarget& t = pane_->sheetTarget;
        bus = t.bus;
        master = t.master;
        address = t.address;
        resource = t.resource;
        resourceType = t.resourceType;
    }

    auto setText = [this](int id, const char* english) {
        if (QLabel* l = Label(id))
            l->setText(Tr(english));
    };
    settingGroup_->setTitle(Tr("Resource Setting"));
    valueGroup_->setTitle(Tr("Resource Value"));
    setText(1351, "Max Value:");
    setText(1352, "Resource Unit:");
    setText(1354, "Value Deviation:");
    setText(1355, "TimingReport:");
    setText(1334, "Long");
    readButton->setText(Tr("Read"));
    saveButton->setText(Tr("Save"));
    if (voltage_) {
        radioDi->setText(Tr("Trigger when voltage is present"));
        radioAi->setText(Tr("Trigger when voltage is absent"));
        setText(1338, "Control Target:");
        setText(1333, "Action:");
        defaultBox->setText(Tr("Default function", "voltage page"));
    } else {
        radioDi->setText(QStringLiteral("DI"));
        radioAi->setText(QStringLiteral("AI"));
        setText(1338, "ReportEn:");
        setText(1333, "Short");
        defaultBox->setText(Tr("Default function"));
    }
    // Outside the Chinese UI, the sheet's page caption and its buttons get English text.
    if (!g_chineseUi && pane_) {
        CPropertySheet* sheet = pane_->openPages.sheet;
        CPropertyPage* self = pane_->openPages.Page(PurposeId());
        if (sheet && self) {
            sheet->SetPageCaption(self, QStringLiteral("Parameters"));
            sheet->OkButton()->setText(QStringLiteral("OK"));
            sheet->CancelButton()->setText(QStringLiteral("Cancel"));
            sheet->ApplyButton()->setText(QStringLiteral("Apply"));
        }
    }

    reportCombo->clear();
    shortActionCombo->clear();
    longActionCombo->clear();
    if (voltage_) {
        reportCombo->addItems({QStringLiteral("None"), QStringLiteral("All_Output")});
        // Report defaults to index 1, and DI is checked before UpdateEnabling sets the starting
        // enable state.
        reportCombo->setCurrentIndex(1);
        shortActionCombo->addItems({QStringLiteral("None"), QStringLiteral("ON"), QStringLiteral("OFF")});
    } else {
        reportCombo->addItems({QStringLiteral("Disable"), QStringLiteral("Enable")});
        reportCombo->setCurrentIndex(1);
        shortActionCombo->addItems({QStringLiteral("None"), QStringLiteral("ON"), QStringLiteral("OFF"),
                                    QStringLiteral("ON/OFF"), QStringLiteral("UP"), QStringLiteral("DOWN")});
    }
    longActionCombo->addItems({QStringLiteral("None"), QStringLiteral("UP"), QStringLiteral("DOWN"),
                               QStringLiteral("UP/DOWN")});
    shortActionCombo->setCurrentIndex(0);
    longActionCombo->setCurrentIndex(0);
    radioDi->setChecked(true);
    UpdateEnabling();
}

void CInputParameterPage::ApplyDefaultRule()
{
    // Unchecking the default box re-enables the actions only in DI mode; in AI mode they stay as
    // they are.
    if (defaultBox->isChecked()) {
        shortActionCombo->setEnabled(false);
        longActionCombo->setEnabled(false);
    } else if (radioDi->isChecked()) {
        shortActionCombo->setEnabled(true);
        longActionCombo->setEnabled(true);
    }
}

// Returns the mode bit that OnSave writes: 1 for DI and 0 for AI. It also sets enabling as a side
// effect.
int CInputParameterPage::UpdateEnabling()
{
    if (voltage_) {
        const bool on = !defaultBox->isChecked();
        for (QWidget* w : std::initializer_list<QWidget*>{shortActionCombo, longActionCombo, reportCombo, radioDi, radioAi})
            w->setEnabled(on);
        return radioDi->isChecked() ? 1 : 0;
    }
    // An AI_4-20MA resource can only be AI: the DI radio, action combos and default box are hidden
    // and never shown again on this page.
    if (resourceType == QLatin1String("AI_4-20MA")) {
        for (QWidget* w : std::initializer_list<QWidget*>{radioDi, shortActionCombo, longActionCombo, defaultBox,
                                                          Label(1333), Label(1334)})
            w->setHidden(true);
        radioAi->setChecked(true);
        return 0;
    }
    // In DI mode the report settings are disabled and the actions are enabled, unless the default
    // box is checked.
    if (radioDi->isChecked()) {
        reportCombo->setEnabled(false);
        reportTimeEdit->setEnabled(false);
        deviationEdit->setEnabled(false);
        shortActionCombo->setEnabled(true);
        longActionCombo->setEnabled(true);
        defaultBox->setEnabled(true);
        ApplyDefaultRule();
        return 1;
    }
    reportCombo->setEnabled(true);
    reportTimeEdit->setEnabled(true);
    deviationEdit->setEnabled(true);
    shortActionCombo->setEnabled(false);
    longActionCombo->setEnabled(false);
    defaultBox->setEnabled(false);
    return 0;
}

void CInputParameterPage::MembersToControls()
{
    deviationEdit->setText(QString::number(deviation));
    reportTimeEdit->setText(QString::number(reportTime));
    maxValueEdit->setText(QString::number(maxValue));
    unitEdit->setText(unitText);
}

void CInputParameterPage::ControlsToMembers()
{
    if (voltage_)
        return;  // deviation and report time are hidden here: they travel as last read
    bool ok = false;
    // An out-of-range or non-numeric report time keeps the previous value. The deviation takes any
    // integer, and OnSave cuts it to 16 bits, so 70000 is sent as 4464.
    const int time = reportTimeEdit->text().trimmed().toInt(&ok);
    if (ok && time >= 0 && time <= 255)
        reportTime = static_cast<std::uint8_t>(time);
    else
        platform::ShowMessageBox(Tr("Please enter an integer between 0 and 255."),
                                 std::nullopt, platform::MbIcon::Warning);
    const int value = deviationEdit->text().trimmed().toInt(&ok);
    if (ok)
        deviation = value;
    else
        platform::ShowMessageBox(Tr("Please enter an integer."), std::nullopt, platform::MbIcon::Warning);
}

void CInputParameterPage::Send(std::uint8_t command, std::vector<std::uint8_t> data, const QString& logTail)
{
    // The log line is the pane's anchor text followed by the tail. The destination packs the bus
    // above the master: bus 2, master 5 gives 0x0205. It is kept so replies can be matched.
    const QString head = pane_ ? pane_->AnchorText(0) : QString();
    const std::uint32_t destination = (static_cast<std::uint32_t>(bus) << 8) | master;
    SendRequest request = MakeRequest(bus, destination, command, data, PurposeId(), g_comTimeout.load(),
                                      (head + logTail).toStdString(), REQUEST_KIND_INPUT_PARAMETERS);
    pendingDestination_ = destination;
    Link().Send(request);
}

void CInputParameterPage::OnRead()
{
    // A read sends only the address and resource.
    Send(CMD_READ_INPUT_PARAMETERS, {address, resource}, Tr(">Read Variables ... "));
}

void CInputParameterPage::OnSave()
{
    ControlsToMembers();
    const bool defaultFunction = defaultBox->isChecked();
    // UpdateEnabling both gives the mode bit and reapplies the enable rules before packing.
    const int mode = UpdateEnabling();
    InputParameterRecord r;
    r.address = address;
    r.resource = resource;
    r.flags = InputParameterFlags(mode != 0, defaultFunction, reportCombo->currentIndex());
    r.reportTime = reportTime;
    r.deviation = static_cast<std::uint16_t>(deviation & 0xFFFF);
    r.shortAction = static_cast<std::uint8_t>(shortActionCombo->currentIndex());
    r.longAction = static_cast<std::uint8_t>(longActionCombo->currentIndex());
    const auto bytes = r.Bytes();
    Send(CMD_INPUT_PARAMETERS, {bytes.begin(), bytes.end()}, Tr(">Set Variables ... "));
}

void CInputParameterPage::OnDeviceReply(ReplyRecord* reply)
{
    if (!reply)
        return;
    // Only the controller the request went to answers it: another's frame is a failed reply.
    if ((reply->source & 0xFFFF) != pendingDestination_) {
        AppendToOutput(false);
        return;
    }
    if (reply->command == CMD_READ_INPUT_PARAMETERS) {
        const auto r = InputParameterRecord::FromReadReply(reply->data, reply->length);
        if (!r) {
            AppendToOutput(false);
            return;
        }
        radioDi->setChecked((r->flags & 0x80) != 0);
        radioAi->setChecked((r->flags & 0x80) == 0);
        defaultBox->setChecked((r->flags & 0x40) != 0);
        reportCombo->setCurrentIndex(r->flags & 1);
        reportTime = r->reportTime;
        deviation = r->deviation;
        // An action index beyond the combo's items leaves the combo with no selection.
        shortActionCombo->setCurrentIndex(r->shortAction < shortActionCombo->count() ? r->shortAction : -1);
        longActionCombo->setCurrentIndex(r->longAction < longActionCombo->count() ? r->longAction : -1);
        AppendToOutput(true);
        // The report time and deviation were stored in members, so MembersToControls copies them
        // into the edits after enabling is refreshed.
        UpdateEnabling();
        MembersToControls();
        return;
    }
    // Any other reply is logged as success only when it answers the write command with a REPLY_OK
    // status byte.
    AppendToOutput(reply->command == CMD_INPUT_PARAMETERS && reply->length >= 1 && reply->data &&
                   reply->data[0] == REPLY_OK);
}
