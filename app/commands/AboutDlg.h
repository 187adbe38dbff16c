#pragma once
// CAboutDlg: the "About" box (100): the program's name, its version and the licence text.
#include "platform/ModalDialogs.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

inline const char* const PROGRAM_VERSION = "1.1";
inline const char* const LICENSE_FILE_NAME = "LICENSE.TXT";
inline constexpr int LICENSE_TEXT_MAX_BYTES = 10000;

class CAboutDlg : public platform::Dialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    QLabel* versionLabel = nullptr;       // 1383
    QPlainTextEdit* licenseEdit = nullptr;// 1009, read-only
    QPushButton* okButton = nullptr;      // 1
    QString licenseText;

    // The text of the licence box: the first 10000 bytes at most of LICENSE.TXT in folder,
    // each byte one character; without the file, the not-found message.
    static QString LicenseText(const QString& folder);

private:
    bool OnInitDialog() override;
};
