#pragma once
// CSetDt8AutoActive: the auto-active dialog (template 1486). Shows g_dialogValue (0 or 1) in
// its list; OK sets g_dialogValue to the chosen entry and ends the dialog with Accepted. The
// close box and Esc end it without writing.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class CSetDt8AutoActive : public QDialog {
    Q_OBJECT
public:
    explicit CSetDt8AutoActive(QWidget* parent = nullptr);

    QComboBox* List() const { return list_; }
    QPushButton* OkButton() const { return ok_; }

    void accept() override;  // OK

private:
    QLabel* prompt_ = nullptr;
    QComboBox* list_ = nullptr;
    QPushButton* ok_ = nullptr;
};
