/*
 * Runs the prompt that asks for a password again. The shared g_passwordRequest decides by its
 * purpose whether the text is checked against the logged-in user's stored password or against the
 * installation's access code, and it receives PASSWORD_OK on success.
 */
#include "app/users/SerialNumberPassword.h"

#include "app/LightingApp.h"
#include "app/users/Passwords.h"
#include "platform/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DialogRequest g_passwordRequest;

CSerialNumberPassword::CSerialNumberPassword(QWidget* parent) : platform::Dialog(parent)
{
    setObjectName(QStringLiteral("CSerialNumberPassword"));
    setWindowTitle(tr("Password"));
    prompt = new QLabel(this);
    prompt->setObjectName(QStringLiteral("label1295"));
    // The purpose is read here at construction, so the opener must set it before creating the
    // dialog.
    prompt->setText(g_passwordRequest.purpose == PASSWORD_PURPOSE_OWN ? tr("Please input the user password:")
                                                                     : tr("Please input password:"));
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("edit1151"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(QStringLiteral("button1"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &CSerialNumberPassword::OnOK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    auto* row = new QHBoxLayout;
    row->addWidget(passwordEdit, 1);
    row->addWidget(okButton);
    layout->addLayout(row);
    resize(320, sizeHint().height());
    passwordEdit->setFocus();
}

void CSerialNumberPassword::OnOK()
{
    const QString typed = passwordEdit->text();
    // Empty input is refused before either check. The own-password case compares with
    // theApp.userPassword, which may hold a hash or a clear value.
    const bool ok = g_passwordRequest.purpose == PASSWORD_PURPOSE_OWN
                        ? !typed.isEmpty() && users::PasswordMatches(typed, theApp.userPassword)
                        : !typed.isEmpty() && users::AccessCodeMatches(theApp.basePath, typed);
    // A wrong entry clears the field and keeps the dialog open for another try; text is left
    // untouched.
    if (!ok) {
        platform::ShowMessageBox(tr("Password error！"), std::nullopt, platform::MbIcon::Warning);
        passwordEdit->clear();
        return;
    }
    g_passwordRequest.text = QLatin1String(PASSWORD_OK);
    accept();
}
