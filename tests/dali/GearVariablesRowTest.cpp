// The variables row of ResVer_DALI_BALLAST: made with its key columns only, one column set or
// cleared, colours as signed 32-bit numbers.
#include "app/DbTestSupport.h"
#include "dali/GearVariablesRow.h"

using namespace dali;

class GearVariablesRowTest : public dbtest::DbTest {};

TEST_F(GearVariablesRowTest, RowKeysWhiteRoundTripAndNull)
{
    const GearRowKey key{1, 2, 7, 3, QStringLiteral("B1M2A7"), 3};
    ASSERT_TRUE(EnsureGearRow(key));
    ASSERT_TRUE(EnsureGearRow(key)) << "a second call finds the row";
    db::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT * FROM ResVer_DALI_BALLAST")));
    ASSERT_EQ(rs.RecordCount(), 1);
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const QString name = rs.FieldName(i);
        const bool key = QStringList{"BusId", "MasterId", "SlaveId", "ResourceId", "CtrId", "CtrlTree"}.contains(name);
        EXPECT_EQ(rs.GetValue(i).IsNull(), !key) << name.toStdString();
    }
    EXPECT_EQ(rs.GetInt("SlaveId"), 7);
    EXPECT_EQ(rs.GetInt("CtrlTree"), 3);

    const std::int32_t packed = PackRgbw(10, 20, 30, 200);
    EXPECT_LT(packed, 0) << "white 200 is stored negative";
    ASSERT_TRUE(SetGearVariable(key, QStringLiteral("Scene4Colour"), packed));
    ASSERT_TRUE(SetGearVariable(key, QStringLiteral("Scene4Type"), RgbwafTypeColumn(0x40)));
    const auto stored = GearVariable(key.ctrId, 3, QStringLiteral("Scene4Colour"));
    ASSERT_TRUE(stored);
    std::uint8_t r, g, b, w;
    UnpackRgbw(static_cast<std::int32_t>(*stored), r, g, b, w);
    EXPECT_EQ((std::vector<int>{r, g, b, w}), (std::vector<int>{10, 20, 30, 200}));
    EXPECT_EQ(GearVariable(key.ctrId, 3, QStringLiteral("Scene4Type")), 0x4080);

    ASSERT_TRUE(ClearGearVariable(key, QStringLiteral("Scene4Colour")));
    EXPECT_EQ(GearVariable(key.ctrId, 3, QStringLiteral("Scene4Colour")), std::nullopt);

    // Only the fixed column names pass; a made-up one changes nothing.
    EXPECT_FALSE(SetGearVariable(key, QStringLiteral("Scene4Colour=0; --"), 1));
    EXPECT_FALSE(IsGearVariableColumn(QStringLiteral("CtrId")));
    // A new key on a set makes its row first.
    const GearRowKey other{0, 0, 255, 5, QStringLiteral("B0M0"), 2};
    ASSERT_TRUE(SetGearVariable(other, QStringLiteral("MaxLevel"), 254));
    EXPECT_EQ(GearVariable(other.ctrId, 5, QStringLiteral("MaxLevel")), 254);
}
