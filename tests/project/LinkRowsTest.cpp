// The link record and the link delete made of a row's cells, the colour cells, the resource
// a row's addresses name, and how a reply is read.
#include "LinkFixture.h"

#include "link/core/Commands.h"
#include "link/core/Levels.h"

#include <vector>

namespace {

class LinkRecordCatalogue : public ::testing::Test {
protected:
    void SetUp() override { settings::ScopedSettingsReset::ClearCatalogues(); }
    settings::ScopedSettingsReset saved_;
};

QStringList Cells(std::initializer_list<std::pair<int, const char*>> set)
{
    QStringList cells;
    for (int c = 0; c < LINK_COLUMN_COUNT; ++c)
        cells << QString();
    for (const auto& [column, text] : set)
        cells[column] = QString::fromUtf8(text);
    return cells;
}

std::vector<std::uint8_t> V(const std::array<std::uint8_t, LINK_RECORD_LENGTH>& a) { return {a.begin(), a.end()}; }

TEST(LinkRecord, ByteForByte)
{
    // every field distinct, so that a byte out of place shows
    const QStringList cells = Cells({{LC_LID, "65536"},     {LC_SRC_BUS, "3"},         {LC_SRC_MASTER, "4"},
                                     {LC_SRC_SLAVE, "255"}, {LC_SRC_RESOURCE, "21"},   {LC_EVENT_ID, "2"},
                                     {LC_COND_ID, "4"},     {LC_COND, "<= >="},        {LC_VALUE1, "300"},
                                     {LC_VALUE2, "1000"},   {LC_DES_BUS, "1"},         {LC_DES_MASTER, "6"},
                                     {LC_DES_SLAVE, "7"},   {LC_DES_RESOURCE, "0"},    {LC_DES_TYPE, "AO_X"},
                                     {LC_DELAY1, "5"},      {LC_ACT_ID1, "18"},        {LC_ACT_VALUE1, "254"},
                                     {LC_COLOUR1, "1193046"}, {LC_DELAY2, "70000"},    {LC_ACT_ID2, "19"},
                                     {LC_ACT_VALUE2, "  +513x"}, {LC_COLOUR2, "-2147483393"}});
    const std::vector<std::uint8_t> expected = {
        0x00, 0x00, 0x01,        // link number 65536
        0xFF, 21, 2,             // input gear address, resource, event
        0x2C, 0x01, 0xE8, 0x03,  // values 300 and 1000
        0, 0,                    // the condition is not sent
        1, 6, 7, 0,              // output bus, master, gear address, resource
        9,                       // RESTYPE of the output's type
        0x05, 0x00, 18,          // delay 1, action 1
        0xFE, 0x00,              // action value 1
        0x56, 0x34, 0x12, 0x00,  // colour 1 = 0x123456
        0x70, 0x11, 19,          // delay 2 cut to 16 bits (70000 = 0x11170), action 2
        0x01, 0x02,              // action value 2: blanks and one sign allowed, digits only
        0xFF, 0x00, 0x00, 0x80,  // colour 2, written signed: white 128, red 255
    };
    EXPECT_EQ(V(LinkRecordOf(cells, 9)), expected);
    EXPECT_EQ(LinkRecordOf(cells, 9).size(), LayoutLength(FindCommand(CMD_WRITE_LINK)->request));
    EXPECT_TRUE(LayoutMatches(FindCommand(CMD_WRITE_LINK)->request, LinkRecordOf(cells, 9).data(), LINK_RECORD_LENGTH));
    const auto one = LinkRecordOf(Cells({{LC_LID, "1"}}), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(one.begin(), one.begin() + 3), (std::vector<std::uint8_t>{1, 0, 0}));
    // the catalogue's field offsets agree with the record
    const DataLayout& layout = FindCommand(CMD_WRITE_LINK)->request;
    EXPECT_EQ(FieldOffset(layout, "resourceType"), 16u);
    EXPECT_EQ(FieldOffset(layout, "actionColour1"), 22u);
    EXPECT_EQ(FieldOffset(layout, "actionColour2"), 31u);
}

TEST_F(LinkRecordCatalogue, RestypeFromTheOutputsSectionDefaultZero)
{
    settings::CatalogueCaches& caches = settings::Catalogues();
    caches.events.Set("AO_DALI_COLOUR", "RESTYPE", "2");
    caches.eventsLoaded = 1;
    EXPECT_EQ(LinkRecordOf(Cells({{LC_DES_TYPE, "AO_DALI_COLOUR"}}))[16], 2);
    EXPECT_EQ(LinkRecordOf(Cells({{LC_DES_TYPE, "NO_SUCH_TYPE"}}))[16], 0);  // no RESTYPE: 0
}

TEST(LinkDelete, NumberLowByteFirst)
{
    const auto d = LinkDeleteOf(0x012345);
    EXPECT_EQ(std::vector<std::uint8_t>(d.begin(), d.end()), (std::vector<std::uint8_t>{0, 0x45, 0x23, 0x01}));
    const CommandInfo* row = FindCommandForm(CMD_DELETE_LINK, "delete");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(LayoutMatches(row->request, d.data(), d.size()));
    EXPECT_FALSE(LayoutMatches(FindCommandForm(CMD_DELETE_LINK, "clear")->request, d.data(), d.size()));
}

TEST(LinkColourCells, ByActionId)
{
    // 250 mirek = 4000 K: the preset colour of that step, text its complement
    const auto ct = ColourCellOf("18", "250");
    ASSERT_TRUE(ct);
    EXPECT_EQ(ct->back, g_kelvinPresetColours[KelvinToIndex(4000)]);
    EXPECT_EQ(ct->text, InvertColorRef(ct->back));
    EXPECT_FALSE(ColourCellOf("18", "0"));  // no colour for 0
    EXPECT_FALSE(ColourCellOf("3", "250"));
    EXPECT_FALSE(ColourCellOf("", ""));
    // RGBW: the linearised red, green, blue in the COLORREF's bytes; white not shown
    const auto rgb = ColourCellOf("19", "-2147483393");  // white 128, red 255
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->back, MakeColorRef(ArcLevelToLinear(255), 0, 0));
    const auto mixed = ColourCellOf("19", QString::number(0x00C08040));
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->back, MakeColorRef(ArcLevelToLinear(0x40), ArcLevelToLinear(0x80), ArcLevelToLinear(0xC0)));
    EXPECT_EQ(mixed->text, InvertColorRef(mixed->back));
}

