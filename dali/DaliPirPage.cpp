/*
 * Builds and drives the parameters page of a DALI presence detector. The constructor lays out four
 * combos, a read-only CDS field and three buttons, with Read and Save disabled until OnInitDialog
 * has copied the target's bus, master, address and resource and FillCombos has filled the lists.
 * Read and Save hand a sequence of forwarded frames to the ForwardingWorker, and Save pulls the
 * combo values back through run.Read as the sequence goes on. The CDS query goes straight to
 * Link(). Every reply comes to OnDeviceReply, which sorts it by the request kind it carries.
 */
#include "dali/DaliPirPage.h"

#include "common/AppSettings.h"
#include "common/output/LogPalette.h"
#include "dali/DaliShell.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/ReplyEvents.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace dali;

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CDaliPir", text);
}

// The request kinds that expect an answer byte: the queries 0xA0, 0xA1, 0xA2 and 0xA5 and the
// application query 0xF0. An AnsweredWithoutByte reply to one of these is logged as a failure; to
// a store it is not.
bool ReadsAnswer(int kind)
{
    return kind == 0xA0 || kind == 0xA1 || kind == 0xA2 || kind == 0xA5 || kind == 0xF0;
}

// A combo without selection gives 255, otherwise its index. The index is the value because every
// list starts at 0: levels 0..254, fades 0..15, and Disable 0 / Enable 1.
std::uint8_t SelByte(const QComboBox* combo)
{
    const int i = combo->currentIndex();
    return i < 0 ? 255 : static_cast<std::uint8_t>(i);
}

// An index the combo has no item for leaves it without selection.
void Select(QComboBox* combo, int index)
{
    // Example: an answer of 255 for the level lists, which hold 255 items (0..254), fails 255 <
    // 255 and clears the combo.
    combo->setCurrentIndex(index < combo->count() ? index : -1);
}

} // namespace

