// The input parameter pages in a sheet of the properties pane: what Read and Save send, how a
// read reply fills the controls, the enabling rules, and the replies that are not taken.
#include "PaneFixture.h"

#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "project/InputParameterPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// SetUp adds one device at MasterTarget(1, 3) and selects it, so each sheet opens with bus 1 and
// master 3.
class InputPageTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        AddDevice(MasterTarget(1, 3), 0xA3);
        Select(MasterTarget(1, 3));
    }
    // Opens the sheet on row n and runs body with the page shown.
    void WithPage(int row, const std::function<void(CInputParameterPage&, CPropertySheet&)>& body)
    {
        // Anchor picks row n before OnSettingResource opens the sheet; runSheet casts page 0 and
        // only runs body when it is an input page, then rejects the sheet.
        Anchor(row);
        bool ran = false;
        shell.runSheet = [&](CPropertySheet& sheet) {
            sheet.show();
            auto* page = qobject_cast<CInputParameterPage*>(sheet.Page(0));
            EXPECT_TRUE(page);
            if (page) {
                ran = true;
                body(*page, sheet);
            }
            sheet.reject();
            return 0;
        };
        pane->OnSettingResource();
        EXPECT_TRUE(ran);
    }
    // The ten reply bytes are 'Y', address 255, resource 0, flags, a byte the record does not
    // keep, report time, deviation high then low byte, short and long action.
    static std::vector<std::uint8_t> ReadReply(std::uint8_t flags, std::uint8_t high, std::uint8_t time,
                                               std::uint16_t deviation, std::uint8_t s, std::uint8_t l)
    {
        return {'Y', 255, 0, flags, high, time, static_cast<std::uint8_t>(deviation >> 8),
                static_cast<std::uint8_t>(deviation & 0xFF), s, l};
    }
};

TEST(InputParameterRecord, BytesAndReadReply)
{
    InputParameterRecord r;
    r.address = 255;
    r.resource = 2;
    r.flags = InputParameterFlags(true, true, 1);
    r.reportTime = 10;
    // 70000 masked to 16 bits is 4464, 0x1170, which Bytes writes high byte first as 0x11, 0x70.
    r.deviation = static_cast<std::uint16_t>(70000 & 0xFFFF);
    r.shortAction = 3;
    r.longAction = 2;
    EXPECT_EQ(r.flags, 0xC1);
    // Bytes gives nine bytes: address, resource, flags, a zero, report time, deviation, short and
    // long action.
    EXPECT_EQ(r.Bytes(), (std::array<std::uint8_t, 9>{255, 2, 0xC1, 0, 10, 0x11, 0x70, 3, 2}));
    const std::uint8_t reply[] = {'Y', 255, 2, 0xC1, 7, 10, 0x11, 0x70, 3, 2};
    auto back = InputParameterRecord::FromReadReply(reply, 10);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Bytes(), r.Bytes());  // data[4] is not read
    // FromReadReply refuses a reply shorter than ten bytes and one that starts with 'N'.
    EXPECT_FALSE(InputParameterRecord::FromReadReply(reply, 9));
    const std::uint8_t refused[] = {'N', 255, 2, 0xC1, 7, 10, 0x11, 0x70, 3, 2};
    EXPECT_FALSE(InputParameterRecord::FromReadReply(refused, 10));
}

