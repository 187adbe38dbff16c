/*
 * Implements the login dialog. The constructor builds the banner, the two fields, the hint and the
 * footer; OnInitDialog resets them and fills the hint from the secrets file's ADMINNAME; OnOK
 * passes the fields to users::Login, which sets the session's name, rights and password. The
 * banner is redrawn at the dialog's width on every resize, and on the first show a test seam may
 * fill the fields and press Login.
 */
#include "app/users/UserLogin.h"

#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "common/db/ProjectDatabase.h"
#include "app/users/UserIcons.h"
#include "app/users/UserStore.h"
#include "platform/MessageBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int BANNER_HEIGHT = 56; // the height of the hidden button 1000
}

CUserLogin::CUserLogin(QWidget* parent) : platform::Dialog(parent)
{
    setObjectName(QStringLiteral("CUserLogin"));
    setWindowTitle(tr("Ovelta Login"));

    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture1365"));
    picture->setFixedHeight(BANNER_HEIGHT);
    picture->setScaledContents(true);

    auto* nameLabel = new QLabel(tr("User:"), this);
    nameLabel->setObjectName(QStringLiteral("label1227"));
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("edit1009"));
    auto* passwordLabel = new QLabel(tr("Password:"), this);
    passwordLabel->setObjectName(QStringLiteral("label1228"));
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("edit1010"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    nameLabel->setBuddy(nameEdit);
    passwordLabel->setBuddy(passwordEdit);

    hint = new QLabel(this);
    hint->setObjectName(QStringLiteral("hint1230"));
    footer = new QLabel(this);
    footer->setObjectName(QStringLiteral("footer1229"));

    loginButton = new QPushButton(tr("Login"), this);
    loginButton->setObjectName(QStringLiteral("button1"));
    loginButton->setDefault(true);
    loginButton->setAutoDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("button2"));
    cancelButton->setAutoDefault(false);
    connect(loginButton, &QPushButton::clicked, this, &CUserLogin::OnOK);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(nameEdit, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(passwordEdit, 1, 1);
    grid->addWidget(hint, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(loginButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    // There is no side or top margin, so the banner spans the full width; the body has its own
    // margins.
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(picture);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 0);
    body->addLayout(grid);
    body->addLayout(buttons);
    body->addWidget(footer);
    layout->addLayout(body);
}

bool CUserLogin::OnInitDialog()
{
    setWindowIcon(UserIcon(IDI_OPERATOR_MR));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    hint->setText(HintText(theApp.basePath));
    hint->setVisible(true);
    hint->setEnabled(true);
    nameEdit->clear();
    passwordEdit->clear();
    footer->setText(tr("Ovelta Control Software"));
    QFont small = footer->font();
    // pointSizeF is -1 when the font was set in pixels, and then a fixed 7 points is used;
    // otherwise the footer gets 80 % of the current size.
    small.setPointSizeF(small.pointSizeF() > 0 ? small.pointSizeF() * 0.8 : 7.0);
    footer->setFont(small);
    QPalette pal = footer->palette();
    pal.setColor(QPalette::WindowText, QColor(40, 100, 190));
    footer->setPalette(pal);
    footer->setAlignment(Qt::AlignRight);
    resize(360, sizeHint().height());
    // Drawn after the resize so the banner matches the new width.
    UpdatePicture();
    nameEdit->setFocus();
    return true;
}

QString CUserLogin::HintText(const QString& programFolder)
{
    std::optional<std::string> name = db::ReadSecret(programFolder, "ADMINNAME");
    // When there is no ADMINNAME key, the hint is empty.
    if (!name)
        return QString();
    return tr("Administrator user name: %1").arg(QString::fromStdString(*name));
}

void CUserLogin::UpdatePicture()
{
    // A fresh banner at the current width, at least 1; setScaledContents stretches it if the
    // label's size differs.
    picture->setPixmap(LoginBanner(QSize(qMax(width(), 1), BANNER_HEIGHT)));
}

void CUserLogin::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    UpdatePicture();
}

void CUserLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // seamTried_ limits the seam to the first show, so hiding and showing the dialog again does
    // not log in twice.
    if (seamTried_)
        return;
    seamTried_ = true;
    // Only when a test has named a user: the seam types into the two fields and presses
    // Login, so that the normal check runs.
    if (std::optional<TestLoginCredentials> seam = TestSeamLogin()) {
        // Deferred to the event loop so the dialog is fully shown and running before the click;
        // the credentials are copied into the lambda.
        QTimer::singleShot(0, this, [this, seam] {
            nameEdit->setText(seam->name);
            passwordEdit->setText(seam->password);
            loginButton->click();
        });
    }
}

void CUserLogin::OnOK()
{
    const QString name = nameEdit->text();
    const QString password = passwordEdit->text();
    // Both fields must be non-empty before the database is asked.
    if (name.isEmpty() || password.isEmpty()) {
        platform::ShowMessageBox(tr("User name and password can not be empty!"), std::nullopt,
                                 platform::MbIcon::Warning);
        return;
    }
    if (!users::Login(name, password)) {
        platform::ShowMessageBox(tr("User name or password eeror!"), std::nullopt, platform::MbIcon::Warning);
        // A failed login clears both fields and returns focus to the name, leaving the dialog
        // open.
        nameEdit->clear();
        passwordEdit->clear();
        nameEdit->setFocus();
        return;
    }
    accept();
}
