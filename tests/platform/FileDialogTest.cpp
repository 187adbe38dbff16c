/*
 * Tests the scripted file dialog service: queued answers are taken in order, each by the next
 * dialog of its own kind, whether the dialog runs on the UI thread or a worker, and each dialog
 * shown is recorded with its kind, title, directory, filter and answer. A dialog finding no answer
 * of its kind returns empty, as on cancel, and is reported through the unanswered handler.
 */
#include "platform/FileDialog.h"
#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Catches what the service reports for a dialog without an answer, for the test's scope.
struct UnansweredCatcher {
    // For as long as the catcher lives, reports of unanswered dialogs are collected in faults
    // instead of failing the test.
    UnansweredCatcher()
    {
        SetUnansweredFileDialogHandler([this](const QString& what) { faults.push_back(what.toStdString()); });
    }
    ~UnansweredCatcher()
    {
        // On leaving scope, a handler that fails the test on any unanswered dialog is put back,
        // and scripted mode is left on.
        SetUnansweredFileDialogHandler([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
        SetFileDialogScripted(true);
    }
    std::vector<std::string> faults;
};

} // namespace

TEST(FileDialogService, EachDialogTakesTheNextAnswerOfItsKind)
{
    SetFileDialogScripted(true);
    QueueFileDialogAnswer(FileDialogKind::OpenFile, QStringLiteral("/tmp/fw.upda"));
    QueueFileDialogAnswer(FileDialogKind::SaveFile, QString());  // Cancel
    QueueFileDialogAnswer(FileDialogKind::Folder, QUrl(QStringLiteral("smb://server/share")));
    QueueFileDialogAnswer(FileDialogKind::OpenFile, QStringLiteral("/tmp/other.upda"));
    EXPECT_EQ(PendingFileDialogAnswers(), 4);

    EXPECT_EQ(GetOpenFileName(nullptr, "Open", "/tmp", "(*.upda)"), "/tmp/fw.upda");
    EXPECT_EQ(GetSaveFileName(nullptr, "Save", QString(), "(*.csv)"), QString());
    EXPECT_EQ(ChooseFolder(nullptr, "Folder", QUrl::fromLocalFile("/home")), QUrl("smb://server/share"));
    QString fromWorker;
    // The worker's dialog takes the one answer still queued, the second open-file one, so answers
    // are shared across threads in queue order.
    auto w = WorkerThread::Create([&](WorkerThread&) { fromWorker = GetOpenFileName(nullptr, "Worker", {}, {}); });
    w->Start();
    ASSERT_EQ(WaitForThreadEnd(w, 5000), 1);
    EXPECT_EQ(fromWorker, "/tmp/other.upda");
    EXPECT_EQ(PendingFileDialogAnswers(), 0);

    // Taking the record empties it, as the last check of this test confirms.
    const auto shown = TakeShownFileDialogs();
    ASSERT_EQ(shown.size(), 4u);
    const struct {
        FileDialogKind kind;
        const char* title;
        QString directory;
        const char* filter;
    } expected[] = {{FileDialogKind::OpenFile, "Open", "/tmp", "(*.upda)"},
                    {FileDialogKind::SaveFile, "Save", QString(), "(*.csv)"},
                    {FileDialogKind::Folder, "Folder", QUrl::fromLocalFile("/home").toString(), ""},
                    {FileDialogKind::OpenFile, "Worker", QString(), ""}};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].kind, expected[i].kind);
        EXPECT_EQ(shown[i].title, expected[i].title);
        EXPECT_EQ(shown[i].directory, expected[i].directory);
        EXPECT_EQ(shown[i].filter, expected[i].filter);
    }
    // The cancelled save dialog is recorded with an empty answer.
    EXPECT_TRUE(shown[1].answer.isEmpty());
    EXPECT_TRUE(TakeShownFileDialogs().empty());
}

TEST(FileDialogService, ADialogWithoutAnAnswerOfItsKindIsReportedAndCancelled)
{
    UnansweredCatcher catcher;
    SetFileDialogScripted(true);
    // With nothing queued, this becomes the first fault and returns empty.
    EXPECT_EQ(GetOpenFileName(nullptr, "Forgotten", {}, {}), QString());
    QueueFileDialogAnswer(FileDialogKind::Folder, QStringLiteral("/tmp"));
    // The only queued answer is for a folder, so this open-file dialog is reported and cancelled
    // while that answer stays queued.
    EXPECT_EQ(GetOpenFileName(nullptr, "Wrong kind", {}, {}), QString());
    EXPECT_EQ(PendingFileDialogAnswers(), 1) << "an answer of another kind stays for its own dialog";
    // A plain path queued for a folder dialog comes back as a local-file URL.
    EXPECT_EQ(ChooseFolder(nullptr, "Folder", {}), QUrl::fromLocalFile("/tmp"));
    ASSERT_EQ(catcher.faults.size(), 2u);
    EXPECT_NE(catcher.faults[0].find("open-file dialog \"Forgotten\""), std::string::npos) << catcher.faults[0];
    EXPECT_NE(catcher.faults[1].find("next answer is for a choose-folder dialog"), std::string::npos)
        << catcher.faults[1];
    // All three dialogs are recorded as shown, the two unanswered ones included.
    EXPECT_EQ(TakeShownFileDialogs().size(), 3u);
}
