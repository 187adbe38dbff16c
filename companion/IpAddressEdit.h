#pragma once
// An IP address control: four fields of 0..255 separated by dots. A blank field reads 0.
#include <QWidget>

#include <array>
#include <cstdint>

class QLineEdit;

class CIpAddressEdit : public QWidget {
    Q_OBJECT
public:
    explicit CIpAddressEdit(QWidget* parent = nullptr);

    void SetAddress(std::uint32_t address);  // first octet in the high byte
    std::uint32_t Address() const;
    std::array<int, 4> Fields() const;
    QLineEdit* Field(int i) const { return fields_[i]; }
    // "%d.%d.%d.%d" of the four fields.
    QString Text() const;

private:
    std::array<QLineEdit*, 4> fields_{};
};
