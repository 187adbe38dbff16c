#pragma once
// The dialog of "Import Project data..." and "Export Project data...": a folder path (typed
// or chosen with Browse) and the button that imports from it or exports into it. Which of
// the two it is comes from CLightingApp::importExportCommand; a complete import sets
// CLightingApp::restartPending.
#include "platform/ModalDialogs.h"

#include <QUrl>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

constexpr int COMMAND_IMPORT_PROJECT_DATA = 32880;
constexpr int COMMAND_EXPORT_PROJECT_DATA = 32881;

class CImport : public platform::Dialog {
    Q_OBJECT
public:
    explicit CImport(QWidget* parent = nullptr);

    bool IsImport() const { return import_; }
    QLineEdit* PathEdit() const { return pathEdit_; }
    QPushButton* ActionButton() const { return actionButton_; }
    QPushButton* BrowseButton() const { return browseButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    QLabel* Label() const { return label_; }

    void OnBrowse();
    // Button 1: Import or Export.
    void OnAction();

private:
    void Export(const QString& path);
    void Import(const QString& path);

    bool import_ = false;
    QLabel* label_ = nullptr;
    QLineEdit* pathEdit_ = nullptr;
    QPushButton* actionButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* browseButton_ = nullptr;
};

// Whether "Import Project data..." is enabled: for administrators only.
bool ImportProjectDataEnabled();
