#pragma once
// CUserLogin: the login dialog "Ovelta Login" (333), run by the start-up before the main
// window exists. OK after a successful login, Cancel when the user gives up.
#include <QCoreApplication>
#include "platform/ModalDialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;

class CUserLogin : public platform::Dialog {
    Q_OBJECT
public:
    explicit CUserLogin(QWidget* parent = nullptr);

    QLineEdit* nameEdit = nullptr;      // 1009
    QLineEdit* passwordEdit = nullptr;  // 1010, hidden characters
    QPushButton* loginButton = nullptr; // 1 "Login" (default)
    QPushButton* cancelButton = nullptr;// 2 "Cancel"
    QLabel* hint = nullptr;             // 1230
    QLabel* picture = nullptr;          // 1365
    QLabel* footer = nullptr;           // 1229

    // Button 1.
    void OnOK();

    // The hint: the user name of the installation's first administrator (ADMINNAME of the
    // secrets file); empty when the installation names none. It never shows a password.
    static QString HintText(const QString& programFolder);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool OnInitDialog() override;
    void UpdatePicture();
    bool seamTried_ = false;
};
