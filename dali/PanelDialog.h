#pragma once
// PanelDialog: how the colour dialogs end. The output control panel opens them modeless and
// keeps a pointer it clears in onEnded; the other callers run them modally and read the
// parameter block back only when the close box wrote it (ValuesHandedBack()). Esc and the
// close box end the dialog as cancelled; a modeless dialog of the panel deletes itself.
#include "platform/ModalDialogs.h"

#include <functional>

class PanelDialog : public platform::Dialog {
    Q_OBJECT
public:
    // Caller 353: the panel clears its pointer when the dialog ends.
    std::function<void()> onEnded;

    // True only after the close box wrote the parameter block.
    bool ValuesHandedBack() const { return handedBack_; }
    // The panel closes first: ends the dialog without handing values back.
    void DestroyWithoutHandBack();

    void reject() override;  // Esc

protected:
    explicit PanelDialog(QWidget* parent) : platform::Dialog(parent) {}

    void closeEvent(QCloseEvent* event) override;  // the close box
    // Writes the dialog's values into its parameter block (the close box only).
    virtual void HandBack() = 0;
    // True when the output control panel (caller 353) opened the dialog.
    virtual bool OpenedByPanel() const = 0;
    // Ends the dialog once with result and tells onEnded.
    void Finish(int result);

private:
    bool handedBack_ = false;
    bool ended_ = false;
};
