/*
 * A resource-sheet page that sets or reads the remote-access password of one bus controller.
 * Setting packs the old and new six-digit texts into one frame, a double click on the small read
 * button sends a read request, and OnDeviceReply logs the classified outcome of replies from the
 * page's target address.
 */
#include "devices/wifi/WifiSetting.h"

#include "common/AppSettings.h"
#include "common/output/LogPalette.h"
#include "devices/DeviceShell.h"
#include "devices/wifi/WifiLogic.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CWifiSetting", text);
}

void Log(int back, const QString& text)
{
    DeviceShell().LogOutput(0, LOG_BLACK, back, text);
}

QLineEdit* PasswordEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    // What is typed stays hidden; digits only.
    e->setEchoMode(QLineEdit::Password);
    // Together with the six-character check, the digit-only validator makes each password
    // character a single byte.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

} // namespace

CWifiSetting::CWifiSetting(ResourcePageTarget t, QWidget* parent)
    : CPropertyPage(Tr("Setting"), parent), target(std::move(t))
{
    auto* grid = new QGridLayout(this);
    readButton = new QPushButton(this);
    readButton->setFlat(true);
    // A flat 9 by 9 button with no caption; its double click, caught in eventFilter, sends the
    // read request.
    readButton->setFixedSize(9, 9);
    readButton->installEventFilter(this);
    grid->addWidget(readButton, 0, 0);
    auto* group = new QGroupBox(Tr("Set remote access password"), this);
    auto* g = new QGridLayout(group);
    oldEdit = PasswordEdit(group);
    newEdit = PasswordEdit(group);
    g->addWidget(new QLabel(Tr("Old Password："), group), 0, 0);
    g->addWidget(oldEdit, 0, 1);
    g->addWidget(new QLabel(Tr("New Password："), group), 1, 0);
    g->addWidget(newEdit, 1, 1);
    setButton = new QPushButton(Tr("Setting"), group);
    g->addWidget(setButton, 2, 1);
    grid->addWidget(group, 1, 0, 1, 2);
    connect(setButton, &QPushButton::clicked, this, [this] { OnSetPassword(); });
}

bool CWifiSetting::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == readButton && event->type() == QEvent::MouseButtonDblClick) {
        OnReadPassword();
        // The double click is consumed, so the button does not handle it as well.
        return true;
    }
    return CPropertyPage::eventFilter(watched, event);
}

void CWifiSetting::OnInitDialog()
{
    if (!Sheet())
        return;
    // In the Chinese interface only the page caption is set; otherwise the sheet's three buttons
    // get English captions.
    if (g_chineseUi.load()) {
        Sheet()->SetPageCaption(this, Tr("Setting"));
    } else {
        Sheet()->OkButton()->setText(QStringLiteral("OK"));
        Sheet()->CancelButton()->setText(QStringLiteral("Cancel"));
        Sheet()->ApplyButton()->setText(QStringLiteral("Apply"));
    }
}

void CWifiSetting::OnSetPassword()
{
    const std::string oldText = oldEdit->text().toStdString();
    const std::string newText = newEdit->text().toStdString();
    // Lengths are counted in bytes of the text; an empty or five-digit entry gets the message and
    // nothing is sent.
    if (!wifi::PasswordsValid(oldText, newText)) {
        platform::ShowMessageBox(Tr("Please enter the six number."));
        return;
    }
    const std::string data = wifi::PasswordData(oldText, newText);
    // The 12 characters go out as their byte values, old password first, with the communication
    // time-out.
    const std::vector<std::uint8_t> bytes(data.begin(), data.end());
    Link().Send(MakeRequest(target.bus, target.Destination(), CMD_SET_REMOTE_PASSWORD, bytes, PURPOSE_WIFI_PASSWORD,
                            g_comTimeout.load(),
                            (target.idText + Tr(">Set remote access password ... ")).toStdString()));
}

void CWifiSetting::OnReadPassword()
{
    const std::uint8_t data[] = {0xA5};
    // The read request shares the set request's purpose, so both kinds of reply arrive in
    // OnDeviceReply.
    Link().Send(MakeRequest(target.bus, target.Destination(), CMD_READ_REMOTE_PASSWORD, data, PURPOSE_WIFI_PASSWORD,
                            g_comTimeout.load(),
                            (target.idText + Tr(">Read remote access password ... ")).toStdString()));
}

void CWifiSetting::OnDeviceReply(ReplyRecord* reply)
{
    if (!reply)
        return;
    // Replies from any other address are handed back for other pages or windows.
    if (!wifi::FromAddress(*reply, target.Destination())) {
        reply->HandBack();
        return;
    }
    // The password characters of a read answer are never shown.
    switch (wifi::ClassifyPasswordReply(*reply)) {
    case wifi::PasswordReply::Ok: Log(LOG_WHITE, Tr("OK.")); break;
    case wifi::PasswordReply::OldPasswordWrong: Log(LOG_YELLOW, Tr("Failure.The old password is error.")); break;
    case wifi::PasswordReply::Failure: Log(LOG_YELLOW, Tr("Failure.")); break;
    }
}
