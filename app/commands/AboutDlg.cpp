/*
 * Builds the About box in two steps. The constructor lays out the icon, the product name, an empty
 * version label, the read-only licence box and the OK button. OnInitDialog then fills the version
 * and licence text, and switches the title and button to Chinese when g_chineseUi is set.
 */
#include "app/commands/AboutDlg.h"

#include "app/LightingApp.h"
#include "app/mainframe/Icons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : platform::Dialog(parent)
{
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(QStringLiteral("About"));

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    auto* name = new QLabel(QStringLiteral("Ovelta Control Software"), this);
    name->setObjectName(QStringLiteral("productName"));
    versionLabel = new QLabel(this);
    versionLabel->setObjectName(QStringLiteral("static1383"));
    auto* licenseLabel = new QLabel(QStringLiteral("License:"), this);
    licenseEdit = new QPlainTextEdit(this);
    licenseEdit->setObjectName(QStringLiteral("edit1009"));
    licenseEdit->setReadOnly(true);
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("button1"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    auto* names = new QVBoxLayout;
    names->addWidget(name);
    names->addWidget(versionLabel);
    // Stretch 1 gives the name column the spare width, so the OK button stays at the right edge,
    // aligned to the top.
    top->addLayout(names, 1);
    top->addWidget(okButton, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(licenseLabel);
    layout->addWidget(licenseEdit, 1);
    resize(480, 360);
}

bool CAboutDlg::OnInitDialog()
{
    if (g_chineseUi) {
        setWindowTitle(QString::fromUtf8("关于"));
        okButton->setText(QString::fromUtf8("确定"));
    }
    // PROGRAM_VERSION "1.1" shows as "V1.1".
    versionLabel->setText(QStringLiteral("V%1").arg(QLatin1String(PROGRAM_VERSION)));
    // The folder is the process's current working directory, so the licence is found only when the
    // program is started from the folder that holds it.
    licenseText = LicenseText(QDir::currentPath());
    licenseEdit->setPlainText(licenseText);
    return true;
}

QString CAboutDlg::LicenseText(const QString& folder)
{
    const QString path = QDir(folder).filePath(QLatin1String(LICENSE_FILE_NAME));
    QFile file(path);
    // The isFile check makes a directory named like the licence file count as not found.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return tr("Not found licensed file!");
    return QString::fromLatin1(file.read(LICENSE_TEXT_MAX_BYTES));
}