TEST(LinkResourceNames, AddressMapping)
{
    struct Case {
        std::uint32_t bus, master, slave, resource;
        std::optional<std::array<int, 4>> expected;
    } cases[] = {
        {1, 127, 5, 3, std::array<int, 4>{1, 32, 64, 3}},   // the bus controller's own
        {1, 200, 255, 3, std::array<int, 4>{1, 32, 64, 3}},
        {1, 4, 255, 21, std::array<int, 4>{1, 4, 64, 21}},  // the controller's own
        {1, 4, 63, 0, std::array<int, 4>{1, 4, 63, 0}},     // gear
        {1, 4, 64, 0, std::nullopt},
        {1, 4, 254, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto a = LinkResourceAddress(c.bus, c.master, c.slave, c.resource);
        ASSERT_EQ(a.has_value(), c.expected.has_value()) << c.master << " " << c.slave;
        if (a)
            EXPECT_EQ((std::array<int, 4>{a->bus, a->master, a->slave, a->resource}), *c.expected);
    }
}

TEST(LinkReplies, ResultsRefusalsAndStrangers)
{
    constexpr std::uint32_t FROM = (1 << 8) | 4;
    struct Case {
        int command;
        std::vector<std::uint8_t> data;
        std::uint32_t source;
        std::uint8_t bus;
        LinkReplyOutcome::Kind kind;
        const char* text;
        int back;
    } cases[] = {
        {0x50, {'Y', 1}, FROM, 1, LinkReplyOutcome::Written, "OK.Result = Edit.", 1},
        {0x50, {'Y', 2}, FROM, 1, LinkReplyOutcome::Written, "OK.Result = Add.", 1},
        {0x50, {'Y', 3}, FROM, 1, LinkReplyOutcome::Written, "OK.Result = overflow storage space is full.", 1},
        {0x50, {'Y', 9}, FROM, 1, LinkReplyOutcome::Written, "OK.Result=9.", 1},
        {0x50, {'Y'}, FROM, 1, LinkReplyOutcome::Failed, "Failure!", 12},  // too short for its result
        {0x50, {'N', 2}, FROM, 1, LinkReplyOutcome::Failed, "Failure!", 12},
        {0x51, {'Y'}, FROM, 1, LinkReplyOutcome::Deleted, "OK.", 1},
        {0x51, {'N', 2}, FROM, 1, LinkReplyOutcome::DeleteRefused, "Failure!Result = Do not find the information.", 12},
        {0x51, {'N', 5}, FROM, 1, LinkReplyOutcome::DeleteRefused, "Failure!Result=5.", 12},
        {0x51, {'N'}, FROM, 1, LinkReplyOutcome::Failed, "Failure!", 12},
        {0x51, {}, FROM, 1, LinkReplyOutcome::Failed, "Failure!", 12},
        {0x26, {'Y', 1}, FROM, 1, LinkReplyOutcome::Failed, "Failure!", 12},
        {0x51, {'Y'}, (1 << 8) | 5, 1, LinkReplyOutcome::Ignore, "", 1},  // another controller
        {0x50, {'Y', 2}, FROM, BUS_ALL, LinkReplyOutcome::Ignore, "", 1},   // bus index 32 or more
        {0x50, {'Y', 2}, FROM, 32, LinkReplyOutcome::Ignore, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ReplyRecord r;
        r.command = static_cast<std::uint8_t>(c.command);
        r.source = c.source;
        r.bus = c.bus;
        r.length = static_cast<std::uint8_t>(c.data.size());
        r.data = c.data.empty() ? nullptr : c.data.data();
        const LinkReplyOutcome o = ReadLinkReply(r, FROM);
        EXPECT_EQ(o.kind, c.kind);
        EXPECT_EQ(o.text, QString::fromUtf8(c.text));
        if (o.kind != LinkReplyOutcome::Ignore)
            EXPECT_EQ(o.back, c.back);
    }
}

} // namespace
