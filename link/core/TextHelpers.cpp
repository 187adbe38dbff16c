/*
 * Converts between text and the numeric values of level fields, reads hex byte input, and moves
 * code page 936 (GBK) text to and from UTF-8 through iconv. Helpers cut either encoding at a byte
 * limit without splitting a character. Each direction's iconv descriptor lives in a thread_local
 * Converter that a thread creates on its first non-ASCII conversion in that direction and closes
 * when the thread ends. Convert resets the descriptor before each use, so an earlier call leaves
 * no shift state behind.
 */
#include "link/core/TextHelpers.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <iconv.h>

std::string MaskValueToText(std::string_view text, unsigned maximum)
{
    // Only the exact text of the all-ones value is shown as MASK, so "0255" stays unchanged.
    if ((maximum == 255 && text == "255") || (maximum == 65535 && text == "65535"))
        return "MASK";
    return std::string(text);
}

int MaskTextToValue(std::string_view text, int mask)
{
    // Only these three spellings count. "MASk" falls through to the decimal parse, which finds no
    // digits and gives 0 & mask.
    if (text == "MASK" || text == "mask" || text == "Mask")
        return 0xFFFF & mask;
    // The C library's decimal conversion: leading white space, an optional sign, digits.
    std::size_t i = 0;
    // Blank, and '\t' through '\r', are the C white space characters.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap keeps long long from overflowing on long digit strings, while a minus sign
        // before INT_MAX + 1 still reaches INT_MIN exactly.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;  // saturate; clamped below
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
    // The mask is applied after clamping. For example, "300" with mask 0xFF gives 300 & 255 = 44,
    // and "-1" with 0xFF gives 255.
    return static_cast<int>(value) & mask;
}

std::uint8_t HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<std::uint8_t>(c - 'a' + 10);
    return 0xFF;
}

std::size_t HexTextToBytes(std::string_view text, std::uint8_t* out, std::size_t capacity)
{
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // A digit with no partner at the end stops the loop without being written.
        if (i + 1 >= text.size())
            break;
        const std::uint8_t high = HexDigitValue(text[i]);
        const std::uint8_t low = HexDigitValue(text[i + 1]);
        if (high == 0xFF || low == 0xFF)
            break;
        // Once capacity is reached the rest of the text is ignored. For example, "A1 0f" gives
        // 0xA1 then 0x0F.
        if (count >= capacity || out == nullptr)
            break;
        out[count++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    return count;
}

// ---------------------------------------------------------------------------------------
// Code page 936 and UTF-8

namespace {

// One conversion direction, opened once per thread.
class Converter {
public:
    // iconv_open reports failure as (iconv_t)-1, which ok() tests, and the destructor closes only
    // a descriptor that opened.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Converts in; a sequence that cannot be converted becomes one replacement. With pairSkip a
// lead byte (0x81 and above) is skipped together with the byte that follows it.
std::string Convert(const Converter& c, std::string_view in, bool pairSkip, const char* replacement)
{
    if (!c.ok())
        return std::string(in);
    // Passing null pointers resets the descriptor to its initial shift state.
    iconv(c.get(), nullptr, nullptr, nullptr, nullptr);
    std::string out;
    // This reserves four output bytes per input byte plus eight, so each skipped byte's
    // replacement of at most three bytes also fits.
    out.resize(in.size() * 4 + 8);
    // iconv takes a non-const input pointer, so the input is copied into a writable string first.
    std::string source(in);
    char* src = source.data();
    std::size_t srcLeft = source.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    const std::size_t replacementLen = std::strlen(replacement);
    while (srcLeft > 0) {
        std::size_t r = iconv(c.get(), &src, &srcLeft, &dst, &dstLeft);
        if (r != static_cast<std::size_t>(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break; // E2BIG cannot happen with the room reserved above
        std::size_t skip = 1;
        // A lead byte takes its follower along only when a follower is left. A lead byte as the
        // last byte is skipped alone.
        if (pairSkip && static_cast<unsigned char>(*src) >= 0x81 && srcLeft >= 2)
            skip = 2;
        src += skip;
        srcLeft -= skip;
        if (dstLeft >= replacementLen) {
            std::memcpy(dst, replacement, replacementLen);
            dst += replacementLen;
            dstLeft -= replacementLen;
        }
    }
    // dstLeft is the unused tail of the reserved room, and cutting it leaves only the written
    // bytes.
    out.resize(out.size() - dstLeft);
    return out;
}

bool IsAscii(std::string_view bytes)
{
    for (unsigned char c : bytes)
        if (c >= 0x80)
            return false;
    return true;
}

} // namespace

std::string GbkToUtf8(std::string_view gbk, GbkFallback fallback)
{
    // An ASCII text skips iconv, so no converter is opened for it.
    if (IsAscii(gbk))
        return std::string(gbk);
    thread_local Converter fromGbk("UTF-8", "GBK");
    return fallback == GbkFallback::ReplacePair ? Convert(fromGbk, gbk, true, "\xEF\xBF\xBD")
                                                : Convert(fromGbk, gbk, false, "?");
}

std::string Utf8ToGbk(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    thread_local Converter toGbk("GBK", "UTF-8");
    return Convert(toGbk, utf8, false, "?");
}

std::string CutGbk(std::string_view bytes, std::size_t maxBytes)
{
    // Walk the characters from the start: a lead byte (0x81 and above) takes the byte after
    // it, so a cut never separates the two, and a lead byte without its second byte is dropped.
    std::size_t i = 0;
    const std::size_t limit = bytes.size() < maxBytes ? bytes.size() : maxBytes;
    while (i < limit) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        std::size_t len = c >= 0x81 ? 2 : 1;
        if (i + len > limit)
            break;
        i += len;
    }
    return std::string(bytes.substr(0, i));
}

std::string CutUtf8(std::string_view utf8, std::size_t maxBytes)
{
    if (utf8.size() <= maxBytes)
        return std::string(utf8);
    std::size_t n = maxBytes;
    // This steps back over continuation bytes (10xxxxxx) until utf8[n] starts a character, and the
    // prefix ends just before it. For example, "aé" (61 C3 A9) cut at 2 stops at 1 and gives "a".
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
        --n;
    return std::string(utf8.substr(0, n));
}

std::string DropUnfinishedUtf8(std::string_view bytes)
{
    std::size_t n = bytes.size();
    std::size_t lead = n;
    // This backs over at most three trailing continuation bytes, so lead - 1 indexes the byte that
    // should start the last sequence.
    while (lead > 0 && (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80 && n - lead < 3)
        --lead;
    if (lead > 0) {
        unsigned char c = static_cast<unsigned char>(bytes[lead - 1]);
        // need is the sequence length the lead byte announces. For example, 61 E4 B8 has a
        // three-byte lead with one follower: 3 - 1 = 2 < 3, so both bytes are dropped and "a"
        // remains.
        std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (c >= 0x80 && n - (lead - 1) < need)
            n = lead - 1;
    }
    return std::string(bytes.substr(0, n));
}
