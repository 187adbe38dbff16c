// Test entry point: one QApplication (offscreen) for the whole test program, the
// dispatcher bound to the main thread, message boxes and file dialogs answered by script (a
// file dialog a test gave no answer for fails that test), and, for the programs built on the
// shell, the layers wired as the program's start-up wires them; and every test started from
// the same process-wide state.
#include "platform/Dispatcher.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#ifdef OVELTA_TEST_WIRING
#include "app/Wiring.h"
#include "devices/ClassView.h"
#include "link/DeviceLink.h"
#endif
#ifdef OVELTA_TEST_COMMON
#include "common/db/Database.h"
#endif

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// What one test leaves in the process-wide state of the toolkit and of the layers must not
// decide another: each test starts from the same state, whatever ran before it.
class EachTestStartsAfresh : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        // Message boxes answered by script and no answer left by another test (a test that
        // switched the boxes to the screen, or a dialog answer that no dialog took).
        platform::SetMessageBoxScripted(true);
        platform::ClearDialogAnswers();
        // File dialogs likewise: no answer and no record of a shown dialog left by another test.
        platform::SetFileDialogScripted(true);
        // A key click with a modifier leaves that modifier as the application's keyboard
        // state (the synthesized release carries it); a selection made later would extend.
        if (QGuiApplication::keyboardModifiers() != Qt::NoModifier) {
            QWidget scratch;
            QTest::keyRelease(&scratch, Qt::Key_Control, Qt::NoModifier);
        }
#ifdef OVELTA_TEST_COMMON
        // A provider error of an earlier test keeps no box of this one quiet.
        db::SetErrorBoxClock({});
#endif
#ifdef OVELTA_TEST_WIRING
        // No controller or gear left as the one the tree's Edit or a scan's Add is about.
        g_addMasterRequest = {};
        g_addSlaveRequest = {};
        // The live link in force, as the wiring leaves it (a fixture may have put back the one
        // that does nothing, or left a fake of its own).
        SetDeviceLink(&LiveDeviceLink());
#endif
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    platform::InitDispatcher();
    platform::SetMessageBoxScripted(true);
    platform::SetFileDialogScripted(true);
    platform::SetUnansweredFileDialogHandler([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    platform::SetWrongDialogHandler([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
#ifdef OVELTA_TEST_WIRING
    WireProgram();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EachTestStartsAfresh);
    return RUN_ALL_TESTS();
}
