#pragma once
// ProperSlaveDt8Ver: the "DT8" page (template 106) of the resource settings sheet of a DALI
// output. It lists the DT8 colour variables of the gear behind the resource (colour-temperature
// limits, RGBWAF control, gear features and status, colour status, colour type features, the
// colour of each output channel) for the colour types ticked on the page, shows what the
// resource's variables row holds (or a default), reads one variable through the controller
// (select it in register 0x84, then timer 10 reads register 0x86), writes a writable one after
// the user confirmed a new value in its value dialog, and stores every value read or written.
#include "dali/GearListPage.h"

#include <functional>

class QCheckBox;

// The list row of the page's latest Read, Setting or write.
extern int g_dt8CurrentRow;

namespace dali {

enum class Dt8Rule { RgbwafControl, Kelvin, GearFeatures, ColourStatus, ColourTypeFeatures, AssignedColour };

struct Dt8Variable {
    int selector;
    const char* name;
    int defaultValue;
    bool writable;          // "RW"; otherwise "R"
    std::uint8_t typeMask;  // colour types the row is listed for
    const char* column;
    Dt8Rule rule;
};
// The twelve variables in list order.
const std::vector<Dt8Variable>& Dt8Variables();
// The variable of a selector, or null.
const Dt8Variable* Dt8VariableOf(int selector);
// The description of a value text by the variable's rule.
QString DescribeDt8Value(Dt8Rule rule, const QString& valueText);
// The 9 bytes of a variable write: [target, 0x84, 0, 2, 4, selector, value], big-endian words.
Bytes Dt8VariableWrite(std::uint8_t target, int selector, int value);

} // namespace dali

class ProperSlaveDt8Ver : public dali::CGearListPage {
    Q_OBJECT
public:
    explicit ProperSlaveDt8Ver(dali::GearPageSource source, QWidget* parent = nullptr);

    void OnInitDialog() override;
    std::uint8_t GetSelectedColourTypes() const;
    void FillVariableList(std::uint8_t colourTypes);
    QString GetVariableColumn(int row) const;
    void DescribeVariable(int row);

    void OnRead() override;
    void OnSetting() override;
    void SaveVariable(int row);
    void SendVariableWrite(std::uint8_t row, int selector);
    void OnTimer();  // timer 10: the second step of a read

    QCheckBox* TcBox() const { return tcBox_; }
    QCheckBox* RgbwBox() const { return rgbwBox_; }
    QTimer& ReadTimer() { return readTimer_; }

    // The value dialogs as the page runs them (tests answer them); empty: the dialog modally.
    enum class ValueDialog { Converter, AutoActive, ChannelColour };
    static std::function<int(ValueDialog which, QWidget* parent)> valueDialog;

protected:
    bool SettingEnabled() const override;
    void ApplyReply(const ReplyRecord& reply) override;

private:
    int Selector(int row) const;
    void StoreValue(int row, long long value);

    QCheckBox* tcBox_ = nullptr;
    QCheckBox* rgbwBox_ = nullptr;
    QTimer readTimer_;
};
