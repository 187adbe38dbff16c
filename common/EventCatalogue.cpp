/*
 * Reads the event catalogue by resource type: each type keyword is a section, and every read goes
 * through settings::ReadIniString on g_resourceEventPath, so the cache serves it once loaded.
 * Choice lists come from a total key and numbered entry keys.
 */
#include "common/EventCatalogue.h"

#include "common/AppSettings.h"
#include "common/db/DbValue.h"

namespace events {

namespace {

constexpr int VALUE_BUFFER = 256;

QStringList Choices(const QString& type, const char* totalKey, const char* entryKey)
{
    const long long total = db::DecimalValue(ReadValue(type, totalKey, "0"));
    QStringList out;
    // The list stops at the total or at 65535; for example, INEVENTTOTAL=3 reads INEVENT1 to
    // INEVENT3.
    for (long long n = 1; n <= total && n <= 0xFFFF; ++n) {
        const QByteArray key = QByteArray(entryKey) + QByteArray::number(n);
        out << ReadValue(type, key.constData(), "NULL");
    }
    return out;
}

} // namespace

Entry SplitEntry(const QString& entry)
{
    const qsizetype bar = entry.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {0, entry};
    return {db::DecimalValue(entry.left(bar)), entry.mid(bar + 1)};
}

QString ReadValue(const QString& type, const char* key, const char* def)
{
    const QByteArray section = type.toUtf8();
    QString value;
    settings::ReadIniString(section.constData(), key, def, value, VALUE_BUFFER, g_resourceEventPath);
    return value;
}

QStringList InputEvents(const QString& type)
{
    return Choices(type, "INEVENTTOTAL", "INEVENT");
}

QStringList OutputActions(const QString& type)
{
    return Choices(type, "OUTEVENTTOTAL", "OUTEVENT");
}

std::uint8_t ResourceTypeCode(const QString& type)
{
    // Only the low byte is kept, so 300 gives 44.
    return static_cast<std::uint8_t>(db::DecimalValue(ReadValue(type, "RESTYPE", "0")) & 0xFF);
}

QString EventName(const QString& type, std::uint8_t event)
{
    // The event number is written in decimal, so 7 reads EVENT7; the entry's id part is dropped.
    const QByteArray key = "EVENT" + QByteArray::number(event);
    return SplitEntry(ReadValue(type, key.constData(), "")).text;
}

} // namespace events
