#pragma once
// The link store of the project: LinkTab holds one row per link under a link number unique in
// the project (1..LINK_NUMBER_MAX); LinkNumTab records the numbers in use as 16-bit masks, one
// row per word (bit b of word w: number w * 16 + b + 1). g_linkNumberWords is the link editor's
// in-memory image of LinkNumTab, filled by LoadLinkNumbers and searched by FindFreeLinkNumber.
#include <array>
#include <cstdint>
#include <functional>

inline constexpr int LINK_NUMBER_MAX = 65536;
inline constexpr int LINK_NUMBER_WORDS = LINK_NUMBER_MAX / 16;

// The link editor's table of used numbers (one per program).
extern std::array<std::uint16_t, LINK_NUMBER_WORDS> g_linkNumberWords;

// Word and bit of link number n (1..LINK_NUMBER_MAX).
constexpr int LinkNumberWord(int n) { return (n - 1) / 16; }
constexpr int LinkNumberBit(int n) { return (n - 1) % 16; }

// Fills g_linkNumberWords from LinkNumTab: every word cleared first, then each row (while
// shouldRun answers true; none given: every row) with Num below LINK_NUMBER_WORDS sets its
// word to the row's mask (low 16 bits of each). False when the table could not be read (the
// provider's error was shown) or the run was stopped before the end; the words then hold
// what was read so far.
bool LoadLinkNumbers(const std::function<bool()>& shouldRun = {});

// The lowest number whose bit is clear in g_linkNumberWords; -1 when all are used. Reads
// nothing else (LinkTab is not consulted).
int FindFreeLinkNumber();

// Records in LinkNumTab that number n is used or free. n = 0 does nothing. Every row of its
// word is updated (a mask of 0 deletes the row); a word without a row gets one (the bit when
// used, mask 0 when freeing). Runs in a transaction of its own, or inside the caller's. False
// when a statement failed (nothing of it is kept).
bool UpdateLinkNumber(int n, bool used);

// Removes link n from the project: its LinkTab rows and its number, in one transaction.
bool DeleteLinkFromProject(int n);