TEST_F(InputPageTest, ReadFillsTheControlsAndSaveSendsThem)
{
    WithPage(0, [&](CInputParameterPage& page, CPropertySheet& sheet) {
        EXPECT_EQ(pane->openPages.input107, &page);
        EXPECT_EQ(sheet.Tabs()->tabText(0), QStringLiteral("Parameters"));
        EXPECT_EQ(sheet.OkButton()->text(), QStringLiteral("OK"));
        EXPECT_EQ(page.bus, 1);
        EXPECT_EQ(page.master, 3);
        EXPECT_EQ(page.address, 255);
        EXPECT_EQ(page.resource, 0);
        EXPECT_EQ(page.reportCombo->currentText(), QStringLiteral("Enable"));
        EXPECT_TRUE(page.radioDi->isChecked());

        link.Answer(CMD_READ_INPUT_PARAMETERS, ReadReply(0xC1, 99, 10, 300, 2, 1));
        page.readButton->click();
        ASSERT_EQ(link.Sent().size(), 1u);
        const auto read = link.Sent()[0];
        EXPECT_EQ(read.command, CMD_READ_INPUT_PARAMETERS);
        EXPECT_EQ(read.requestKind, 59);
        EXPECT_EQ(read.purpose, PURPOSE_INPUT_PARAMETERS);
        // The destination packs bus 1 in the high byte and master 3 in the low byte; the read
        // carries address 255 and resource 0.
        EXPECT_EQ(read.destination, 0x0103u);
        EXPECT_EQ(read.timeoutMs, 500);
        EXPECT_EQ(read.data, (std::vector<std::uint8_t>{255, 0}));
        EXPECT_EQ(read.log, "B1M3R0>Read Variables ... ");
        // Flush hands over the answer queued before the click, so the page logs "OK." and fills
        // its controls.
        Flush();
        ASSERT_EQ(output.size(), 1u);
        EXPECT_EQ(output[0].line, QStringLiteral("OK."));
        // Flags 0xC1: DI, default function, "Enable"; the action lists greyed by the box.
        EXPECT_TRUE(page.radioDi->isChecked());
        EXPECT_FALSE(page.radioAi->isChecked());
        EXPECT_TRUE(page.defaultBox->isChecked());
        EXPECT_EQ(page.reportCombo->currentIndex(), 1);
        EXPECT_FALSE(page.shortActionCombo->isEnabled());
        EXPECT_FALSE(page.longActionCombo->isEnabled());
        EXPECT_EQ(page.reportTimeEdit->text(), QStringLiteral("10"));  // data[5] alone
        // The deviation comes from bytes 6 and 7: 0x01, 0x2C gives 300.
        EXPECT_EQ(page.deviationEdit->text(), QStringLiteral("300"));
        EXPECT_EQ(page.shortActionCombo->currentIndex(), 2);
        EXPECT_EQ(page.longActionCombo->currentIndex(), 1);

        // Save: analogue use, a deviation beyond 16 bits, a report time that fails its check.
        page.defaultBox->click();
        page.radioAi->click();
        EXPECT_TRUE(page.deviationEdit->isEnabled());
        page.deviationEdit->setText(QStringLiteral("70000"));
        page.reportTimeEdit->setText(QStringLiteral("300"));
        page.reportCombo->setCurrentIndex(0);
        link.Answer(CMD_INPUT_PARAMETERS, {'Y'});
        page.saveButton->click();
        const auto boxes = platform::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Please enter an integer between 0 and 255."));
        ASSERT_EQ(link.Sent().size(), 2u);
        const auto save = link.Sent()[1];
        EXPECT_EQ(save.command, CMD_INPUT_PARAMETERS);
        EXPECT_EQ(save.requestKind, 59);
        EXPECT_EQ(save.log, "B1M3R0>Set Variables ... ");
        // The report time keeps its member (10); the deviation's low 16 bits.
        EXPECT_EQ(save.data, (std::vector<std::uint8_t>{255, 0, 0x00, 0, 10, 0x11, 0x70, 2, 1}));
        Flush();
        ASSERT_EQ(output.size(), 2u);
        EXPECT_EQ(output[1].line, QStringLiteral("OK."));

        // A deviation that is no integer: the message, and the previous value sent.
        page.deviationEdit->setText(QStringLiteral("abc"));
        page.reportTimeEdit->setText(QStringLiteral("7"));
        page.saveButton->click();
        const auto more = platform::TakeShownMessageBoxes();
        ASSERT_EQ(more.size(), 1u);
        EXPECT_EQ(more[0].text, QStringLiteral("Please enter an integer."));
        EXPECT_EQ(link.Sent().at(2).data, (std::vector<std::uint8_t>{255, 0, 0x00, 0, 7, 0x11, 0x70, 2, 1}));
    });
}

TEST_F(InputPageTest, RepliesThatAreNotTaken)
{
    WithPage(1, [&](CInputParameterPage& page, CPropertySheet&) {
        // Delivering from 0x0104 while the read went to master 3 logs a failure and fills nothing.
        page.readButton->click();
        // From another controller: a failed reply, and nothing of it taken.
        EXPECT_TRUE(link.Deliver(PURPOSE_INPUT_PARAMETERS, CMD_READ_INPUT_PARAMETERS, ReadReply(0x80, 0, 9, 1, 1, 1), 0x0104));
        Flush();
        EXPECT_EQ(output.size(), 1u);
        EXPECT_EQ(page.reportTimeEdit->text(), QStringLiteral("0"));
        // Short (nine bytes): "Failure." and the controls keep their contents.
        auto shortReply = ReadReply(0x00, 0, 9, 1, 1, 1);
        shortReply.pop_back();
        // Nine bytes are too short for a read reply, and 'N' refuses the save; each gives
        // "Failure." with back 12.
        EXPECT_TRUE(link.Deliver(PURPOSE_INPUT_PARAMETERS, CMD_READ_INPUT_PARAMETERS, shortReply, 0x0103));
        // A refusal of either command.
        EXPECT_TRUE(link.Deliver(PURPOSE_INPUT_PARAMETERS, CMD_INPUT_PARAMETERS, {'N'}, 0x0103));
        Flush();
        ASSERT_EQ(output.size(), 3u);
        for (const OutputLine& l : output) {
            EXPECT_EQ(l.line, QStringLiteral("Failure."));
            EXPECT_EQ(l.back, 12);
        }
        // Every control keeps the value it opened with.
        EXPECT_TRUE(page.radioDi->isChecked());
        EXPECT_EQ(page.reportTimeEdit->text(), QStringLiteral("0"));
        EXPECT_EQ(page.deviationEdit->text(), QStringLiteral("25"));
    });
}

