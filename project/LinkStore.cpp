/*
 * Keeps the link-number bookkeeping in LinkNumTab and its in-memory image g_linkNumberWords.
 * LoadLinkNumbers rebuilds the array from the table, and FindFreeLinkNumber searches only the
 * array. UpdateLinkNumber and DeleteLinkFromProject write the database but not the array, so the
 * array changes only through a reload or through the callers' own writes.
 */
#include "project/LinkStore.h"

#include "common/db/Database.h"

std::array<std::uint16_t, LINK_NUMBER_WORDS> g_linkNumberWords{};

bool LoadLinkNumbers(const std::function<bool()>& shouldRun)
{
    // Clearing first leaves a word with no row at 0, which means all its numbers are free.
    g_linkNumberWords.fill(0);
    db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT * FROM LinkNumTab ORDER BY Num")))
        return false;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        if (shouldRun && !shouldRun())
            return false;
        // Num is taken as 16 bits, and rows at or above LINK_NUMBER_WORDS are skipped. If two rows
        // share a Num, the later one overwrites the earlier.
        const long long num = rs.GetInt("Num") & 0xFFFF;
        const auto mask = static_cast<std::uint16_t>(rs.GetInt("LinkNumBit") & 0xFFFF);
        if (num < LINK_NUMBER_WORDS)
            g_linkNumberWords[static_cast<std::size_t>(num)] = mask;
    }
    return true;
}

int FindFreeLinkNumber()
{
    for (int w = 0; w < LINK_NUMBER_WORDS; ++w) {
        const std::uint16_t word = g_linkNumberWords[static_cast<std::size_t>(w)];
        if (word == 0xFFFF)
            continue;
        // For example, word 0 = 0xFFFF and word 1 = 0x0007 give w = 1, b = 3, so 1 * 16 + 3 + 1 =
        // 20.
        for (int b = 0; b < 16; ++b)
            if (!(word & (1u << b)))
                return w * 16 + b + 1;
    }
    return -1;
}

bool UpdateLinkNumber(int n, bool used)
{
    if (n == 0)
        return true;
    if (n < 0 || n > LINK_NUMBER_MAX)
        return false;
    // Number 20 gives word 1 and bit 3, a mask of 0x0008.
    const int w = LinkNumberWord(n);
    const unsigned bit = 1u << LinkNumberBit(n);
    db::Transaction tx;
    if (!tx.IsActive())
        return false;
    db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT * FROM LinkNumTab WHERE Num=?"), {w}))
        return false;
    if (rs.IsEOF()) {
        // When the word has no row, one is inserted; freeing a number then stores a row with mask
        // 0.
        if (!rs.AddNew() || !rs.SetField("Num", w) || !rs.SetField("LinkNumBit", used ? static_cast<int>(bit) : 0) ||
            !rs.Update())
            return false;
        return tx.Commit();
    }
    for (; !rs.IsEOF(); rs.MoveNext()) {
        unsigned mask = static_cast<unsigned>(rs.GetInt("LinkNumBit") & 0xFFFF);
        mask = used ? (mask | bit) : (mask & ~bit);
        // Each row's own mask is changed, but the delete, keyed by Num alone, removes every row of
        // the word at once.
        const bool ok = mask != 0
                            ? g_connection.Execute(QStringLiteral("update LinkNumTab set LinkNumBit=? WHERE Num=?"),
                                                   {static_cast<int>(mask), w})
                            : g_connection.Execute(QStringLiteral("delete from LinkNumTab where Num=?"), {w});
        if (!ok)
            return false;
    }
    return tx.Commit();
}

bool DeleteLinkFromProject(int n)
{
    db::Transaction tx;
    if (!tx.IsActive())
        return false;
    // Both steps run in one transaction, so if freeing the number fails the LinkTab delete is not
    // committed.
    if (!g_connection.Execute(QStringLiteral("delete from LinkTab where LId=?"), {n}) || !UpdateLinkNumber(n, false))
        return false;
    return tx.Commit();
}
