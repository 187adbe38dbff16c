#include "project/ResourcePages.h"

#include "link/Purposes.h"
#include "project/InputParameterPages.h"

#include <map>
#include <mutex>

bool ResourcePageTakesTimeouts(int purposeId)
{
    // The group page, the two Modbus pages, and the DT8 pages (each ends its running
    // sequence on a time-out).
    return purposeId == PURPOSE_ADD_GROUP || purposeId == PURPOSE_MODBUS_CODES ||
           purposeId == PURPOSE_MODBUS_BAUDRATE || purposeId == PURPOSE_SLAVE_DT8_SCENE ||
           purposeId == PURPOSE_DT8_PAGE;
}

std::uint8_t ResourceGroupNumber(const QString& type, const QString& resourceText)
{
    if (type != QLatin1String("AO_DALI_GROUP") && type != QLatin1String("AO_DALI_LIGHTING") &&
        type != QLatin1String("AO_DALI_COLOUR"))
        return 16;
    if (!resourceText.contains(QLatin1String("DALI_GROUP")))
        return 16;
    bool ok = false;
    // The number is read from character 10 on, right after a leading DALI_GROUP. "DALI_GROUP12"
    // gives 12, while "DALI_GROUP16" or a non-number gives 16.
    const int n = resourceText.mid(10).toInt(&ok);
    return ok && n >= 0 && n < 16 ? static_cast<std::uint8_t>(n) : 16;
}

std::vector<int> ResourcePagesForType(const QString& type, std::uint8_t groupNumber)
{
    if (type == QLatin1String("AO_DALI_GROUP") || type == QLatin1String("AO_DALI_LIGHTING")) {
        // Only a row with a group number of 0..15 gets the DT8 and group pages; 16 gets the scene
        // page alone.
        if (groupNumber < 16)
            return {PURPOSE_SLAVE_DT8_SCENE, PURPOSE_DT8_PAGE, PURPOSE_ADD_GROUP};
        return {PURPOSE_SLAVE_DT8_SCENE};
    }
    if (type == QLatin1String("AO_DALI_COLOUR"))
        return {PURPOSE_SLAVE_DT8_SCENE, PURPOSE_DT8_PAGE};
    if (type == QLatin1String("DI_DALI_KEY"))
        return {PURPOSE_DALI_KEY};
    if (type == QLatin1String("AI_DALI_SENSOR"))
        return {PURPOSE_DALI_SENSOR, PURPOSE_DALI_SCENES};
    if (type == QLatin1String("AI_0-10V") || type == QLatin1String("AI_4-20MA") ||
        type == QLatin1String("DI_AI_0-10V"))
        return {PURPOSE_INPUT_PARAMETERS};
    if (type == QLatin1String("DI_VOLTAGE"))
        return {PURPOSE_VOLTAGE_INPUT_PARAMETERS};
    if (type == QLatin1String("COM_WIFI"))
        return {PURPOSE_WIFI_PASSWORD};
    if (type == QLatin1String("DI_DALI_PIR"))
        return {PURPOSE_DALI_PIR, PURPOSE_DALI_SCENES};
    if (type == QLatin1String("COM_MASTER_RS485"))
        return {PURPOSE_MODBUS_CODES, PURPOSE_MODBUS_BAUDRATE};
    if (type == QLatin1String("COM_SLAVE_RS485"))
        return {PURPOSE_MODBUS_BAUDRATE};
    return {};
}

namespace {

std::mutex g_pagesLock;

std::map<int, ResourcePageKind> BuiltInPages()
{
    std::map<int, ResourcePageKind> kinds;
    kinds[PURPOSE_INPUT_PARAMETERS] = InputParameterPageKind(false);
    kinds[PURPOSE_VOLTAGE_INPUT_PARAMETERS] = InputParameterPageKind(true);
    return kinds;
}

std::map<int, ResourcePageKind>& Pages()
{
    // Built on first use; each function below touches it only while holding g_pagesLock.
    static std::map<int, ResourcePageKind> pages = BuiltInPages();
    return pages;
}

ResourcePageKind StandInKind(int purposeId)
{
    ResourcePageKind k;
    k.make = [purposeId](CPropertiesWnd&) -> CPropertyPage* { return new CStandInPage(purposeId); };
    k.reply = [](CPropertyPage* page, ReplyRecord*) {
        if (auto* p = qobject_cast<CStandInPage*>(page))
            ++p->replyCount;
    };
    k.timeout = [](CPropertyPage* page) {
        if (auto* p = qobject_cast<CStandInPage*>(page))
            ++p->timeoutCount;
    };
    k.closing = [](CPropertyPage* page) {
        if (auto* p = qobject_cast<CStandInPage*>(page))
            ++p->closingCount;
    };
    return k;
}

} // namespace

void RegisterResourcePage(int purposeId, ResourcePageKind kind)
{
    std::lock_guard lock(g_pagesLock);
    if (!kind.make)
        Pages().erase(purposeId);
    else
        Pages()[purposeId] = std::move(kind);
}

ResourcePageKind ResourcePageOf(int purposeId)
{
    {
        std::lock_guard lock(g_pagesLock);
        auto it = Pages().find(purposeId);
        if (it != Pages().end())
            return it->second;
    }
    return StandInKind(purposeId);
}

void ResetResourcePages()
{
    std::lock_guard lock(g_pagesLock);
    Pages() = BuiltInPages();
}

CStandInPage::CStandInPage(int purposeId)
    : CPropertyPage(QString::number(purposeId)), purposeId_(purposeId)
{
    setObjectName(QStringLiteral("page%1").arg(purposeId));
}
