// The software options page: what it reads, what it stores and when.
#include "app/LightingApp.h"
#include "app/options/PropertySheet.h"
#include "app/options/SoftProperGeneral.h"
#include "common/AppSettings.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace {

class OptionsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test at once if the temporary folder could not be made, before any path is
        // built from it.
        ASSERT_TRUE(dir_.isValid());
        // Points the settings file into this test's own folder, so every key the test writes or
        // reads starts out missing and never touches another test's file.
        g_softsetPath = dir_.filePath(QStringLiteral("softset.ini"));
        // A known time-out for the page's combo to show; 1500 ms is the "1.5S" entry.
        g_comTimeout = 1500;
        // Drops message boxes recorded before this test, so TakeShownMessageBoxes later returns
        // only the ones this test caused.
        platform::TakeShownMessageBoxes();
        // Counts each reload of the comm options; the tests compare the count after a combo
        // choice, OK, Cancel or close.
        options::SetLoadCommOptionsHook([this] { ++loadCommOptionsCalls_; });
        // With no minutes hook the page takes the report period from the stored key;
        // ComboSelectionsFollowTheirRules installs one only after checking that.
        options::SetResourceReportMinutesHook(nullptr);
    }
    void TearDown() override
    {
        // Destroys the sheet opened by Open while the counting hook and settings file still exist.
        sheet_.reset();
        options::SetLoadCommOptionsHook(nullptr);
        options::SetResourceReportMinutesHook(nullptr);
        // Removing the file first means the reload below finds no stored key at all.
        QFile::remove(g_softsetPath);
        theApp.LoadSettings(); // back to English and 1500 ms
        // Drops boxes shown by this test so none leak into the next one.
        platform::TakeShownMessageBoxes();
    }

    void Write(const char* key, const char* value) { theApp.WriteSetting(key, value); }

    // The stored text of a key; nullopt when the key is missing.
    std::optional<QString> Stored(const char* key)
    {
        // ReadSetting returns this default for a missing key, so a key that really stores the text
        // "<missing>" would also read as missing.
        const QString missing = QStringLiteral("<missing>");
        QString v = theApp.ReadSetting(key, "<missing>");
        if (v == missing)
            return std::nullopt;
        return v;
    }

    // The sheet as OnProperties builds it, shown (which initialises the page).
    CSoftProperGeneral* Open()
    {
        // Assigning replaces any sheet from an earlier Open, destroying it first; the title
        // matches what OnProperties gives its sheet.
        sheet_ = std::make_unique<CPropertySheet>(QStringLiteral("Properties"));
        // The returned page pointer is only valid while sheet_ still holds this sheet.
        auto* page = new CSoftProperGeneral;
        sheet_->AddPage(page);
        sheet_->show();
        return page;
    }

    // A selection as the user makes it.
    static void Choose(QComboBox* combo, int index)
    {
        // setCurrentIndex alone does not emit activated, which Qt emits only for user choices; the
        // page stores on activated, so the signal is sent by hand.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Holds the settings file; the folder and its contents go when the fixture is destroyed.
    QTemporaryDir dir_;
    settings::ScopedSettingsReset savedSettings_;
    std::unique_ptr<CPropertySheet> sheet_;
    // Raised by the hook installed in SetUp; starts at zero for each test.
    int loadCommOptionsCalls_ = 0;
};

