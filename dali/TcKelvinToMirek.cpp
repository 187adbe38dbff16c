/*
 * Implements the conversion helpers declared with the dialog and the dialog that uses them. Every
 * text is read with strtod. The dialog takes its starting mirek from g_dialogValue at
 * initialisation and recomputes the mirek on each change of the Kelvin text. OK reads the mirek
 * back from the edit's text, so the value it checks and writes is the one shown, rounded to six
 * significant digits.
 */
#include "dali/TcKelvinToMirek.h"

#include "common/controls/MyEdit.h"
#include "dali/DialogValue.h"
#include "platform/MessageBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>

namespace dali {

namespace {
// The decimal value at the start of a text, as the C library reads it; 0 when none.
double LeadingNumber(const QString& text)
{
    // Leading spaces are trimmed and the text goes to strtod as Latin-1. strtod stops at the first
    // character that cannot continue a number ("12abc" gives 12) and returns 0 when nothing
    // converts.
    const QByteArray bytes = text.trimmed().toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}
} // namespace

QString ConverterMirekText(float mirek)
{
    return QString::asprintf("%.*g", 6, static_cast<double>(mirek));
}

float ConverterMirekFromText(const QString& text)
{
    return static_cast<float>(LeadingNumber(text));
}

QString ConverterKelvinText(float mirek)
{
    // A zero mirek would divide by zero, so it shows 1000000 instead. For example, 250 mirek gives
    // "4000.00000".
    const float kelvin = mirek == 0.0f ? 1000000.0f : static_cast<float>(1000000.0 / mirek);
    return QString::asprintf("%.5f", static_cast<double>(kelvin));
}

float ConverterMirekForKelvin(const QString& kelvinText, float currentMirek)
{
    const double x = LeadingNumber(kelvinText);
    // A Kelvin value of 0, including text that is not a number, keeps the mirek already shown
    // rather than dividing by zero. "5000" gives 200.
    if (x == 0.0)
        return currentMirek;
    return static_cast<float>(1000000.0 / x);
}

std::optional<int> ConverterAcceptedValue(float mirek)
{
    // The negated comparison also rejects NaN. For example, 0.5 is refused, 153.9 is written as
    // 153, and 65535.0 is still accepted.
    if (!(mirek >= 1.0f && mirek <= 65535.0f))
        return std::nullopt;
    return static_cast<int>(mirek);
}

} // namespace dali

TcKelvinToMirek::TcKelvinToMirek(QWidget* parent) : platform::Dialog(parent)
{
    setObjectName(QStringLiteral("tcKelvinToMirek"));
    setWindowTitle(QStringLiteral(" Mirek and Kelvin conversion"));
    auto* grid = new QGridLayout(this);
    auto label = [this](const char* text, const char* name) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    kelvin_ = new CMyEdit(this);
    kelvin_->setObjectName(QStringLiteral("edit1447"));
    mirekEdit_ = new QLineEdit(this);
    mirekEdit_->setObjectName(QStringLiteral("edit1450"));
    mirekEdit_->setReadOnly(true);
    note_ = new QLabel(tr("Note: Kelvin Warmest must less than Kelvin Coolest"), this);
    note_->setObjectName(QStringLiteral("text1388"));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("button1"));
    ok_->setDefault(true);
    grid->addWidget(label("Kelvin", "text1405"), 0, 0);
    grid->addWidget(kelvin_, 0, 1);
    grid->addWidget(label("K", "text1446"), 0, 2);
    grid->addWidget(label("(15.26~1000000)", "text1445"), 0, 3);
    grid->addWidget(label("Mirek", "text1448"), 1, 0);
    grid->addWidget(mirekEdit_, 1, 1);
    grid->addWidget(label("M", "text1449"), 1, 2);
    grid->addWidget(note_, 2, 0, 1, 4);
    grid->addWidget(ok_, 3, 3, Qt::AlignRight);
    connect(ok_, &QPushButton::clicked, this, &TcKelvinToMirek::accept);
    // Each text change, including the one OnInitDialog causes, recomputes the mirek edit.
    connect(kelvin_, &QLineEdit::textChanged, this, [this] { OnKelvinChange(); });
}

bool TcKelvinToMirek::OnInitDialog()
{
    // The incoming value is taken as unsigned before it becomes a float.
    mirek_ = static_cast<float>(static_cast<unsigned>(g_dialogValue));
    mirekEdit_->setText(dali::ConverterMirekText(mirek_));
    // Setting the Kelvin text recomputes the mirek through the change handler.
    kelvin_->setText(dali::ConverterKelvinText(mirek_));
    // Writing the original mirek again replaces the value the Kelvin round trip produced, so the
    // edit opens showing exactly what was handed in.
    mirekEdit_->setText(dali::ConverterMirekText(mirek_));
    return true;
}

void TcKelvinToMirek::OnKelvinChange()
{
    // The shown mirek is read first, so a Kelvin text worth 0 leaves it unchanged.
    mirek_ = dali::ConverterMirekFromText(mirekEdit_->text());
    mirek_ = dali::ConverterMirekForKelvin(kelvin_->text(), mirek_);
    mirekEdit_->setText(dali::ConverterMirekText(mirek_));
}

void TcKelvinToMirek::accept()
{
    // Reading the edit rather than using mirek_ makes OK check the shown text. For example, Kelvin
    // 3 shows "333333" and is refused as above 65535.
    mirek_ = dali::ConverterMirekFromText(mirekEdit_->text());
    if (const std::optional<int> value = dali::ConverterAcceptedValue(mirek_)) {
        g_dialogValue = *value;
        QDialog::accept();
        return;
    }
    platform::ShowMessageBox(tr("Value out of range,range is 15.26 - 1000000"), std::nullopt,
                             platform::MbIcon::Error);
}
