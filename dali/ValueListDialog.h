#pragma once
// ValueListDialog: a small value dialog that shows g_dialogValue as the chosen entry of a fixed
// list (no selection for a value outside it). OK sets g_dialogValue to the chosen entry, -1 when
// none is chosen, and ends the dialog with Accepted. The close box and Esc end it without writing.
#include "platform/ModalDialogs.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

class ValueListDialog : public platform::Dialog {
    Q_OBJECT
public:
    QComboBox* List() const { return list_; }
    QPushButton* OkButton() const { return ok_; }

    void accept() override;  // OK

protected:
    ValueListDialog(const QString& objectName, const QString& title, const QString& prompt,
                    const QStringList& entries, QWidget* parent);

private:
    QLabel* prompt_ = nullptr;
    QComboBox* list_ = nullptr;
    QPushButton* ok_ = nullptr;
};