TEST_F(OptionsPageTest, ShowsTheStoredValues)
{
    // A stored correction time both checks the daily correction box and enables its time picker.
    Write("CORRECTIONTIMEIF", "07:45");
    Write("CORRECTIONTIMEOPENSOFT", "1");
    Write("LOGDAYCLR", "30");
    Write("LOGDISPLAYINPUTLOG", "1");
    // TIMECHECKDISPLAYOUTPUT drives queryLogCheck, so "0" leaves it unchecked.
    Write("TIMECHECKDISPLAYOUTPUT", "0");
    CSoftProperGeneral* page = Open();
    EXPECT_TRUE(page->dailyCorrectionCheck->isChecked());
    EXPECT_TRUE(page->correctionTimeEdit->isEnabled());
    EXPECT_EQ(page->correctionTimeEdit->time(), QTime(7, 45));
    EXPECT_EQ(page->correctionTimeEdit->displayFormat(), QStringLiteral("HH:mm"));
    EXPECT_TRUE(page->correctionAtOpenCheck->isChecked());
    EXPECT_EQ(page->logDaysEdit->text(), QStringLiteral("30"));
    EXPECT_TRUE(page->inputLogCheck->isChecked());
    EXPECT_TRUE(page->autoQueryCheck->isChecked()); // missing key: default "1"
    EXPECT_FALSE(page->queryLogCheck->isChecked());
    // Ten time-outs in 0.5 s steps from 0.5S to 5.0S, and eleven report periods: "Not used" then
    // 1.0M to 10.0M.
    EXPECT_EQ(page->timeoutCombo->count(), 10);
    EXPECT_EQ(page->timeoutCombo->itemText(0), QStringLiteral("0.5S"));
    EXPECT_EQ(page->timeoutCombo->itemText(9), QStringLiteral("5.0S"));
    EXPECT_EQ(page->reportPeriodCombo->count(), 11);
    EXPECT_EQ(page->reportPeriodCombo->itemText(0), QStringLiteral("Not used"));
    EXPECT_EQ(page->reportPeriodCombo->itemText(10), QStringLiteral("10.0M"));
    // Opening alone changes nothing, so Apply starts disabled.
    EXPECT_FALSE(sheet_->ApplyButton()->isEnabled());
    EXPECT_EQ(sheet_->Tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(sheet_->OkButton()->text(), QStringLiteral("OK"));
}

TEST_F(OptionsPageTest, DefaultsWhenNothingIsStored)
{
    CSoftProperGeneral* page = Open();
    EXPECT_FALSE(page->dailyCorrectionCheck->isChecked());
    EXPECT_FALSE(page->correctionTimeEdit->isEnabled());
    EXPECT_FALSE(page->correctionAtOpenCheck->isChecked());
    // A missing LOGDAYCLR shows 180 days.
    EXPECT_EQ(page->logDaysEdit->text(), QStringLiteral("180"));
    EXPECT_FALSE(page->inputLogCheck->isChecked());
    EXPECT_TRUE(page->autoQueryCheck->isChecked());
    EXPECT_FALSE(page->queryLogCheck->isChecked());
    // 1.5S comes from the 1500 ms set in SetUp; a missing report period shows index 1, "1.0M".
    EXPECT_EQ(page->timeoutCombo->currentText(), QStringLiteral("1.5S"));
    EXPECT_EQ(page->reportPeriodCombo->currentText(), QStringLiteral("1.0M"));
}

TEST_F(OptionsPageTest, ComboSelectionsFollowTheirRules)
{
    // The report period as the main frame read it: 0..10 select, anything else selects nothing.
    const std::pair<const char*, int> periods[] = {{"10", 10}, {"0", 0}, {"11", -1}, {"3", 3}};
    // Each stored value gets a fresh sheet; "11" is out of range, so the combo selects nothing and
    // currentIndex is -1.
    for (auto [stored, index] : periods) {
        Write("RESOURSREPORTEVENTIME", stored);
        CSoftProperGeneral* page = Open();
        EXPECT_EQ(page->reportPeriodCombo->currentIndex(), index) << stored;
        sheet_.reset();
    }
    // The hook's 7 minutes win over the stored "3" from the last loop pass.
    options::SetResourceReportMinutesHook([] { return 7; });
    EXPECT_EQ(Open()->reportPeriodCombo->currentText(), QStringLiteral("7.0M"));
    sheet_.reset();

    // The time-out as the start-up read it: index = ms / 500 - 1.
    const std::pair<const char*, const char*> timeouts[] = {
        {"1234", "1.0S"}, {"500", "0.5S"}, {"5000", "5.0S"}, {"499", "1.5S"}, {"abc", "1.5S"}};
    // 1234 / 500 - 1 = 1 gives "1.0S"; 499 gives -1 and "abc" cannot be read, and both fall back
    // to "1.5S".
    for (auto [stored, shown] : timeouts) {
        Write("COMTIMEOUT", stored);
        // The page shows the time-out the settings reload put in g_comTimeout, not the key's raw
        // text, so the reload must come before Open.
        theApp.LoadSettings();
        EXPECT_EQ(Open()->timeoutCombo->currentText(), QString::fromLatin1(shown)) << stored;
        sheet_.reset();
    }
}

TEST_F(OptionsPageTest, CombosStoreAtOnce)
{
    CSoftProperGeneral* page = Open();
    // Written after the page opened, so only a later re-read of the settings can pick it up.
    Write("LANGUAGE", "1"); // an earlier language command of this run

    // Index 3 stores (3 + 1) * 500 = 2000 ms and sets the global at once, without OK.
    Choose(page->timeoutCombo, 3);
    EXPECT_EQ(Stored("COMTIMEOUT"), QStringLiteral("2000"));
    EXPECT_EQ(g_comTimeout.load(), 2000);
    EXPECT_EQ(g_chineseUi.load(), 1); // the re-read takes the language as well
    Choose(page->timeoutCombo, 9);
    EXPECT_EQ(Stored("COMTIMEOUT"), QStringLiteral("5000"));
    EXPECT_EQ(g_comTimeout.load(), 5000);

    // The period is stored as its index in minutes, and each choice reloads the comm options once.
    Choose(page->reportPeriodCombo, 5);
    EXPECT_EQ(Stored("RESOURSREPORTEVENTIME"), QStringLiteral("5"));
    EXPECT_EQ(loadCommOptionsCalls_, 1);
    Choose(page->reportPeriodCombo, 0);
    EXPECT_EQ(Stored("RESOURSREPORTEVENTIME"), QStringLiteral("0"));
    EXPECT_EQ(loadCommOptionsCalls_, 2);

    // Nothing else was stored, and Apply stays disabled.
    EXPECT_FALSE(Stored("LOGDISPLAYINPUTLOG"));
    // Combo choices write their keys directly and never mark the sheet as changed.
    EXPECT_FALSE(sheet_->ApplyButton()->isEnabled());
}

TEST_F(OptionsPageTest, OkStoresEveryKeyWithItsText)
{
    Write("CORRECTIONTIMEIF", "07:45");
    CSoftProperGeneral* page = Open();
    // 6:05 is stored as "06:05", in the HH:mm form with leading zeros.
    page->correctionTimeEdit->setTime(QTime(6, 5));
    page->correctionAtOpenCheck->setChecked(true);
    page->logDaysEdit->setText(QStringLiteral("45"));
    page->inputLogCheck->setChecked(true);
    page->autoQueryCheck->setChecked(false);
    page->queryLogCheck->setChecked(true);
    QTest::mouseClick(sheet_->OkButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet_->isVisible());
    EXPECT_EQ(sheet_->result(), QDialog::Accepted);

    // dailyCorrectionCheck stays checked from the stored 07:45, so CORRECTIONTIMEIF is rewritten;
    // unchecking autoQueryCheck stores "0" under TIMECHECKRESOURENABLE.
    const std::map<const char*, const char*> expected = {
        {"CORRECTIONTIMEIF", "06:05"},     {"CORRECTIONTIMEOPENSOFT", "1"}, {"LOGDAYCLR", "45"},
        {"LOGDISPLAYINPUTLOG", "1"},       {"TIMECHECKRESOURENABLE", "0"},  {"TIMECHECKDISPLAYOUTPUT", "1"},
    };
    for (auto [key, value] : expected)
        EXPECT_EQ(Stored(key), QString::fromLatin1(value)) << key;
    // OK reloads the comm options exactly once.
    EXPECT_EQ(loadCommOptionsCalls_, 1);
    // The combos were not touched, so their keys were not written.
    EXPECT_FALSE(Stored("COMTIMEOUT"));
    EXPECT_FALSE(Stored("RESOURSREPORTEVENTIME"));
}

TEST_F(OptionsPageTest, UncheckedOptionsRemoveTheirKeys)
{
    Write("CORRECTIONTIMEIF", "23:59");
    Write("CORRECTIONTIMEOPENSOFT", "1");
    // A stored 0 days is shown as typed, but OK removes the key instead of storing it.
    Write("LOGDAYCLR", "0");
    CSoftProperGeneral* page = Open();
    EXPECT_EQ(page->logDaysEdit->text(), QStringLiteral("0"));
    // A real click unchecks the box and disables the picker in the same step.
    QTest::mouseClick(page->dailyCorrectionCheck, Qt::LeftButton);
    EXPECT_FALSE(page->dailyCorrectionCheck->isChecked());
    EXPECT_FALSE(page->correctionTimeEdit->isEnabled());
    QTest::mouseClick(page->correctionAtOpenCheck, Qt::LeftButton);
    QTest::mouseClick(sheet_->OkButton(), Qt::LeftButton);
    EXPECT_FALSE(Stored("CORRECTIONTIMEIF"));
    EXPECT_FALSE(Stored("CORRECTIONTIMEOPENSOFT"));
    EXPECT_FALSE(Stored("LOGDAYCLR")); // 0 days: the purge then uses 180
    // The input-log option stores "0" when unchecked rather than removing its key, unlike the two
    // correction options.
    EXPECT_EQ(Stored("LOGDISPLAYINPUTLOG"), QStringLiteral("0"));

    // Checking the daily correction again enables the picker.
    page = Open();
    QTest::mouseClick(page->dailyCorrectionCheck, Qt::LeftButton);
    EXPECT_TRUE(page->correctionTimeEdit->isEnabled());
}

TEST_F(OptionsPageTest, CancelStoresAllTheSameButKeepsTheLoadedDays)
{
    Write("CORRECTIONTIMEOPENSOFT", "1");
    Write("LOGDAYCLR", "20");
    CSoftProperGeneral* page = Open();
    // Cancel still stores the checks, but the typed 99 days is dropped for the 20 the page loaded.
    page->correctionAtOpenCheck->setChecked(false);
    page->logDaysEdit->setText(QStringLiteral("99"));
    page->queryLogCheck->setChecked(true);
    QTest::mouseClick(sheet_->CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet_->isVisible());
    EXPECT_EQ(sheet_->result(), QDialog::Rejected);
    EXPECT_FALSE(Stored("CORRECTIONTIMEOPENSOFT"));
    EXPECT_EQ(Stored("LOGDAYCLR"), QStringLiteral("20"));
    EXPECT_EQ(Stored("TIMECHECKDISPLAYOUTPUT"), QStringLiteral("1"));
    // Cancel also reloads the comm options once.
    EXPECT_EQ(loadCommOptionsCalls_, 1);

    // The title bar's close button is a Cancel too.
    Write("CORRECTIONTIMEOPENSOFT", "1");
    page = Open();
    page->correctionAtOpenCheck->setChecked(false);
    // close() goes through the same storing path as the Cancel button.
    sheet_->close();
    EXPECT_FALSE(Stored("CORRECTIONTIMEOPENSOFT"));
}

TEST_F(OptionsPageTest, DaysThatAreNoWholeNumberKeepTheSheetOpen)
{
    Write("CORRECTIONTIMEOPENSOFT", "1");
    CSoftProperGeneral* page = Open();
    page->correctionAtOpenCheck->setChecked(false);
    // An empty text and a number beyond int range are both refused with one box each, and the
    // sheet stays open.
    for (const char* typed : {"", "99999999999"}) {
        page->logDaysEdit->setText(QString::fromLatin1(typed));
        QTest::mouseClick(sheet_->OkButton(), Qt::LeftButton);
        auto boxes = platform::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << typed;
        EXPECT_EQ(boxes[0].text, QStringLiteral("Please enter an integer."));
        EXPECT_TRUE(sheet_->isVisible());
        // The check is cleared on screen, yet its key still holds "1": the days are checked before
        // any key is written.
        EXPECT_EQ(Stored("CORRECTIONTIMEOPENSOFT"), QStringLiteral("1")) << "nothing stored yet";
    }
    // A minus sign cannot be typed: a negative age would delete every log file.
    page->logDaysEdit->clear();
    // The edit rejects the minus, so typing "-5" leaves only "5".
    QTest::keyClicks(page->logDaysEdit, QStringLiteral("-5"));
    EXPECT_EQ(page->logDaysEdit->text(), QStringLiteral("5"));
}

TEST_F(OptionsPageTest, PropertiesCommandKeepsThePointersWhileTheSheetRuns)
{
    Write("CORRECTIONTIMEOPENSOFT", "1");
    bool seen = false;
    // Runs once OnProperties has started the sheet's modal loop, so the pointers are checked while
    // the sheet is running.
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<CPropertySheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(static_cast<void*>(theApp.propertiesSheet), static_cast<void*>(sheet));
        EXPECT_EQ(static_cast<void*>(theApp.generalPage), static_cast<void*>(sheet->Page(0)));
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Properties"));
        EXPECT_EQ(sheet->PageCount(), 1);
        // Found by object name, since the test holds no page pointer of its own here.
        sheet->findChild<QCheckBox*>(QStringLiteral("correctionAtOpenCheck"))->setChecked(false);
        seen = true;
        // Ends the modal loop through Cancel, which stores the unchecked option.
        sheet->reject();
    });
    theApp.OnProperties();
    EXPECT_TRUE(seen);
    // Both pointers are cleared once the sheet has returned.
    EXPECT_EQ(theApp.propertiesSheet, nullptr);
    EXPECT_EQ(theApp.generalPage, nullptr);
    EXPECT_FALSE(Stored("CORRECTIONTIMEOPENSOFT"));
}

