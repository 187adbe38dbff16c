#include "link/core/TextHelpers.h"

#include <climits>

std::string MaskValueToText(std::string_view text, unsigned maximum)
{
    if ((maximum == 255 && text == "255") || (maximum == 65535 && text == "65535"))
        return "MASK";
    return std::string(text);
}

int MaskTextToValue(std::string_view text, int mask)
{
    if (text == "MASK" || text == "mask" || text == "Mask")
        return 0xFFFF & mask;
    // The C library's decimal conversion: leading white space, an optional sign, digits.
    std::size_t i = 0;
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
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;  // saturate; clamped below
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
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
        if (i + 1 >= text.size())
            break;
        const std::uint8_t high = HexDigitValue(text[i]);
        const std::uint8_t low = HexDigitValue(text[i + 1]);
        if (high == 0xFF || low == 0xFF)
            break;
        if (count >= capacity || out == nullptr)
            break;
        out[count++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    return count;
}
