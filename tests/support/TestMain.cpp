// Test entry point: one QApplication (offscreen) for the whole test program, the
// dispatcher bound to the main thread, message boxes (again at the start of every test) and
// file dialogs answered by script (a file dialog a test gave no answer for fails that test),
// and, for the programs built on the shell, the layers wired as the program's start-up wires
// them.
#include "platform/Dispatcher.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#ifdef OVELTA_TEST_WIRING
#include "app/Wiring.h"
#endif

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Each test starts with message boxes answered by script and no answer left by another test
// (a test that switched the boxes to the screen, or a dialog answer that no dialog took).
class ScriptedAnswersPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        platform::SetMessageBoxScripted(true);
        platform::ClearDialogAnswers();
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
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScriptedAnswersPerTest);
    return RUN_ALL_TESTS();
}