TEST_F(OptionsPageTest, ChineseModeCaptionsThePageTab)
{
    Write("LANGUAGE", "1");
    // The reload reads LANGUAGE, which switches the UI to Chinese before the sheet is built.
    theApp.LoadSettings();
    ASSERT_EQ(g_chineseUi.load(), 1);
    CSoftProperGeneral* page = Open();
    EXPECT_EQ(sheet_->Tabs()->tabText(0), QStringLiteral("常规"));
    EXPECT_EQ(page->reportPeriodCombo->itemText(0), QStringLiteral("不使用"));
    EXPECT_EQ(sheet_->OkButton()->text(), QStringLiteral("确定"));
    // Every text of the page has its Chinese twin.
    QStringList texts;
    for (auto* l : page->findChildren<QLabel*>())
        texts << l->text();
    for (auto* c : page->findChildren<QCheckBox*>())
        texts << c->text();
    for (auto* g : page->findChildren<QGroupBox*>())
        texts << g->title();
    for (QString t : texts)
        EXPECT_FALSE(t.remove(QStringLiteral(".log")).contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")))) << t.toStdString();
}

} // namespace

#include "MainFrameFixture.h"

namespace {

TEST(OptionsWithMainFrameTest, ReportPeriodIsTheMainFramesCopy)
{
    FrameEnv env;
    env.SetSetting("RESOURSREPORTEVENTIME", "9");
    CMainFrame* frame = env.MakeFrame();
    ASSERT_NE(frame, nullptr);
    // The main frame's copy of 4 minutes beats the stored "9" when the page opens.
    frame->resourceReportMinutes = 4; // as the link last read it
    CPropertySheet sheet(QStringLiteral("Properties"));
    auto* page = new CSoftProperGeneral;
    sheet.AddPage(page);
    sheet.show();
    EXPECT_EQ(page->reportPeriodCombo->currentText(), QStringLiteral("4.0M"));
}

} // namespace
