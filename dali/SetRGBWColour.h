#pragma once
// CSetRGBWColour: the channel colour dialog (template 1451). Shows g_dialogValue (0..6, no
// selection for any other value); OK sets g_dialogValue to the chosen entry, -1 when none is
// chosen, and ends the dialog with Accepted. The close box and Esc end it without writing.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class CSetRGBWColour : public QDialog {
    Q_OBJECT
public:
    explicit CSetRGBWColour(QWidget* parent = nullptr);

    QComboBox* List() const { return list_; }
    QPushButton* OkButton() const { return ok_; }

    void accept() override;  // OK

private:
    QLabel* prompt_ = nullptr;
    QComboBox* list_ = nullptr;
    QPushButton* ok_ = nullptr;
};
