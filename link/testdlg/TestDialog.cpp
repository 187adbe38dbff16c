/*
 * Builds the test dialog: five line edits in a grid, a Send button and a registration for replies
 * to the test purpose. Send reads the four numbers, parses the data text and hands one request to
 * the link. The reply comes back through the registration and is written to the Output log as one
 * line, coloured by whether it was accepted. The registration is released in the destructor body,
 * which runs before the base class destroys the child widgets.
 */
#include "link/testdlg/TestDialog.h"

#include "common/AppSettings.h"
#include "common/output/LogPalette.h"
#include "link/DeviceLink.h"
#include "link/LinkShell.h"
#include "link/Purposes.h"
#include "link/testdlg/TestCommand.h"
#include "platform/MessageBox.h"

#include <QGridLayout>

#include <algorithm>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLineEdit* NumberEdit(QWidget* parent, int max)
{
    auto* edit = new QLineEdit(QStringLiteral("0"), parent);
    // The validator is parented to the edit, so it is deleted along with it; it limits what can be
    // typed to 0..max.
    edit->setValidator(new QIntValidator(0, max, edit));
    return edit;
}

} // namespace

CTestDialog::CTestDialog(QWidget* parent) : platform::Dialog(parent)
{
    // The template's texts are English only.
    setWindowTitle(QStringLiteral("Test"));
    bus_ = NumberEdit(this, 255);
    controller_ = NumberEdit(this, 255);
    function_ = NumberEdit(this, 255);
    data_ = new QLineEdit(QStringLiteral("0"), this);
    length_ = NumberEdit(this, 255);
    auto* send = new QPushButton(QStringLiteral("Send"), this);

    auto* grid = new QGridLayout(this);
    int row = 0;
    // Each call fills one grid row, with an optional note in column 2, and then moves row on.
    auto add = [&](const char* label, QWidget* edit, const char* after = nullptr) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        grid->addWidget(edit, row, 1);
        if (after)
            grid->addWidget(new QLabel(QString::fromLatin1(after), this), row, 2);
        ++row;
    };
    add("Bus", bus_);
    add("Controller", controller_);
    add("Funtion", function_);
    add("Date", data_, "Hex");
    // This note spans columns 1 and 2 of its own row, below the data edit.
    grid->addWidget(new QLabel(QStringLiteral("Date format hex ,data by a space"), this), row++, 1, 1, 2);
    add("Len", length_);
    grid->addWidget(send, row, 1);
    connect(send, &QPushButton::clicked, this, &CTestDialog::OnSend);

    // The handler captures this, so the registration has to end before the dialog does.
    registration_ = Link().RegisterPurpose(PURPOSE_TEST_DIALOG, [this](ReplyRecord* reply) { OnDeviceReply(reply); });
}

CTestDialog::~CTestDialog() { registration_.reset(); }

void CTestDialog::OnSend()
{
    // Clamping covers text the validator still lets through, such as an empty edit, which toInt
    // reads as 0.
    auto number = [](QLineEdit* edit) { return std::clamp(edit->text().toInt(), 0, 255); };
    const int bus = number(bus_);
    const int controller = number(controller_);
    const int functionCode = number(function_);
    const int length = number(length_);
    const std::string text = data_->text().toStdString();
    // The length field limits how many data tokens are read.
    const auto bytes = ParseTestDataText(text, length);
    if (!bytes) {
        platform::ShowMessageBox(QStringLiteral("Input data format error!"));
        return;
    }
    // The time-out is g_comTimeout as it stands at the moment of sending.
    Link().Send(MakeTestRequest(bus, controller, functionCode, *bytes, g_comTimeout.load(), TEST_SEND_LOG_TEXT));
}

void CTestDialog::OnDeviceReply(ReplyRecord* reply)
{
    const TestReplyLine line = CTestDialogTexts::ReplyText(reply);
    // An accepted reply is shown on white, and any other on yellow.
    LinkShell()->AddOutputLine(0, LOG_BLACK, line.accepted ? LOG_WHITE : LOG_YELLOW, line.text);
}
