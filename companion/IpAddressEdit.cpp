/*
 * Builds the address control as one row of four line edits with three dot labels between them, and
 * packs and unpacks the four fields as a 32-bit address with the first field in the high byte.
 */
#include "companion/IpAddressEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

CIpAddressEdit::CIpAddressEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each field accepts 0 to 255 without leading zeros, or nothing at all, so a field can be
    // emptied while typing.
    static const QRegularExpression octet(QStringLiteral("^(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])?$"));
    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("field%1").arg(i));
        edit->setValidator(new QRegularExpressionValidator(octet, edit));
        edit->setAlignment(Qt::AlignCenter);
        edit->setMaxLength(3);
        edit->setFrame(false);
        fields_[i] = edit;
        layout->addWidget(edit, 1);
        if (i < 3)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
    }
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void CIpAddressEdit::SetAddress(std::uint32_t address)
{
    // Example: 0xC0A80006 shifted by 24, 16, 8 and 0 and masked gives the fields 192, 168, 0 and
    // 6.
    for (int i = 0; i < 4; ++i)
        fields_[i]->setText(QString::number((address >> (24 - 8 * i)) & 0xFF));
}

std::array<int, 4> CIpAddressEdit::Fields() const
{
    std::array<int, 4> f{};
    for (int i = 0; i < 4; ++i)
        f[i] = fields_[i]->text().toInt() & 0xFF;
    return f;
}

std::uint32_t CIpAddressEdit::Address() const
{
    auto f = Fields();
    return (static_cast<std::uint32_t>(f[0]) << 24) | (static_cast<std::uint32_t>(f[1]) << 16) |
           (static_cast<std::uint32_t>(f[2]) << 8) | static_cast<std::uint32_t>(f[3]);
}

QString CIpAddressEdit::Text() const
{
    auto f = Fields();
    return QStringLiteral("%1.%2.%3.%4").arg(f[0]).arg(f[1]).arg(f[2]).arg(f[3]);
}
