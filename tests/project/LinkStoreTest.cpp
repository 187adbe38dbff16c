// The link numbers: their words and bits, the load of LinkNumTab, the lowest free number and
// the record and free of a number in LinkNumTab.
#include "LinkFixture.h"

namespace {

using LinkStoreTest = dbtest::DbTest;

QString Masks()
{
    QStringList out;
    db::Recordset rs;
    if (rs.Open(QStringLiteral("SELECT Num, LinkNumBit FROM LinkNumTab ORDER BY Num")))
        for (; !rs.IsEOF(); rs.MoveNext())
            out << rs.GetString("Num") + QLatin1Char('=') + rs.GetString("LinkNumBit");
    return out.join(QLatin1Char(' '));
}

void Row(int num, int mask)
{
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("INSERT INTO LinkNumTab (Num, LinkNumBit) VALUES (?, ?)"), {num, mask}));
}

TEST(LinkNumbers, WordAndBit)
{
    struct Case {
        int n, word, bit;
    } cases[] = {{1, 0, 0}, {16, 0, 15}, {17, 1, 0}, {65536, 4095, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(LinkNumberWord(c.n), c.word) << c.n;
        EXPECT_EQ(LinkNumberBit(c.n), c.bit) << c.n;
    }
}

TEST_F(LinkStoreTest, LowestFreeNumberFromTheLoadedWords)
{
    ASSERT_TRUE(LoadLinkNumbers());
    EXPECT_EQ(FindFreeLinkNumber(), 1);  // an empty table
    Row(0, 0xFFFF);
    Row(1, 0xFFFF);
    Row(2, 0x0005);
    Row(5000, 0x0001);       // beyond the table: ignored
    Row(3, 0x12345);         // low 16 bits taken
    ASSERT_TRUE(LoadLinkNumbers());
    EXPECT_EQ(FindFreeLinkNumber(), 34);
    EXPECT_EQ(g_linkNumberWords[3], 0x2345);
    // LinkTab is not consulted: a row whose number is not recorded does not take it
    linktest::LinkRow link{34, 1};
    ASSERT_TRUE(linktest::InsertLink(link));
    EXPECT_EQ(FindFreeLinkNumber(), 34);
    // all used
    g_linkNumberWords.fill(0xFFFF);
    EXPECT_EQ(FindFreeLinkNumber(), -1);
    // a load after rows went holds no stale words
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("DELETE FROM LinkNumTab WHERE Num < 2")));
    ASSERT_TRUE(LoadLinkNumbers());
    EXPECT_EQ(g_linkNumberWords[0], 0);
    EXPECT_EQ(g_linkNumberWords[1], 0);
    EXPECT_EQ(g_linkNumberWords[4095], 0);
    EXPECT_EQ(FindFreeLinkNumber(), 1);
    // a stopped run reports that it did not read the table
    int calls = 0;
    EXPECT_FALSE(LoadLinkNumbers([&calls] { return ++calls < 2; }));
}

TEST_F(LinkStoreTest, AFailedLoadIsReported)
{
    g_linkNumberWords.fill(0xFFFF);
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("DROP TABLE LinkNumTab")));
    platform::TakeShownMessageBoxes();
    EXPECT_FALSE(LoadLinkNumbers());
    EXPECT_EQ(dbtest::TakeBoxTexts().size(), 1u);  // the provider's error
    EXPECT_EQ(g_linkNumberWords[0], 0);              // cleared first
}

TEST_F(LinkStoreTest, RecordAndFreeNumbers)
{
    EXPECT_TRUE(UpdateLinkNumber(0, true));  // n = 0 changes nothing
    EXPECT_TRUE(UpdateLinkNumber(0, false));
    EXPECT_EQ(Masks(), "");
    ASSERT_TRUE(UpdateLinkNumber(1, true));
    ASSERT_TRUE(UpdateLinkNumber(2, true));
    ASSERT_TRUE(UpdateLinkNumber(7 * 16 + 16, true));  // the last number of word 7
    EXPECT_EQ(Masks(), "0=3 7=32768");
    ASSERT_TRUE(UpdateLinkNumber(1, false));  // one of two: the mask is updated
    EXPECT_EQ(Masks(), "0=2 7=32768");
    ASSERT_TRUE(UpdateLinkNumber(128, false));  // the last of word 7: only its row goes
    EXPECT_EQ(Masks(), "0=2");
    ASSERT_TRUE(UpdateLinkNumber(40, false));  // a word without a row gets one with mask 0
    EXPECT_EQ(Masks(), "0=2 2=0");
    // inside a caller's transaction that rolls back, nothing stays
    {
        db::Transaction tx;
        ASSERT_TRUE(UpdateLinkNumber(100, true));
        tx.Rollback();
    }
    EXPECT_EQ(Masks(), "0=2 2=0");
}

TEST_F(LinkStoreTest, DeleteFromProjectTakesRowAndNumberTogether)
{
    ASSERT_TRUE(linktest::InsertLink({5, 1}));
    ASSERT_TRUE(UpdateLinkNumber(5, true));
    ASSERT_TRUE(UpdateLinkNumber(6, true));
    ASSERT_TRUE(DeleteLinkFromProject(5));
    EXPECT_EQ(Count("LinkTab"), 0);
    EXPECT_EQ(Masks(), "0=32");
    // a failing half keeps the other
    ASSERT_TRUE(linktest::InsertLink({6, 1}));
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("DROP TABLE LinkNumTab")));
    platform::TakeShownMessageBoxes();
    EXPECT_FALSE(DeleteLinkFromProject(6));
    EXPECT_EQ(Count("LinkTab"), 1);
    platform::TakeShownMessageBoxes();
}

} // namespace
