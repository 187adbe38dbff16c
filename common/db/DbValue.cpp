#include "common/db/DbValue.h"

#include <cmath>
#include <limits>

namespace db {

Value Value::Blob(const QByteArray& bytes)
{
    Value v;
    v.v_ = bytes;
    return v;
}

QString Value::ToString() const
{
    switch (type()) {
    case Type::Null:
        return QString();
    case Type::Integer:
        return QString::number(AsInteger());
    case Type::Real:
        // Fifteen significant digits in the shortest form: 0.1 gives "0.1" and 1e20 gives "1e+20".
        return QString::number(AsReal(), 'g', 15);
    case Type::Text:
        return AsText();
    case Type::Blob:
        return QString::fromUtf8(AsBlob());
    }
    return QString();
}

long long Value::ToInt() const
{
    switch (type()) {
    case Type::Null:
        return 0;
    case Type::Integer:
        return AsInteger();
    case Type::Real: {
        double d = AsReal();
        if (!std::isfinite(d))
            return 0;
        // The limit converted to a double rounds up to 2^63, so any real at or above it is clamped
        // instead of overflowing the cast: 1e19 gives LLONG_MAX, while -2.7 reaches the cast and
        // gives -2.
        if (d >= static_cast<double>(std::numeric_limits<long long>::max()))
            return std::numeric_limits<long long>::max();
        if (d <= static_cast<double>(std::numeric_limits<long long>::min()))
            return std::numeric_limits<long long>::min();
        return static_cast<long long>(d);
    }
    case Type::Text:
        return DecimalValue(AsText());
    case Type::Blob:
        return DecimalValue(QString::fromUtf8(AsBlob()));
    }
    return 0;
}

double Value::ToDouble() const
{
    switch (type()) {
    case Type::Integer:
        return static_cast<double>(AsInteger());
    case Type::Real:
        return AsReal();
    case Type::Text: {
        bool ok = false;
        double d = AsText().trimmed().toDouble(&ok);
        // A text that is not a whole real number, such as "12abc", falls back to its leading
        // digits and gives 12.
        return ok ? d : static_cast<double>(DecimalValue(AsText()));
    }
    default:
        return static_cast<double>(ToInt());
    }
}

long long DecimalValue(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    unsigned long long value = 0;
    const unsigned long long limit = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const unsigned digit = static_cast<unsigned>(text[i].unicode() - u'0');
        // Stops before value*10+digit would pass LLONG_MAX; the floor of the integer division
        // keeps the test exact, so a run of 19 nines clamps and the maximum itself does not.
        if (value > (limit - digit) / 10) {
            value = limit;
            break;
        }
        value = value * 10 + digit;
    }
    // An overflowing run stays at LLONG_MAX, so a negative one gives -LLONG_MAX, never LLONG_MIN.
    long long v = static_cast<long long>(value);
    return negative ? -v : v;
}

} // namespace db
