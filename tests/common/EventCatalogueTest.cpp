// The event catalogue reader: the entry split, the choice lists, the type code and the names
// of reported events, read through the loaded event cache.
#include "SettingsFolder.h"

#include "common/EventCatalogue.h"

#include <string>

namespace {

class EventCatalogueTest : public SettingsFolder {
protected:
    void Load(const std::string& text)
    {
        Write("ResourceEvent-En.ini", text);
        settings::CatalogueCaches& caches = settings::Catalogues();
        ASSERT_TRUE(caches.events.Load(QFile::encodeName(g_resourceEventPath).toStdString()));
        caches.eventsLoaded = 1;
    }
};

TEST(EventCatalogueSplit, AtTheFirstBar)
{
    struct Case {
        const char* entry;
        long long id;
        const char* text;
    } cases[] = {
        {"1|Press", 1, "Press"},
        {"2|a|b", 2, "a|b"},             // the second '|' belongs to the text
        {"3|   blanks", 3, "   blanks"},  // the text keeps its leading blanks
        {"12ab|x", 12, "x"},              // leading digits only
        {"-3|x", -3, "x"},
        {"  +7|x", 7, "x"},
        {"ab|x", 0, "x"},
        {"|x", 0, "x"},
        {"no bar", 0, "no bar"},  // its own text
        {"NULL", 0, "NULL"},      // the default entry
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const events::Entry e = events::SplitEntry(QString::fromUtf8(c.entry));
        EXPECT_EQ(e.id, c.id);
        EXPECT_EQ(e.text, QString::fromUtf8(c.text));
    }
}

TEST_F(EventCatalogueTest, ChoiceListsTypeCodesAndEventNames)
{
    const std::string longValue(300, 'x');
    Load("[DI_KEY]\n"
         "INEVENTTOTAL=3\nINEVENT1=1|Follow\nINEVENT3=3| Long press\n"
         "OUTEVENTTOTAL=2\nOUTEVENT1=1|a|b\nOUTEVENT2=" + longValue + "\n"
         "RESTYPE=20\nEVENT1=1|Press\nEVENT2=Plain\n"
         "[ZERO]\nINEVENTTOTAL=0\nOUTEVENTTOTAL=-2\nRESTYPE=300\n"
         "[WORDS]\nINEVENTTOTAL=abc\n");
    // a total of 3 with key 2 missing: the default entry in its place, key order kept
    EXPECT_EQ(events::InputEvents("DI_KEY"), (QStringList{"1|Follow", "NULL", "3| Long press"}));
    const QStringList actions = events::OutputActions("DI_KEY");
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0], "1|a|b");
    EXPECT_EQ(actions[1], QString(255, QLatin1Char('x')));  // at most 255 characters
    // a missing, zero, negative or non-numeric total gives no choices
    EXPECT_TRUE(events::InputEvents("ZERO").isEmpty());
    EXPECT_TRUE(events::OutputActions("ZERO").isEmpty());
    EXPECT_TRUE(events::InputEvents("WORDS").isEmpty());
    EXPECT_TRUE(events::InputEvents("MISSING").isEmpty());
    EXPECT_TRUE(events::OutputActions("WORDS").isEmpty());
    // RESTYPE as one byte, 0 without the key or the section
    EXPECT_EQ(events::ResourceTypeCode("DI_KEY"), 20);
    EXPECT_EQ(events::ResourceTypeCode("ZERO"), 300 & 0xFF);
    EXPECT_EQ(events::ResourceTypeCode("WORDS"), 0);
    EXPECT_EQ(events::ResourceTypeCode("MISSING"), 0);
    // reported event names: the split text, an entry without '|' its own text, none empty
    EXPECT_EQ(events::EventName("DI_KEY", 1), "Press");
    EXPECT_EQ(events::EventName("DI_KEY", 2), "Plain");
    EXPECT_EQ(events::EventName("DI_KEY", 3), "");
}

// The shipped catalogues give every type a code and use the link editor's own ids for the
// actions it treats itself.
TEST_F(EventCatalogueTest, ShippedCataloguesGiveEveryTypeACode)
{
    for (const char* file : {"ResourceEvent-En.ini", "ResourceEvent.ini"}) {
        SCOPED_TRACE(file);
        QFile f(QStringLiteral(OVELTA_SOURCE_DIR "/resources/ovelta/programfolder/") + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        Load(bytes.toStdString());
        int sections = 0;
        for (const QByteArray& line : bytes.split('\n')) {
            const QByteArray l = line.trimmed();
            if (!l.startsWith('[') || !l.endsWith(']'))
                continue;
            ++sections;
            const QString type = QString::fromLatin1(l.mid(1, l.size() - 2));
            EXPECT_NE(events::ReadValue(type, "RESTYPE", ""), QString()) << type.toStdString();
            for (const QString& a : events::OutputActions(type)) {
                const events::Entry e = events::SplitEntry(a);
                EXPECT_GE(e.id, 0);
                EXPECT_LE(e.id, 255);
                if (a.contains(QStringLiteral("Colour temperature")))
                    EXPECT_EQ(e.id, 18);
                if (a.contains(QStringLiteral("RGBW")))
                    EXPECT_EQ(e.id, 19);
            }
        }
        EXPECT_GT(sections, 0);
    }
}

} // namespace
