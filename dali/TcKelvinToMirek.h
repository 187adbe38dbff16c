#pragma once
// TcKelvinToMirek: the Mirek and Kelvin conversion dialog (template 1443). The opener hands
// the current colour temperature in mirek in g_dialogValue; the user types a Kelvin value and
// sees it in mirek (1000000 / Kelvin, single precision). OK accepts 1 .. 65535 mirek, writes
// the value truncated into g_dialogValue and ends the dialog with Accepted; any other value
// shows the range message and the dialog stays open. There is no Cancel button: the close box
// and Esc end the dialog without writing.
#include "platform/ModalDialogs.h"

#include <QString>

#include <optional>

class CMyEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dali {
// The mirek edit's text: "%.*g" with 6 significant digits.
QString ConverterMirekText(float mirek);
// The mirek edit's text read back (0 for a text that is not a number).
float ConverterMirekFromText(const QString& text);
// The Kelvin edit's text at opening: "%.5f" of 1000000 / mirek in single precision
// (1000000 for 0 mirek).
QString ConverterKelvinText(float mirek);
// A change of the Kelvin text: 1000000 / its value in single precision; the current mirek
// when the text's value is 0 (empty, "0", ".", not a number).
float ConverterMirekForKelvin(const QString& kelvinText, float currentMirek);
// What OK writes: the mirek truncated, when it lies in 1.0 .. 65535.0; none otherwise.
std::optional<int> ConverterAcceptedValue(float mirek);
} // namespace dali

class TcKelvinToMirek : public platform::Dialog {
    Q_OBJECT
public:
    explicit TcKelvinToMirek(QWidget* parent = nullptr);

    CMyEdit* KelvinEdit() const { return kelvin_; }
    QLineEdit* MirekEdit() const { return mirekEdit_; }
    QPushButton* OkButton() const { return ok_; }
    QLabel* NoteLabel() const { return note_; }
    float Mirek() const { return mirek_; }

    void OnKelvinChange();  // every change of the Kelvin text
    void accept() override; // OK

private:
    bool OnInitDialog() override;

    float mirek_ = 0.0f;
    CMyEdit* kelvin_ = nullptr;
    QLineEdit* mirekEdit_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* ok_ = nullptr;
};