CDaliPir::CDaliPir(InputPageTarget target, QWidget* parent)
    : CPropertyPage(QStringLiteral("Parameters"), parent),
      target_(std::move(target)),
      worker_(this, &g_daliPirEvent, PURPOSE_DALI_PIR, "DaliPir")
{
    setObjectName(QStringLiteral("page590"));
    auto* grid = new QGridLayout(this);
    // Each helper names its control from its id, e.g. combo(1003) becomes "combo1003".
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
    auto button = [this](int id, const char* text) {
        auto* b = new QPushButton(Tr(text), this);
        b->setObjectName(QStringLiteral("button%1").arg(id));
        return b;
    };
    maxLevelCombo = combo(1003);
    minLevelCombo = combo(1004);
    fadeTimeCombo = combo(1005);
    reportCombo = combo(1011);
    cdsValueEdit = new QLineEdit(this);
    cdsValueEdit->setObjectName(QStringLiteral("edit1220"));
    cdsValueEdit->setReadOnly(true);
    readButton = button(1000, "Read");
    saveButton = button(1001, "Save");
    queryButton = button(1063, "Query");
    // Kept off until FillCombos runs. Saving empty combos would send 255 for every setting.
    readButton->setEnabled(false);
    saveButton->setEnabled(false);

    int row = 0;
    grid->addWidget(label(1210, "CDS/Max Level"), row, 0);
    grid->addWidget(maxLevelCombo, row++, 1);
    grid->addWidget(label(1211, "CDS/Min Level"), row, 0);
    grid->addWidget(minLevelCombo, row++, 1);
    grid->addWidget(label(1212, "Delay/Fade Time"), row, 0);
    grid->addWidget(fadeTimeCombo, row, 1);
    auto* unit = new QLabel(QStringLiteral("*10S"), this);
    unit->setObjectName(QStringLiteral("label1349"));
    grid->addWidget(unit, row++, 2);
    grid->addWidget(label(1335, "Report"), row, 0);
    grid->addWidget(reportCombo, row++, 1);
    grid->addWidget(readButton, row, 0);
    grid->addWidget(saveButton, row++, 1);
    grid->addWidget(label(1368, "Query CDS Value"), row++, 0, 1, 3);
    grid->addWidget(label(1348, "CDS Value"), row, 0);
    grid->addWidget(cdsValueEdit, row, 1);
    grid->addWidget(queryButton, row++, 2);
    grid->setRowStretch(row, 1);

    connect(readButton, &QPushButton::clicked, this, [this] { OnRead(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(queryButton, &QPushButton::clicked, this, [this] { OnQueryCds(); });
}

CDaliPir::~CDaliPir() = default;

void CDaliPir::OnInitDialog()
{
    // These copies are what OnQueryCds addresses and what OnRead and OnSave capture into their
    // worker steps, so they must be set before any button can act.
    bus = target_.bus;
    master = target_.master;
    address = target_.address;
    resource = target_.resource;
    if (CPropertySheet* sheet = Sheet()) {
        if (g_chineseUi) {
            sheet->SetPageCaption(this, QStringLiteral("参数"));
            if (CPropertyPage* scenes = target_.ScenePage())
                sheet->SetPageCaption(scenes, QStringLiteral("场景"));
        } else {
            sheet->OkButton()->setText(QStringLiteral("OK"));
            sheet->CancelButton()->setText(QStringLiteral("Cancel"));
            sheet->ApplyButton()->setText(QStringLiteral("Apply"));
        }
    }
    FillCombos();
}

// The four lists are complete before Read and Save are enabled.
void CDaliPir::FillCombos()
{
    QStringList levels;
    // 255 level texts, 0..254, so an index equals the level. An answer of 255 has no item and
    // leaves the combo empty (see Select).
    for (int n = 0; n < 255; ++n)
        levels << QString::number(n);
    QStringList fades;
    for (int n = 0; n < 16; ++n)
        fades << QString::number(n);
    for (QComboBox* c : {maxLevelCombo, minLevelCombo, fadeTimeCombo, reportCombo}) {
        // Updates stay off while the lists are cleared and refilled, and are turned back on with
        // one repaint at the end.
        c->setUpdatesEnabled(false);
        c->clear();
    }
    maxLevelCombo->addItems(levels);
    maxLevelCombo->setCurrentIndex(20);
    minLevelCombo->addItems(levels);
    minLevelCombo->setCurrentIndex(20);
    fadeTimeCombo->addItems(fades);
    fadeTimeCombo->setCurrentIndex(6);
    reportCombo->addItems({QStringLiteral("Disable"), QStringLiteral("Enable")});
    reportCombo->setCurrentIndex(0);
    for (QComboBox* c : {maxLevelCombo, minLevelCombo, fadeTimeCombo, reportCombo}) {
        c->setUpdatesEnabled(true);
        c->update();
    }
    readButton->setEnabled(true);
    saveButton->setEnabled(true);
}

void CDaliPir::OnRead()
{
    // Cleared first so a setting whose answer never arrives shows empty instead of an old value.
    for (QComboBox* c : {maxLevelCombo, minLevelCombo, fadeTimeCombo, reportCombo})
        c->setCurrentIndex(-1);
    const QString log = target_.idText + Tr(">Read Variables ... ");
    // Address and resource are captured by value, so the steps do not read the page's members.
    // DTR0 is set to the resource, then 0xA1, 0xA2 and 0xA5 are queried and 0xF0 is sent as an
    // application query. A failed Send ends the sequence.
    worker_.Start(target_, log, [address = address, resource = resource](ForwardingRun& run) {
        if (!run.Send(DtrStep(FRAME_DTR0, resource)))
            return;
        for (std::uint8_t op : {0xA1, 0xA2, 0xA5})
            if (!run.Send(OpcodeStep(FWD_QUERY, address, op)))
                return;
        run.Send(OpcodeStep(FWD_APP_QUERY, address, 0xF0));
    });
}

void CDaliPir::OnSave()
{
    const QString log = target_.idText + Tr(">SaveVariables ... ");
    QPointer<CDaliPir> self(this);
    // The four settings are stored in turn: read the combo through run.Read, load the value into
    // DTR0, then store it. Max uses 0x2A, min 0x2B and fade time 0x2E. Report uses an application
    // store of 0xE3 when the value is non-zero and 0xE4 for 0, e.g. Enable (1) gives 0xE3.
    worker_.Start(target_, log, [self, address = address, resource = resource](ForwardingRun& run) {
        if (!run.Send(DtrStep(FRAME_DTR0, resource)))
            return;
        for (int setting = 0; setting < 4; ++setting) {
            std::uint8_t value = 255;
            // ShouldRun is checked before the page's combos are touched, so a stopped run ends
            // without reading them.
            if (!run.ShouldRun() || !run.Read([&] {
                    QComboBox* combos[] = {self->maxLevelCombo, self->minLevelCombo, self->fadeTimeCombo,
                                           self->reportCombo};
                    value = SelByte(combos[setting]);
                }))
                return;
            if (!run.Send(DtrStep(FRAME_DTR0, value)))
                return;
            const ForwardStep store = setting == 0   ? OpcodeStep(FWD_CONFIG, address, 0x2A)
                                      : setting == 1 ? OpcodeStep(FWD_CONFIG, address, 0x2B)
                                      : setting == 2 ? OpcodeStep(FWD_CONFIG, address, 0x2E)
                                                     : OpcodeStep(FWD_APP_STORE, address, value != 0 ? 0xE3 : 0xE4);
            if (!run.Send(store))
                return;
        }
    });
}

void CDaliPir::OnQueryCds()
{
    // A single query 0xA0 with the detector's device type, sent outside the worker. Its request
    // kind 0xA0 is what sends the answer to the CDS field in OnDeviceReply.
    const Bytes data = ForwardOpcode(FWD_QUERY, InputDeviceType(bus, master, address), address, 0xA0);
    SendRequest request = MakeRequest(bus, MakeDeviceAddress(bus, master), CMD_FORWARD_DALI_FRAME, data,
                                      PURPOSE_DALI_PIR, g_comTimeout.load(),
                                      (target_.idText + Tr(">Read CDS value ... ")).toStdString(), 0xA0);
    Link().Send(request);
    // The old value is cleared once the request is out, so the field stays empty until the answer
    // comes.
    cdsValueText.clear();
    cdsValueEdit->setText(cdsValueText);
}

void CDaliPir::OnDeviceReply(ReplyRecord* reply)
{
    // The reply is classified against this page's bus and master; NotOurs leaves the page and
    // worker untouched.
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
    case ForwardReplyKind::Answered:
        switch (r.requestKind) {
        case 0xA1: Select(maxLevelCombo, r.answer); break;
        case 0xA2: Select(minLevelCombo, r.answer); break;
        // The fade time sits in the high nibble, e.g. an answer of 0x63 selects 6.
        case 0xA5: Select(fadeTimeCombo, r.answer >> 4); break;
        // 0xF0 is the last step of a read, so its answer also logs the read as OK.
        case 0xF0:
            reportCombo->setCurrentIndex((r.answer & 1) ? 1 : 0);
            AppendForwardOk();
            break;
        case 0xA0:
            cdsValueText = QString::number(r.answer);
            DaliShell().LogOutput(0, LOG_BLACK, LOG_WHITE, QStringLiteral(" Value=") + cdsValueText);
            cdsValueEdit->setText(cdsValueText);
            break;
        default:
            break;
        }
        break;
    case ForwardReplyKind::Done:
        // 0xE3 and 0xE4 are the report store that ends a save, so only that completion logs OK.
        if (r.requestKind == 0xE3 || r.requestKind == 0xE4)
            AppendForwardOk();
        break;
    case ForwardReplyKind::NoAnswer:
    case ForwardReplyKind::Waiting:
        break;
    }
    // Reached for every kind but NotOurs, including failures and replies without an answer.
    worker_.Release();
}

void CDaliPir::StopThreads()
{
    worker_.StopClosing();
}
