#pragma once
// Dialog 312: sends one raw command to one device and shows the reply in the Output log
// (menu command 32771, app/commands/TestCommandMenu.h).
#include "link/core/Records.h"

#include "platform/ModalDialogs.h"

#include <memory>

class QLineEdit;

class CTestDialog : public platform::Dialog {
    Q_OBJECT
public:
    explicit CTestDialog(QWidget* parent = nullptr);
    ~CTestDialog() override;

    // Button 1197.
    void OnSend();
    // Purpose 312.
    void OnDeviceReply(ReplyRecord* reply);

    QLineEdit* BusEdit() const { return bus_; }
    QLineEdit* ControllerEdit() const { return controller_; }
    QLineEdit* FunctionEdit() const { return function_; }
    QLineEdit* DataEdit() const { return data_; }
    QLineEdit* LengthEdit() const { return length_; }

private:
    QLineEdit* bus_ = nullptr;
    QLineEdit* controller_ = nullptr;
    QLineEdit* function_ = nullptr;
    QLineEdit* data_ = nullptr;
    QLineEdit* length_ = nullptr;
    std::shared_ptr<void> registration_;
};
