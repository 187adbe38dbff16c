/*
 * Checks the INI-style profile functions against files in a temporary directory. Reading is
 * checked for trimming, case-insensitive section and key matching, defaults and truncation.
 * Writing is checked for creating, replacing, appending and deleting keys and sections while
 * comments and CRLF line ends are kept. The last test runs concurrent writers from several
 * threads. Each test writes its starting text with WriteAll and compares the whole file through
 * ReadAll, so line ends and blank lines are part of what is checked.
 */
#include "platform/ProfileFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

using namespace platform;

namespace {
std::string ReadAll(const std::string& path)
{
    // Binary mode, so "\r\n" comes back unchanged and whole-file comparisons see the real line
    // ends.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
void WriteAll(const std::string& path, const std::string& text)
{
    // The temporary stream is flushed and closed at the end of this statement, before any profile
    // call reads the file.
    std::ofstream(path, std::ios::binary) << text;
}
} // namespace

TEST(ProfileFile, ReadCases)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("a.ini").toStdString();
    // The value of LANGUAGE has spaces around it, the value of name holds a second '=', and a
    // second section repeats LANGUAGE with another value.
    WriteAll(path, "[SOFTWARE]\r\nLANGUAGE = 1 \r\nname=a=b\r\n\r\n[other]\r\nLANGUAGE=7\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        // size is the buffer length passed to the call, and result is the number of characters it
        // reports.
        int size;
        const char* value;
        int result;
    } cases[] = {
        {"SOFTWARE", "LANGUAGE", "0", 128, "1", 1},       // trimmed
        {"software", "language", "0", 128, "1", 1},       // case-insensitive
        {"SOFTWARE", "name", "", 128, "a=b", 3},          // first '=' splits
        {"SOFTWARE", "missing", "1500", 128, "1500", 4},  // default and its length
        {"SOFTWARE", "missing", nullptr, 128, "", 0},
        {"nosection", "LANGUAGE", "x", 128, "x", 1},
        {"OTHER", "LANGUAGE", "0", 128, "7", 1},
        {"SOFTWARE", "name", "", 3, "a=", 2},             // cut to size - 1
    };
    for (const Case& c : cases) {
        // Zeroed for each case, so the expected text never depends on what an earlier case left in
        // the buffer.
        char buf[128] = {};
        int n = GetPrivateProfileString(c.section, c.key, c.def, buf, c.size, path);
        EXPECT_STREQ(buf, c.value) << c.section << "/" << c.key;
        EXPECT_EQ(n, c.result) << c.section << "/" << c.key;
    }
    char buf[16];
    // A file that does not exist still yields the default, and the count is its length: "dflt"
    // gives 4.
    EXPECT_EQ(GetPrivateProfileString("A", "B", "dflt", buf, 16, dir.filePath("none.ini").toStdString()), 4);
}

TEST(ProfileFile, WriteCases)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("b.ini").toStdString();
    // Created when missing.
    ASSERT_TRUE(WritePrivateProfileString("SOFTWARE", "SRCPORT", "51168", path));
    // A new file gets a bracketed header and a key line with no spaces around '=', each ending in
    // CRLF.
    EXPECT_EQ(ReadAll(path), "[SOFTWARE]\r\nSRCPORT=51168\r\n");

    WriteAll(path, "; kept comment\r\n[SOFTWARE]\r\nA=1\r\nB = 2\r\n\r\n[IPCONFIG_ALL]\r\nWANCARNUM=2\r\n");
    // The replaced line takes the caller's spelling "b" and loses the spaces of "B = 2", as the
    // expected text shows.
    ASSERT_TRUE(WritePrivateProfileString("software", "b", "3", path)); // replaces, any case
    // The new key goes after the section's last key, before the blank line that separates it from
    // the next section.
    ASSERT_TRUE(WritePrivateProfileString("SOFTWARE", "C", "4", path)); // added to its section
    EXPECT_EQ(ReadAll(path),
              "; kept comment\r\n[SOFTWARE]\r\nA=1\r\nb=3\r\nC=4\r\n\r\n[IPCONFIG_ALL]\r\nWANCARNUM=2\r\n");
    ASSERT_TRUE(WritePrivateProfileString("SOFTWARE", "A", nullptr, path)); // null value deletes the key
    ASSERT_TRUE(WritePrivateProfileString("IPCONFIG_ALL", nullptr, nullptr, path)); // null key deletes the section
    // Deleting the section removes its header and keys, while the blank line in front of it stays.
    EXPECT_EQ(ReadAll(path), "; kept comment\r\n[SOFTWARE]\r\nb=3\r\nC=4\r\n\r\n");
    ASSERT_TRUE(WritePrivateProfileString("NEW", "K", "v", path));
    EXPECT_EQ(ReadProfileString("NEW", "K", "", path), "v");
    // Keys come back in file order with the case they are stored in.
    EXPECT_EQ(ReadProfileKeys("SOFTWARE", path), (std::vector<std::string>{"b", "C"}));
}

TEST(ProfileFile, ConcurrentWritersLoseNothing)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("c.ini").toStdString();
    // Four threads write 25 distinct keys each into one file.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &path] {
            for (int i = 0; i < 25; ++i)
                WriteProfileString("S", "K" + std::to_string(t) + "_" + std::to_string(i), std::to_string(i), path);
        });
    for (auto& th : threads)
        th.join();
    // 4 × 25 = 100 holds only if no thread's rewrite of the file drops a key that another thread
    // added in between.
    EXPECT_EQ(ReadProfileKeys("S", path).size(), 100u);
    // K3_24 is the last key written by the last thread.
    EXPECT_EQ(ReadProfileString("S", "K3_24", "", path), "24");
}
