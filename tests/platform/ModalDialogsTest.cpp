// The dialog base: its set-up runs once before the dialog shows, however it is started; a
// set-up that refuses keeps the dialog off screen; the shut-down ends every dialog still
// open, with or without a parent.
#include "platform/ModalDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

class Probe : public platform::Dialog {
    Q_OBJECT
public:
    using platform::Dialog::Dialog;

    bool OnInitDialog() override
    {
        ++inits;
        visibleAtInit = isVisible();
        if (endWith >= 0)
            done(endWith);
        return succeed;
    }

    int inits = 0;
    bool visibleAtInit = true;
    bool succeed = true;
    int endWith = -1;  // a code the set-up ends the dialog with
};

// Another kind, for the answers of the wrong type.
class Other : public platform::Dialog {
    Q_OBJECT
public:
    using platform::Dialog::Dialog;
};

TEST(DialogBase, EveryWayOfStartingRunsTheSetUpOnceBeforeTheDialogShows)
{
    struct Way {
        const char* name;
        std::function<int(Probe&)> start;  // the code of a modal run, else -1
    };
    const Way ways[] = {
        {"DoModal", [](Probe& d) { return d.DoModal(); }},
        {"exec", [](Probe& d) { return d.exec(); }},
        {"open", [](Probe& d) { d.open(); return -1; }},
        {"show", [](Probe& d) { d.show(); return -1; }},
        {"setVisible", [](Probe& d) { d.setVisible(true); return -1; }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Probe d;
        int shownInits = -1;
        platform::QueueDialogAnswer<Probe>([&](Probe& p) {
            shownInits = p.inits;
            EXPECT_TRUE(p.isVisible());
            p.accept();
        });
        const int code = way.start(d);
        if (code < 0) {
            EXPECT_TRUE(d.isVisible());
            QApplication::processEvents();  // the answer
        } else {
            EXPECT_EQ(code, QDialog::Accepted);
        }
        EXPECT_EQ(shownInits, 1);
        EXPECT_FALSE(d.visibleAtInit);
        EXPECT_TRUE(d.InitDialogRan());
        // A second start: the set-up does not run again.
        platform::QueueDialogAnswer<Probe>([](Probe& p) { p.reject(); });
        EXPECT_EQ(d.DoModal(), QDialog::Rejected);
        EXPECT_EQ(d.inits, 1);
        EXPECT_EQ(platform::PendingDialogAnswers(), 0);
    }
}

TEST(DialogBase, ASetUpThatRefusesOrEndsTheDialogKeepsItOffScreen)
{
    struct Case {
        const char* name;
        bool succeed;
        int endWith;
        int code;
    };
    const Case cases[] = {
        {"refuses", false, -1, QDialog::Rejected},
        {"ends with OK", true, QDialog::Accepted, QDialog::Accepted},
        {"refuses after setting a code", false, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe d;
        d.succeed = c.succeed;
        d.endWith = c.endWith;
        platform::QueueDialogAnswer([](QDialog&) { ADD_FAILURE() << "the dialog came on screen"; });
        EXPECT_EQ(d.DoModal(), c.code);
        d.show();
        d.open();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.DoModal(), c.code) << "the result stays; the set-up does not run again";
        EXPECT_EQ(d.inits, 1);
        EXPECT_EQ(platform::PendingDialogAnswers(), 1);
        platform::ClearDialogAnswers();
    }
}

TEST(DialogBase, AnAnswerForAnotherKindOfDialogIsReportedAndTheDialogRejected)
{
    QString reported;
    platform::SetWrongDialogHandler([&](const QString& what) { reported = what; });
    Other d;
    d.setWindowTitle(QStringLiteral("Other one"));
    platform::QueueDialogAnswer<Probe>([](Probe& p) { p.accept(); });
    EXPECT_EQ(d.DoModal(), QDialog::Rejected);
    EXPECT_TRUE(reported.contains(QLatin1String("Probe"))) << reported.toStdString();
    EXPECT_TRUE(reported.contains(QLatin1String("Other one"))) << reported.toStdString();
    platform::SetWrongDialogHandler([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
}

// The shut-down during a dialog opened from a dialog of a window, a dialog without parent
// and a hidden floating one: all end, innermost first; the running ones leave the window
// (their runners free them), the floating one frees itself.
TEST(DialogBase, EndAllDialogsEndsEveryDialogWithOrWithoutParent)
{
    auto window = std::make_unique<QWidget>();
    window->show();
    QPointer<Probe> floating = new Probe;
    floating->setAttribute(Qt::WA_DeleteOnClose);
    floating->show();
    floating->hide();  // minimised
    QStringList ended;
    QObject::connect(floating, &QDialog::finished, [&] { ended << QStringLiteral("floating"); });

    Probe outer(window.get());
    QObject::connect(&outer, &QDialog::finished, [&] { ended << QStringLiteral("outer"); });
    int innerCode = -1;
    int loneCode = -1;
    bool outerStillInWindow = true;
    platform::QueueDialogAnswer<Probe>([&](Probe& o) {
        auto inner = std::make_unique<Probe>(&o);
        QObject::connect(inner.get(), &QDialog::finished, [&] { ended << QStringLiteral("inner"); });
        platform::QueueDialogAnswer<Probe>([&](Probe&) {
            Probe lone;  // made without parent
            QObject::connect(&lone, &QDialog::finished, [&] { ended << QStringLiteral("lone"); });
            platform::QueueDialogAnswer<Probe>([&](Probe&) {
                platform::EndAllDialogs();
                outerStillInWindow = outer.parentWidget() == window.get();
                EXPECT_EQ(inner->parentWidget(), &outer) << "a dialog inside another stays with it";
            });
            loneCode = lone.DoModal();
        });
        innerCode = inner->DoModal();
    });
    EXPECT_EQ(outer.DoModal(), QDialog::Rejected);
    EXPECT_EQ(innerCode, QDialog::Rejected);
    EXPECT_EQ(loneCode, QDialog::Rejected);
    EXPECT_FALSE(outerStillInWindow);
    EXPECT_EQ(ended, QStringList({"lone", "inner", "outer", "floating"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(floating.isNull());
    window.reset();  // the outer dialog is not freed with the window: it is on this stack
    EXPECT_FALSE(outer.isVisible());
}

} // namespace

#include "ModalDialogsTest.moc"
