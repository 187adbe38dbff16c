// Every look of the View menu's Application Style, applied where its commands apply it, draws the
// texts of a small dialog readably: its label, buttons (the default one too), combo box, check
// box, group-box title and line edit on the look's own colours, and a tree with a selected row
// (the tree with the focus), whose expand arrows stand out from the selection as from the white
// ground.
#include "gallery/TextChecks.h"

#include "app/mainframe/AppLook.h"
#include "common/frame/CommandIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct LookCase {
    int id;
    const char* name;
};

void PrintTo(const LookCase& c, std::ostream* os)
{
    *os << c.name;
}

class Looks : public testing::TestWithParam<LookCase> {
protected:
    void SetUp() override
    {
        savedStyle_ = QApplication::style()->name();
        savedPalette_ = QApplication::palette();
    }
    void TearDown() override
    {
        // The look is the whole application's: the next test starts without it.
        QApplication::setStyle(QStyleFactory::create(savedStyle_));
        QApplication::setPalette(savedPalette_);
    }

private:
    QString savedStyle_;
    QPalette savedPalette_;
};

std::unique_ptr<QDialog> SampleDialog()
{
    auto d = std::make_unique<QDialog>();
    d->setFixedSize(420, 300);
    (new QLabel(QStringLiteral("Gateway"), d.get()))->setGeometry(10, 10, 120, 20);
    auto* send = new QPushButton(QStringLiteral("Send"), d.get());
    send->setGeometry(140, 8, 90, 26);
    auto* ok = new QPushButton(QStringLiteral("OK"), d.get());
    ok->setGeometry(240, 8, 90, 26);
    ok->setDefault(true);
    auto* combo = new QComboBox(d.get());
    combo->addItem(QStringLiteral("0 (OFF)"));
    combo->setGeometry(10, 40, 120, 24);
    (new QLineEdit(QStringLiteral("B0M0"), d.get()))->setGeometry(140, 40, 120, 24);
    auto* box = new QGroupBox(QStringLiteral("Scene"), d.get());
    box->setGeometry(10, 70, 200, 60);
    (new QCheckBox(QStringLiteral("Enable menu setting"), box))->setGeometry(10, 24, 180, 24);
    auto* tree = new QTreeWidget(d.get());
    tree->setGeometry(10, 140, 400, 150);
    tree->setHeaderLabels({QStringLiteral("Devices")});
    auto* selected = new QTreeWidgetItem(tree, {QStringLiteral("Gateway 1#B0")});
    new QTreeWidgetItem(selected, {QStringLiteral("Controller 0-0#M0")});
    auto* open = new QTreeWidgetItem(tree, {QStringLiteral("Gateway 2#B1")});
    new QTreeWidgetItem(open, {QStringLiteral("Controller 1-0#M0")});
    open->setExpanded(true);
    tree->setCurrentItem(selected);
    tree->setObjectName(QStringLiteral("tree"));
    return d;
}

TEST_P(Looks, EveryTextOfADialogIsReadable)
{
    ApplyApplicationLook(GetParam().id);
    std::unique_ptr<QDialog> dialog = SampleDialog();
    dialog->show();
    // The tree has the focus: the style shades its selection (lighter at the top) as it does
    // for the tree the user works in.
    dialog->activateWindow();
    dialog->findChild<QTreeWidget*>(QStringLiteral("tree"))->setFocus();
    QCoreApplication::processEvents();
    const auto failures = gallery::CheckWindow(dialog.get(), QString::fromLatin1(GetParam().name), {});
    std::string lines;
    for (const auto& f : failures)
        lines += gallery::Describe(f).toStdString() + "\n";
    EXPECT_TRUE(failures.empty()) << lines;
}

INSTANTIATE_TEST_SUITE_P(ApplicationStyle, Looks,
                         testing::Values(LookCase{ID_VIEW_APPLOOK_WIN_XP, "ClassicGray"},
                                         LookCase{ID_VIEW_APPLOOK_OFF_2003, "ClassicBlue"},
                                         LookCase{ID_VIEW_APPLOOK_VS_2005, "ClassicWhite"},
                                         LookCase{ID_VIEW_APPLOOK_VS_2008, "ClassicSilver"},
                                         LookCase{ID_VIEW_APPLOOK_OFF_2007_BLUE, "FashionBlue"},
                                         LookCase{ID_VIEW_APPLOOK_OFF_2007_BLACK, "FashionBlack"},
                                         LookCase{ID_VIEW_APPLOOK_OFF_2007_SILVER, "FashionSilver"},
                                         LookCase{ID_VIEW_APPLOOK_OFF_2007_AQUA, "FashionGray"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
