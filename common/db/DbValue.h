#pragma once
// One value of the project database: a bound parameter of a statement or a field read
// from a recordset. Yes/No values travel as the integers 1 and 0.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace db {

class Value {
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    Value() = default;                 // NULL
    Value(std::nullptr_t) {}           // NULL
    template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    Value(T v) : v_(static_cast<long long>(v)) {}  // bool gives 1 or 0
    Value(double v) : v_(v) {}
    Value(const QString& v) : v_(v) {}
    Value(const char* utf8) : v_(QString::fromUtf8(utf8)) {}
    Value(const std::string& utf8) : v_(QString::fromStdString(utf8)) {}
    static Value Blob(const QByteArray& bytes);

    Type type() const { return static_cast<Type>(v_.index()); }
    bool IsNull() const { return type() == Type::Null; }

    // The value's text form: NULL gives an empty text, numbers their decimal text.
    QString ToString() const;
    // The decimal value of the text form ("12abc" gives 12, a NULL or a text without
    // leading digits gives 0); a real number is cut to its integer part.
    long long ToInt() const;
    double ToDouble() const;

    long long AsInteger() const { return std::get<long long>(v_); }
    double AsReal() const { return std::get<double>(v_); }
    const QString& AsText() const { return std::get<QString>(v_); }
    const QByteArray& AsBlob() const { return std::get<QByteArray>(v_); }

    bool operator==(const Value& other) const { return v_ == other.v_; }

private:
    std::variant<std::monostate, long long, double, QString, QByteArray> v_;
};

// The parameters of one statement, in the order of its '?' placeholders.
using Params = std::vector<Value>;

// The decimal value of a text the way the readers of the program take numbers: leading
// blanks, an optional sign, then digits; anything else ends the number.
long long DecimalValue(const QString& text);

} // namespace db
