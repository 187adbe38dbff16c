/*
 * Converts between Qt text and GBK bytes by way of UTF-8, so each direction makes one pass through
 * the link core's conversion.
 */
#include "companion/BrivaneText.h"

namespace brivane {

QString GbkToText(const std::string& bytes)
{
    const std::string utf8 = GbkToUtf8(bytes, GbkFallback::ReplaceByte);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string TextToGbk(const QString& text)
{
    const QByteArray u = text.toUtf8();
    return Utf8ToGbk(std::string_view(u.constData(), static_cast<std::size_t>(u.size())));
}

} // namespace brivane
