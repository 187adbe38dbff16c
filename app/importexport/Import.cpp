/*
 * Builds the import/export dialog and carries out its action. The constructor reads
 * CLightingApp::importExportCommand once to fix the mode, then wires up Browse, the action button
 * and Cancel. Browse fills the path field; the action button reads it back, ensures it ends with
 * '/', and hands it to Export or Import. Those call the importexport functions with the current
 * database access and report each outcome in a message box. Only a successful import sets
 * restartPending, which OnImportProjectData checks after the dialog closes.
 */
#include "app/importexport/Import.h"
#include "common/Login.h"

#include "app/LightingApp.h"
#include "app/importexport/ProjectCopy.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace {

QUrl RunFolderDialog(QWidget* parent, const QString& title)
{
    // Browsing always starts at the user's desktop folder.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return platform::ChooseFolder(parent, title, QUrl::fromLocalFile(desktop));
}

} // namespace

bool ImportProjectDataEnabled()
{
    // Enabling depends only on the administrator check; OnImportProjectData checks again when the
    // command runs.
    return rights::IsAdministrator();
}

CImport::CImport(QWidget* parent) : platform::Dialog(parent)
{
    setObjectName(QStringLiteral("importDialog"));
    // Any command other than import, including one never set, makes this an export dialog.
    import_ = theApp.importExportCommand == COMMAND_IMPORT_PROJECT_DATA;

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("folderLabel"));
    pathEdit_ = new QLineEdit(this);
    pathEdit_->setObjectName(QStringLiteral("folderEdit"));
    pathEdit_->setMinimumWidth(360);
    label_->setBuddy(pathEdit_);
    browseButton_ = new QPushButton(this);
    browseButton_->setObjectName(QStringLiteral("browseButton"));
    actionButton_ = new QPushButton(this);
    actionButton_->setObjectName(QStringLiteral("actionButton"));
    // As the default button it is the one that Enter in the path field presses.
    actionButton_->setDefault(true);
    cancelButton_ = new QPushButton(this);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));

    if (import_) {
        setWindowTitle(tr("Import project data"));
        label_->setText(tr("Import the project data folder:"));
        actionButton_->setText(tr("Import"));
    } else {
        setWindowTitle(tr("Export project data"));
        label_->setText(tr("Export the project data folder:"));
        actionButton_->setText(tr("Export"));
    }
    cancelButton_->setText(tr("Cancel"));
    browseButton_->setText(tr("Browse ..."));

    connect(browseButton_, &QPushButton::clicked, this, &CImport::OnBrowse);
    connect(actionButton_, &QPushButton::clicked, this, &CImport::OnAction);
    connect(cancelButton_, &QPushButton::clicked, this, &CImport::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label_, 0, 0, 1, 2);
    layout->addWidget(pathEdit_, 1, 0);
    layout->addWidget(browseButton_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(actionButton_);
    buttons->addWidget(cancelButton_);
    layout->addLayout(buttons, 2, 0, 1, 2);
}

void CImport::OnBrowse()
{
    const QString title = import_ ? tr("Choose the import data folder") : tr("Choose the export data folder");
    // The moment of Browse names the export folder.
    const QDateTime now = QDateTime::currentDateTime();
    const QUrl chosen = RunFolderDialog(this, title);
    if (chosen.isEmpty())
        return; // Cancel leaves the path as it was
    // A choice with no local path is refused, because the copy works on file paths.
    if (!chosen.isLocalFile()) {
        platform::ShowMessageBox(tr("Can't get the selected folder!"), std::nullopt, platform::MbIcon::Error);
        return;
    }
    QString folder = chosen.toLocalFile();
    if (folder.isEmpty())
        return;
    // For export, the chosen folder is only the parent. A subfolder named yyyy-MM-dd-HH-mm-ss_bak,
    // from the time taken before the chooser opened, is appended, and ExportProject creates it.
    if (!import_) {
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        folder += now.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")) + QStringLiteral("_bak");
    }
    pathEdit_->setText(folder);
}

void CImport::OnAction()
{
    QString path = pathEdit_->text();
    if (path.isEmpty()) {
        platform::ShowMessageBox(tr("Please select a valid folder!"));
        return;
    }
    // Export and Import append file names directly to the path, so it must end with a separator.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    if (import_)
        Import(path);
    else
        Export(path);
}

void CImport::Export(const QString& path)
{
    using importexport::ExportOutcome;
    // Each failure outcome names the first file that failed. The dialog stays open after every
    // outcome, success included.
    const ExportOutcome outcome = importexport::ExportProject(theApp.basePath, path, importexport::GetDatabaseAccess());
    switch (outcome.status) {
    case ExportOutcome::SourceMissing:
        platform::ShowMessageBox(tr("Export file failure !"));
        return;
    case ExportOutcome::CopyFailed:
        platform::ShowMessageBox(tr("Export file %1 failure !").arg(outcome.fileName));
        return;
    case ExportOutcome::Ok:
        platform::ShowMessageBox(tr("Export project data OK!"), std::nullopt, platform::MbIcon::Information);
        return;
    }
}

void CImport::Import(const QString& path)
{
    using importexport::ImportOutcome;
    // Any answer other than Yes cancels before any file is touched.
    if (platform::ShowMessageBox(tr("Are you sure to import the projcet data?"), std::nullopt, platform::MbIcon::Warning,
                                 platform::MbButtons::YesNo) != platform::MbAnswer::Yes)
        return;
    const ImportOutcome outcome = importexport::ImportProject(theApp.basePath, path, importexport::GetDatabaseAccess());
    switch (outcome.status) {
    case ImportOutcome::SourceMissing:
        platform::ShowMessageBox(tr("Import file failure !"));
        return;
    case ImportOutcome::Failed:
        platform::ShowMessageBox(tr("Import file %1 failure !").arg(outcome.failedSource));
        return;
    case ImportOutcome::Ok:
        platform::ShowMessageBox(tr("Import project data OK!"), std::nullopt, platform::MbIcon::Information);
        // Set only on success; OnImportProjectData restarts the program after the dialog closes.
        theApp.restartPending = 1;
        return;
    }
}
