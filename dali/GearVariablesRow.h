#pragma once
// The variables row of an output resource in ResVer_DALI_BALLAST: found by CtrId and
// ResourceId, made with its six key columns when missing, one column set or cleared at a
// time. Column names come only from the fixed list below; every value is bound.
#include <QString>

#include <cstdint>
#include <optional>

namespace dali {

inline constexpr const char* GEAR_VARIABLES_TABLE = "ResVer_DALI_BALLAST";

struct GearRowKey {
    std::uint8_t bus = 0;
    std::uint8_t master = 0;
    std::uint8_t slave = 255;  // 255 for a controller-level resource
    std::uint8_t resource = 0;
    QString ctrId;
    std::uint8_t ctrlTree = 0;  // DeviceLevel of the device
};

// True when the name is one of the table's variable columns (Scene%d, Scene%dType,
// Scene%dColour, the power-on, failure, limit, fade and DT8 columns).
bool IsGearVariableColumn(const QString& column);

// The row exists afterwards (inserted with the six key columns when it was missing).
bool EnsureGearRow(const GearRowKey& key);
// column := value (a known column only; the row made first when missing).
bool SetGearVariable(const GearRowKey& key, const QString& column, long long value);
// column := NULL.
bool ClearGearVariable(const GearRowKey& key, const QString& column);
// The column's value; none for NULL, no row or an unknown column.
std::optional<long long> GearVariable(const QString& ctrId, int resource, const QString& column);

// RGBWAF colours are kept as one signed 32-bit number: red + green 2^8 + blue 2^16 + white 2^24.
std::int32_t PackRgbw(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t white);
void UnpackRgbw(std::int32_t packed, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue, std::uint8_t& white);
// Type columns: 32 for Tc, control 256 + 0x80 for RGBWAF.
inline constexpr long long TYPE_COLUMN_TC = 32;
constexpr long long RgbwafTypeColumn(std::uint8_t control) { return control * 256LL + 0x80; }

} // namespace dali