TEST_F(InputPageTest, FourToTwentyMilliampsIsAnalogueOnly)
{
    // On row 2 the digital choice, both action lists and the box are hidden and analogue is
    // checked.
    WithPage(2, [&](CInputParameterPage& page, CPropertySheet&) {
        for (QWidget* w : std::initializer_list<QWidget*>{page.radioDi, page.shortActionCombo, page.longActionCombo,
                                                          page.defaultBox})
            EXPECT_TRUE(w->isHidden());
        EXPECT_TRUE(page.radioAi->isChecked());
        // Even a read that says digital leaves it analogue, and Save sends mode 0.
        EXPECT_TRUE(link.Deliver(PURPOSE_INPUT_PARAMETERS, CMD_READ_INPUT_PARAMETERS, ReadReply(0x81, 0, 5, 30, 0, 0), 0x0103));
        page.readButton->click();  // sets the device asked
        // Flags 0x81 leave the page analogue; Save sends flags 0x01 with the read report time 5
        // and deviation 30.
        EXPECT_TRUE(link.Deliver(PURPOSE_INPUT_PARAMETERS, CMD_READ_INPUT_PARAMETERS, ReadReply(0x81, 0, 5, 30, 0, 0), 0x0103));
        EXPECT_TRUE(page.radioAi->isChecked());
        EXPECT_TRUE(page.radioDi->isHidden());
        page.saveButton->click();
        const auto save = link.Sent().back();
        EXPECT_EQ(save.data, (std::vector<std::uint8_t>{255, 2, 0x01, 0, 5, 0, 30, 0, 0}));
    });
}

TEST_F(InputPageTest, VoltagePage)
{
    // Row 3 opens the voltage page, kept in voltage1487, with three short actions and the
    // deviation, report time and long action hidden.
    WithPage(3, [&](CInputParameterPage& page, CPropertySheet& sheet) {
        EXPECT_TRUE(page.IsVoltagePage());
        EXPECT_EQ(pane->openPages.voltage1487, &page);
        EXPECT_EQ(sheet.Tabs()->tabText(0), QStringLiteral("Parameters"));
        EXPECT_EQ(page.radioDi->text(), QStringLiteral("Trigger when voltage is present"));
        EXPECT_EQ(page.reportCombo->currentText(), QStringLiteral("All_Output"));
        EXPECT_EQ(page.shortActionCombo->count(), 3);
        for (QWidget* w : std::initializer_list<QWidget*>{page.deviationEdit, page.reportTimeEdit, page.longActionCombo})
            EXPECT_TRUE(w->isHidden());
        // Nothing read yet: the hidden deviation and report time go as 25 and 0.
        page.shortActionCombo->setCurrentIndex(2);
        // With the box checked the choices and the short action list are greyed; Save sends flags
        // 0xC1, report time 0, deviation 25, short action 2 under the voltage purpose.
        page.defaultBox->click();
        for (QWidget* w : std::initializer_list<QWidget*>{page.radioDi, page.radioAi, page.reportCombo,
                                                          page.shortActionCombo})
            EXPECT_FALSE(w->isEnabled());
        page.saveButton->click();
        EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
        auto save = link.Sent().back();
        EXPECT_EQ(save.purpose, PURPOSE_VOLTAGE_INPUT_PARAMETERS);
        EXPECT_EQ(save.data, (std::vector<std::uint8_t>{255, 3, 0xC1, 0, 0, 0, 25, 2, 0}));
        // After a read they go as read.
        page.readButton->click();
        // After a read with flags 0x00 analogue is checked and digital enabled again, and Save
        // sends the read bytes back, hidden fields included.
        EXPECT_TRUE(link.Deliver(PURPOSE_VOLTAGE_INPUT_PARAMETERS, CMD_READ_INPUT_PARAMETERS,
                                 {'Y', 255, 3, 0x00, 0, 44, 0x01, 0x02, 1, 3}, 0x0103));
        EXPECT_TRUE(page.radioAi->isChecked());
        EXPECT_TRUE(page.radioDi->isEnabled());
        page.saveButton->click();
        save = link.Sent().back();
        EXPECT_EQ(save.data, (std::vector<std::uint8_t>{255, 3, 0x00, 0, 44, 0x01, 0x02, 1, 3}));
    });
}

} // namespace
