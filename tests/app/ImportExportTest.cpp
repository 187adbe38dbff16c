// Export of the project into a dated folder and its import back.
#include "DbTestSupport.h"
#include "app/LightingApp.h"
#include "common/db/ProjectDatabase.h"
#include "app/importexport/Import.h"
#include "app/importexport/ProjectCopy.h"
#include "platform/FileDialog.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"

#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every project database in this fixture is keyed with this value. The fixture's password hook
// hands it to the import and export code, and the tests check each copy by opening it with the
// same value.
const QByteArray KEY = "installation-key";

// A raw connection to an encrypted database, for the test's own reads and writes.
class Db {
public:
    // With create set, a missing file is made; otherwise only an existing file opens, read-write.
    // A failed open returns early with ok_ still false, and the destructor closes whatever handle
    // the open left.
    Db(const QString& path, const QByteArray& key, bool create = false)
    {
        int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr) != SQLITE_OK)
            return;
        sqlite3_key(db_, key.constData(), static_cast<int>(key.size()));
        // The key is not checked when it is set, only when a page is first read, so this query is
        // the real test. A wrong key, or a file that is not an encrypted database, makes it fail
        // and Ok() report false.
        ok_ = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // sqlite3_close_v2 does nothing on a null handle, so a Db whose open never produced one can
    // still be destroyed.
    ~Db() { sqlite3_close_v2(db_); }
    bool Ok() const { return ok_; }
    // Exec runs the text as one or more statements and reports only success or failure; the error
    // message is dropped.
    bool Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
    std::vector<std::string> Rows(const char* sql)
    {
        std::vector<std::string> rows;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
            return rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                // sqlite3_column_text turns numbers into their decimal text, so a Sex of 1 appears
                // as "1|".
                row += (t ? reinterpret_cast<const char*>(t) : "<null>") + std::string("|");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

// Builds a small project database with raw SQL: a version table with one row naming the program
// and version '5', a user table with two users, and user_version 7. Passing another program name
// or key gives a backup the import must refuse. The ASSERTs here return only from this helper, so
// the calling test goes on after a failure.
void MakeProjectDatabase(const QString& path, const QByteArray& key, const char* program = "Ovelta")
{
    Db db(path, key, true);
    ASSERT_TRUE(db.Ok());
    ASSERT_TRUE(db.Exec("CREATE TABLE SoftwazeTab (SoftwazeUse TEXT COLLATE NOCASE, DatabaseVersion TEXT COLLATE NOCASE)"));
    ASSERT_TRUE(db.Exec(std::string("INSERT INTO SoftwazeTab VALUES ('") + program + "', '5')"));
    ASSERT_TRUE(db.Exec("CREATE TABLE UserTab (UserName TEXT COLLATE NOCASE PRIMARY KEY, UserPassWord TEXT COLLATE "
                        "NOCASE, Sex INTEGER, Properties INTEGER, Notes TEXT COLLATE NOCASE)"));
    ASSERT_TRUE(db.Exec("INSERT INTO UserTab VALUES ('admin', '$argon2id$x', 0, 0, 'first'), "
                        "('Zhang San', '$argon2id$y', 1, 1, NULL)"));
    // This header value is read back from the exported copy to show that the whole file travels,
    // not only the table rows.
    ASSERT_TRUE(db.Exec("PRAGMA user_version = 7"));
}

// Gives an empty array both for a missing file and for an empty one, so snapshots compared with it
// cannot tell those two apart.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates any earlier content; the result of the write is not checked.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Ordering by rowid keeps users in insert order, so lists taken at different times compare row for
// row, password hashes included.
const char* const USERS = "SELECT UserName, UserPassWord, Sex, Properties, Notes FROM UserTab ORDER BY rowid";

// Each test gets its own program folder and backups folder. basePath and the settings path point
// into the program folder, a fresh database and settings file are written there, and the
// import/export database access is replaced by hooks. These hooks count closes and reopens and
// supply KEY unless havePassword_ is cleared. The restart hook only counts.
class ImportExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program_.isValid());
        ASSERT_TRUE(backups_.isValid());
        savedRights_ = theApp.userRights;
        // The trailing slash matters because Database() and the settings path append file names
        // directly to basePath.
        theApp.basePath = program_.path() + QLatin1Char('/');
        g_softsetPath = theApp.basePath + QStringLiteral("softset.ini");
        MakeProjectDatabase(Database(), KEY);
        WriteFile(g_softsetPath, "[SOFTWARE]\r\nLANGUAGE=0\r\nCOMTIMEOUT=2000\r\n");
        // The three hooks are, in order: the password provider, the close of the program's
        // connection, and its reopen. The reopen here always reports success.
        importexport::SetDatabaseAccess({
            [this]() -> std::optional<QByteArray> {
                if (!havePassword_)
                    return std::nullopt;
                return KEY;
            },
            [this] { ++closes_; },
            [this] {
                ++reopens_;
                return true;
            },
        });
        db::SetRestartProgramHook([this] { ++restarts_; });
        // Boxes left over from earlier tests are dropped, so every list a test takes starts with
        // its own boxes.
        platform::TakeShownMessageBoxes();
    }
    void TearDown() override
    {
        importexport::ResetDatabaseAccess();
        db::SetRestartProgramHook(nullptr);
        platform::SetFileDialogScripted(true);  // drops answers a test left
        // Rights and the pending restart are put back, so the next test's expectation of 0
        // restarts starts from a clean state.
        theApp.userRights = savedRights_;
        theApp.importExportCommand = 0;
        theApp.restartPending = 0;
        platform::TakeShownMessageBoxes();
    }

    QString Database() const { return theApp.basePath + QStringLiteral("qrdb.mdb"); }

    // Runs the dialog's button 1 with path typed in, as the user does.
    std::vector<platform::MessageBoxRecord> Run(int command, const QString& path,
                                               platform::MbAnswer question = platform::MbAnswer::Yes)
    {
        // The command is set before the dialog is built because its texts and its action follow
        // the command. Only import asks the Yes/No question, so an answer is queued only for that
        // command.
        theApp.importExportCommand = command;
        CImport dialog;
        dialog.PathEdit()->setText(path);
        if (command == COMMAND_IMPORT_PROJECT_DATA)
            platform::QueueMessageBoxAnswer(question);
        // The action runs synchronously. The boxes it showed are returned in the order they
        // appeared, so the last one is the outcome.
        dialog.OnAction();
        return platform::TakeShownMessageBoxes();
    }

    static QString LastText(const std::vector<platform::MessageBoxRecord>& boxes)
    {
        return boxes.empty() ? QString() : boxes.back().text;
    }

    // The program's two files as they are now.
    struct Snapshot {
        QByteArray database;
        QByteArray settings;
        // The defaulted comparison checks both byte arrays. Failing imports use it to show that
        // neither program file was touched.
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take() const { return {FileBytes(Database()), FileBytes(g_softsetPath)}; }

    QTemporaryDir program_;
    QTemporaryDir backups_;
    settings::ScopedSettingsReset savedSettings_;
    // This starting value is overwritten in SetUp with the program's rights, which TearDown
    // restores.
    std::uint8_t savedRights_ = 255;
    bool havePassword_ = true;
    int closes_ = 0;
    int reopens_ = 0;
    int restarts_ = 0;
};

TEST_F(ImportExportTest, ExportThenImportRestoresTheExactRows)
{
    // The rows are read through a temporary raw connection that is closed again before the export
    // runs.
    std::vector<std::string> usersAtExport = Db(Database(), KEY).Rows(USERS);
    ASSERT_EQ(usersAtExport.size(), 2u);
    const QByteArray settingsAtExport = FileBytes(g_softsetPath);
    // The folder name has the same form that Browse produces for an export.
    const QString folder = backups_.filePath(QStringLiteral("2024-01-02-03-04-05_bak"));

    auto boxes = Run(COMMAND_EXPORT_PROJECT_DATA, folder);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Export project data OK!"));
    EXPECT_EQ(boxes[0].icon, platform::MbIcon::Information);
    EXPECT_EQ(closes_, 0); // the program keeps its database open during an export
    EXPECT_EQ(theApp.restartPending, 0);
    // The copies: the settings byte for byte, the database keyed with the same password.
    EXPECT_EQ(FileBytes(folder + QStringLiteral("/softset.ini.bak")), settingsAtExport);
    {
        // This block closes both raw handles on the copy before the import reads that same file.
        Db copy(folder + QStringLiteral("/qrdb.mdb.bak"), KEY);
        ASSERT_TRUE(copy.Ok());
        EXPECT_EQ(copy.Rows(USERS), usersAtExport);
        EXPECT_EQ(copy.Rows("PRAGMA user_version"), std::vector<std::string>{"7|"});
        // A different key cannot read the copy, which shows it stays encrypted rather than being
        // written as plain text.
        EXPECT_FALSE(Db(folder + QStringLiteral("/qrdb.mdb.bak"), "another-key").Ok());
    }

    // A user is added and a setting changed after the export.
    ASSERT_TRUE(Db(Database(), KEY).Exec("INSERT INTO UserTab VALUES ('Li Si', '$argon2id$z', 0, 1, 'new')"));
    // A third user and a changed setting mean a correct import must visibly drop both.
    WriteFile(g_softsetPath, "[SOFTWARE]\r\nLANGUAGE=1\r\n");

    boxes = Run(COMMAND_IMPORT_PROJECT_DATA, folder);
    // The import shows two boxes: the question, answered Yes from the queue, and then the result.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Are you sure to import the projcet data?"));
    EXPECT_EQ(boxes[0].icon, platform::MbIcon::Warning);
    EXPECT_EQ(boxes[0].buttons, platform::MbButtons::YesNo);
    EXPECT_EQ(boxes[1].text, QStringLiteral("Import project data OK!"));
    EXPECT_EQ(boxes[1].icon, platform::MbIcon::Information);
    EXPECT_EQ(theApp.restartPending, 1);
    EXPECT_EQ(closes_, 1);
    EXPECT_EQ(reopens_, 0); // the restart opens it again

    // After the import, the live files hold exactly what was exported.
    EXPECT_EQ(Db(Database(), KEY).Rows(USERS), usersAtExport);
    EXPECT_EQ(FileBytes(g_softsetPath), settingsAtExport);
    // The replaced files stay beside them, and nothing temporary is left.
    EXPECT_EQ(Db(Database() + QStringLiteral(".prev"), KEY).Rows(USERS).size(), 3u);
    // The replaced settings stay beside the new file as .prev, with the content written after the
    // export.
    EXPECT_EQ(FileBytes(g_softsetPath + QStringLiteral(".prev")), QByteArray("[SOFTWARE]\r\nLANGUAGE=1\r\n"));
    // Temporary names used while placing the copies, ending in .import or .tmp, must all be gone.
    const QStringList left = QDir(program_.path()).entryList(QDir::Files);
    for (const QString& f : left)
        EXPECT_FALSE(f.endsWith(QStringLiteral(".import")) || f.endsWith(QStringLiteral(".tmp"))) << f.toStdString();
}

TEST_F(ImportExportTest, ExportCopiesOnlyCommittedDataWhileTheDatabaseIsInUse)
{
    Db program(Database(), KEY);
    // BEGIN IMMEDIATE holds the write lock and leaves one user uncommitted during the export. The
    // copy must still succeed and hold only the two committed users. After the COMMIT the live
    // database has three.
    ASSERT_TRUE(program.Exec("BEGIN IMMEDIATE"));
    ASSERT_TRUE(program.Exec("INSERT INTO UserTab VALUES ('pending', 'x', 0, 1, NULL)"));
    const QString folder = backups_.filePath(QStringLiteral("busy"));
    EXPECT_EQ(LastText(Run(COMMAND_EXPORT_PROJECT_DATA, folder)), QStringLiteral("Export project data OK!"));
    ASSERT_TRUE(program.Exec("COMMIT"));
    EXPECT_EQ(Db(folder + QStringLiteral("/qrdb.mdb.bak"), KEY).Rows(USERS).size(), 2u);
    EXPECT_EQ(Db(Database(), KEY).Rows(USERS).size(), 3u);
}

// The second export names the same folder with a trailing slash. Both copies must then hold the
// later state, with one user and LANGUAGE=1.
TEST_F(ImportExportTest, ExportingTwiceIntoOneFolderReplacesTheCopies)
{
    const QString folder = backups_.filePath(QStringLiteral("same"));
    EXPECT_EQ(LastText(Run(COMMAND_EXPORT_PROJECT_DATA, folder)), QStringLiteral("Export project data OK!"));
    ASSERT_TRUE(Db(Database(), KEY).Exec("DELETE FROM UserTab WHERE UserName = 'Zhang San'"));
    WriteFile(g_softsetPath, "[SOFTWARE]\r\nLANGUAGE=1\r\n");
    EXPECT_EQ(LastText(Run(COMMAND_EXPORT_PROJECT_DATA, folder + QLatin1Char('/'))),
              QStringLiteral("Export project data OK!"));
    EXPECT_EQ(Db(folder + QStringLiteral("/qrdb.mdb.bak"), KEY).Rows(USERS).size(), 1u);
    EXPECT_EQ(FileBytes(folder + QStringLiteral("/softset.ini.bak")), QByteArray("[SOFTWARE]\r\nLANGUAGE=1\r\n"));
}

TEST_F(ImportExportTest, ExportFailures)
{
    // No path.
    EXPECT_EQ(LastText(Run(COMMAND_EXPORT_PROJECT_DATA, QString())), QStringLiteral("Please select a valid folder!"));

    // The folder is made one level deep only.
    EXPECT_EQ(LastText(Run(COMMAND_EXPORT_PROJECT_DATA, backups_.filePath(QStringLiteral("a/b")))),
              QStringLiteral("Export file qrdb.mdb failure !"));

    // Without the database password no copy can be made.
    havePassword_ = false;
    // With the password hook returning no value, the database copy fails and reports the same
    // message as the nested-folder case.
    EXPECT_EQ(LastText(Run(COMMAND_EXPORT_PROJECT_DATA, backups_.filePath(QStringLiteral("nokey")))),
              QStringLiteral("Export file qrdb.mdb failure !"));
    havePassword_ = true;

    // A missing settings file: the database copy is made, then the export stops.
    QFile::remove(g_softsetPath);
    // The database is copied first, so its .bak file remains when the missing settings file stops
    // the export.
    const QString folder = backups_.filePath(QStringLiteral("nosettings"));
    EXPECT_EQ(LastText(Run(COMMAND_EXPORT_PROJECT_DATA, folder)), QStringLiteral("Export file failure !"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/qrdb.mdb.bak")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/softset.ini.bak")));

    // A missing database.
    QFile::remove(Database());
    // Even with the database gone, the export must report failure and leave no new database
    // behind.
    EXPECT_EQ(LastText(Run(COMMAND_EXPORT_PROJECT_DATA, backups_.filePath(QStringLiteral("nodb")))),
              QStringLiteral("Export file failure !"));
    EXPECT_FALSE(QFile::exists(Database())) << "the export must not make a database";
}

// Each case fills its own folder and expects a message, where %1 stands for the folder. The folder
// ends in a slash, so "%1qrdb.mdb.bak" becomes, for example, <backups>/another
// password/qrdb.mdb.bak. The first four cases fail with the general message. The last three name
// the database backup, which exists but has the wrong key, the wrong program, or is not a database
// at all.
TEST_F(ImportExportTest, ImportOfAnEmptyOrForeignFolderChangesNothing)
{
    const Snapshot before = Take();
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> fill;
        QString expected; // %1: the folder
    };
    const Case cases[] = {
        {"empty", [](const QString&) {}, QStringLiteral("Import file failure !")},
        {"settings only",
         [](const QString& f) { WriteFile(f + QStringLiteral("softset.ini.bak"), "[SOFTWARE]\r\n"); },
         QStringLiteral("Import file failure !")},
        {"database only",
         [](const QString& f) { MakeProjectDatabase(f + QStringLiteral("qrdb.mdb.bak"), KEY); },
         QStringLiteral("Import file failure !")},
        {"other names",
         [](const QString& f) {
             MakeProjectDatabase(f + QStringLiteral("qrdb.mdb"), KEY);
             WriteFile(f + QStringLiteral("softset.ini"), "[SOFTWARE]\r\n");
         },
         QStringLiteral("Import file failure !")},
        {"another password",
         [](const QString& f) {
             MakeProjectDatabase(f + QStringLiteral("qrdb.mdb.bak"), "foreign-key");
             WriteFile(f + QStringLiteral("softset.ini.bak"), "[SOFTWARE]\r\n");
         },
         QStringLiteral("Import file %1qrdb.mdb.bak failure !")},
        {"another program",
         [](const QString& f) {
             MakeProjectDatabase(f + QStringLiteral("qrdb.mdb.bak"), KEY, "Other");
             WriteFile(f + QStringLiteral("softset.ini.bak"), "[SOFTWARE]\r\n");
         },
         QStringLiteral("Import file %1qrdb.mdb.bak failure !")},
        {"no database",
         [](const QString& f) {
             WriteFile(f + QStringLiteral("qrdb.mdb.bak"), "plain text, no database");
             WriteFile(f + QStringLiteral("softset.ini.bak"), "[SOFTWARE]\r\n");
         },
         QStringLiteral("Import file %1qrdb.mdb.bak failure !")},
    };
    // closes_ is never reset in this loop, so checking 0 on every pass shows that none of the
    // seven cases closed the program's connection.
    for (const Case& c : cases) {
        const QString folder = backups_.filePath(QString::fromLatin1(c.name)) + QLatin1Char('/');
        // The case name becomes the folder name, spaces included.
        ASSERT_TRUE(QDir().mkpath(folder));
        c.fill(folder);
        auto boxes = Run(COMMAND_IMPORT_PROJECT_DATA, folder);
        const QString expected = c.expected.contains(QLatin1String("%1")) ? c.expected.arg(folder) : c.expected;
        EXPECT_EQ(LastText(boxes), expected) << c.name;
        EXPECT_TRUE(Take() == before) << c.name;
        EXPECT_EQ(theApp.restartPending, 0) << c.name;
        EXPECT_EQ(closes_, 0) << c.name;
    }
}

// A directory already sitting at the temporary name, the target path plus .import, stops the copy
// from being placed in the program folder.
TEST_F(ImportExportTest, ImportThatCannotCopyRestoresTheConnection)
{
    const QString folder = backups_.filePath(QStringLiteral("good"));
    Run(COMMAND_EXPORT_PROJECT_DATA, folder);
    ASSERT_TRUE(Db(Database(), KEY).Exec("INSERT INTO UserTab VALUES ('Li Si', 'z', 0, 1, NULL)"));
    const Snapshot before = Take();

    // The settings copy cannot be placed in the program folder.
    ASSERT_TRUE(QDir().mkpath(g_softsetPath + QStringLiteral(".import")));
    // The folder has no trailing slash here, so the message joins the folder and the file name
    // with '/'.
    auto boxes = Run(COMMAND_IMPORT_PROJECT_DATA, folder);
    EXPECT_EQ(LastText(boxes), QStringLiteral("Import file %1/softset.ini.bak failure !").arg(folder));
    EXPECT_TRUE(Take() == before);
    // The connection was closed for the copy and reopened after the failure. The live files remain
    // as they were before the import.
    EXPECT_EQ(closes_, 1);
    EXPECT_EQ(reopens_, 1);
    EXPECT_EQ(theApp.restartPending, 0);
    // The blocking directory is removed so that the second case fails only on the database copy.
    QDir(g_softsetPath + QStringLiteral(".import")).removeRecursively();

    // Nor the database copy.
    ASSERT_TRUE(QDir().mkpath(Database() + QStringLiteral(".import")));
    boxes = Run(COMMAND_IMPORT_PROJECT_DATA, folder);
    EXPECT_EQ(LastText(boxes), QStringLiteral("Import file %1/qrdb.mdb.bak failure !").arg(folder));
    EXPECT_TRUE(Take() == before);
    // The reopen count is cumulative: one reopen from each failed import.
    EXPECT_EQ(reopens_, 2);
}

TEST_F(ImportExportTest, NoToTheQuestionImportsNothing)
{
    const QString folder = backups_.filePath(QStringLiteral("good"));
    Run(COMMAND_EXPORT_PROJECT_DATA, folder);
    WriteFile(g_softsetPath, "[SOFTWARE]\r\nLANGUAGE=1\r\n");
    const Snapshot before = Take();
    auto boxes = Run(COMMAND_IMPORT_PROJECT_DATA, folder, platform::MbAnswer::No);
    // The only box is the question. Answering No ends the import before anything is closed or
    // copied.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Take() == before);
    EXPECT_EQ(theApp.restartPending, 0);
    EXPECT_EQ(closes_, 0);
}

TEST_F(ImportExportTest, BrowseNamesTheExportFolderByTheTimeOfBrowse)
{
    const QString chosen = backups_.path();
    // Each browse takes the next answer; the title of every folder dialog is checked.
    auto answer = [](const QUrl& url) { platform::QueueFileDialogAnswer(platform::FileDialogKind::Folder, url); };
    // The command is read when the titles are checked, not when the lambda is made. Each batch of
    // shown dialogs is therefore compared with the command in force at that moment.
    auto checkTitles = [] {
        for (const platform::FileDialogRecord& shown : platform::TakeShownFileDialogs())
            EXPECT_EQ(shown.title, theApp.importExportCommand == COMMAND_IMPORT_PROJECT_DATA
                                       ? QStringLiteral("Choose the import data folder")
                                       : QStringLiteral("Choose the export data folder"));
    };
    // The answer is queued before the browse that consumes it; each browse takes exactly one
    // queued answer.
    answer(QUrl::fromLocalFile(chosen));

    theApp.importExportCommand = COMMAND_EXPORT_PROJECT_DATA;
    CImport exportDialog;
    // The time stamp in the name has whole-second precision, so it is checked against a window
    // widened by one second on each side of the browse.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    exportDialog.OnBrowse();
    checkTitles();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    const QString path = exportDialog.PathEdit()->text();
    QRegularExpression form(QRegularExpression::escape(chosen) +
                            QStringLiteral("/(\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d)_bak"));
    auto m = form.match(path);
    ASSERT_TRUE(m.hasMatch()) << path.toStdString();
    const QDateTime stamp = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
    // The milliseconds of before are dropped so the comparison is made in whole seconds. For
    // example, before at 10:00:04.700 becomes 10:00:04, and a stamp of 10:00:05 passes.
    EXPECT_TRUE(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after) << m.captured(1).toStdString();

    // Cancel leaves the path; a folder without a local path is refused.
    answer(QUrl());
    // An empty URL stands for Cancel, and the path edit keeps the path from the first browse.
    exportDialog.OnBrowse();
    EXPECT_EQ(exportDialog.PathEdit()->text(), path);
    // A URL with no local file path leaves the path unchanged and shows the single error box
    // checked below.
    answer(QUrl(QStringLiteral("smb://server/share")));
    exportDialog.OnBrowse();
    EXPECT_EQ(exportDialog.PathEdit()->text(), path);
    checkTitles();
    auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Can't get the selected folder!"));
    EXPECT_EQ(boxes[0].icon, platform::MbIcon::Error);

    // Import takes the chosen folder itself.
    answer(QUrl::fromLocalFile(chosen));
    // For import, Browse puts the chosen folder itself in the edit, with no dated subfolder added.
    theApp.importExportCommand = COMMAND_IMPORT_PROJECT_DATA;
    CImport importDialog;
    importDialog.OnBrowse();
    checkTitles();
    EXPECT_EQ(importDialog.PathEdit()->text(), chosen);
}

TEST_F(ImportExportTest, DialogTextsFollowTheCommandAndTheLanguage)
{
    theApp.importExportCommand = COMMAND_IMPORT_PROJECT_DATA;
    {
        CImport d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Import project data"));
        EXPECT_EQ(d.Label()->text(), QStringLiteral("Import the project data folder:"));
        EXPECT_EQ(d.ActionButton()->text(), QStringLiteral("Import"));
        EXPECT_EQ(d.CancelButton()->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(d.BrowseButton()->text(), QStringLiteral("Browse ..."));
    }
    theApp.importExportCommand = COMMAND_EXPORT_PROJECT_DATA;
    {
        CImport d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Export project data"));
        EXPECT_EQ(d.Label()->text(), QStringLiteral("Export the project data folder:"));
        EXPECT_EQ(d.ActionButton()->text(), QStringLiteral("Export"));
    }
    // The translator is switched on only for this block and switched off again, so later tests see
    // the English texts.
    ASSERT_TRUE(platform::SetChineseTranslator(true));
    {
        CImport d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("导出工程数据"));
        EXPECT_EQ(d.CancelButton()->text(), QStringLiteral("退出"));
    }
    platform::SetChineseTranslator(false);
}

TEST_F(ImportExportTest, ImportCommandChecksRightsAndRestartsAfterTheDialog)
{
    const QString folder = backups_.filePath(QStringLiteral("good"));
    Run(COMMAND_EXPORT_PROJECT_DATA, folder);

    // Operators are refused.
    theApp.userRights = 1;
    // Rights value 1 is refused; value 0 is accepted further down in this test.
    EXPECT_FALSE(ImportProjectDataEnabled());
    theApp.OnImportProjectData();
    auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("No operation privileges, please to administrator login."));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(restarts_, 0);

    // An administrator imports; the restart follows when the dialog has closed.
    theApp.userRights = 0;
    EXPECT_TRUE(ImportProjectDataEnabled());
    bool dialogSeen = false;
    int restartsWhileOpen = -1;
    // OnImportProjectData blocks in the modal dialog's loop, so this zero-delay timer runs inside
    // that loop and drives the open dialog. restartsWhileOpen records the count taken right after
    // the action, to show the restart waits until the dialog has closed.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CImport*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialogSeen = true;
        EXPECT_TRUE(dialog->IsImport());
        dialog->PathEdit()->setText(folder);
        platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
        dialog->OnAction();
        restartsWhileOpen = restarts_;
        EXPECT_TRUE(dialog->isVisible()); // it stays open until the user closes it
        dialog->reject();
    });
    theApp.OnImportProjectData();
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(restartsWhileOpen, 0);
    EXPECT_EQ(restarts_, 1);
    boxes = platform::TakeShownMessageBoxes();
    // Three boxes appear: the warning to back up, shown before the dialog, then the question, then
    // the result.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Before you import your data, back up the original data!"));
    EXPECT_EQ(boxes[2].text, QStringLiteral("Import project data OK!"));

    // An export never restarts; Cancel in the import dialog neither.
    QTimer::singleShot(0, [] { static_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
    theApp.OnExportProjectData();
    EXPECT_EQ(theApp.importExportCommand, COMMAND_EXPORT_PROJECT_DATA);
    QTimer::singleShot(0, [] { static_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
    theApp.OnImportProjectData();
    // Cancel in the import dialog leaves no restart pending, and the restart count stays at the
    // one from the completed import.
    EXPECT_EQ(theApp.restartPending, 0);
    EXPECT_EQ(restarts_, 1);
}

} // namespace

#include "MainFrameFixture.h"

#include <QTest>

namespace {

// Here the restart goes through a real main frame instead of the counting hook, and the started
// program is recorded rather than run.
TEST(ImportWithMainFrameTest, CompleteImportRestartsThroughTheMainFrame)
{
    FrameEnv env;
    QTemporaryDir backups;
    MakeProjectDatabase(theApp.basePath + QStringLiteral("qrdb.mdb"), KEY);
    WriteFile(g_softsetPath, "[SOFTWARE]\r\nLANGUAGE=0\r\n");
    // The hooks always give the key and do nothing on close; the reopen always reports success.
    importexport::SetDatabaseAccess({[]() -> std::optional<QByteArray> { return KEY; }, [] {}, [] { return true; }});
    const QString folder = backups.filePath(QStringLiteral("bak"));
    // The export is made directly through ExportProject, without the dialog, to get a valid backup
    // folder.
    ASSERT_EQ(importexport::ExportProject(theApp.basePath, folder + QLatin1Char('/'), importexport::GetDatabaseAccess()).status,
              importexport::ExportOutcome::Ok);

    CMainFrame* frame = env.MakeFrame();
    ASSERT_NE(frame, nullptr);
    QStringList started;
    // The program and the folder passed for the new process are recorded, and starting it is
    // reported as successful.
    env.frameShell.startProcess = [&](const QString& program, const QString& where) {
        started << program << where;
        return true;
    };
    const std::uint8_t savedRights = theApp.userRights;
    theApp.userRights = 0;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CImport*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The import dialog must be opened as a child of the frame.
        EXPECT_EQ(dialog->parentWidget(), frame);
        dialog->PathEdit()->setText(folder);
        platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
        dialog->OnAction();
        dialog->reject();
    });
    theApp.OnImportProjectData();
    theApp.userRights = savedRights;
    importexport::ResetDatabaseAccess();

    // The started program is this process's own executable.
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[0], QCoreApplication::applicationFilePath());
    // The wait lets the frame's queued close run before its visibility is checked.
    QTest::qWait(20);
    EXPECT_FALSE(frame->isVisible()); // closed without the exit question
    for (const auto& box : platform::TakeShownMessageBoxes())
        EXPECT_NE(box.text, QStringLiteral("Are you sure to exit?"));
}

} // namespace

namespace {

// This is the same helper as the fixture's static member, for tests here that have no fixture.
QString LastText(const std::vector<platform::MessageBoxRecord>& boxes)
{
    return boxes.empty() ? QString() : boxes.back().text;
}

// As a user would: export, add a user, import the export, and find after the restart the
// project as it was at the export; with the program's own connection and password.
TEST(ImportExportProgramTest, ImportBringsBackTheProjectOfTheExport)
{
    // This test uses the real secrets file and database creation, and ResetDatabaseAccess puts
    // back the program's own password, close and reopen handling.
    dbtest::ProgramFolder folder;
    folder.MakeDatabase();
    QTemporaryDir backups;
    settings::ScopedSettingsReset savedSettings;
    theApp.basePath = folder.Path();
    g_softsetPath = folder.File(QStringLiteral("softset.ini"));
    WriteFile(g_softsetPath, "[SOFTWARE]\r\nCOMTIMEOUT=2000\r\n");
    importexport::ResetDatabaseAccess();
    platform::TakeShownMessageBoxes();
    ASSERT_TRUE(theApp.OpenProjectDatabase());

    // The name and hash are bound as parameters, and the remaining columns are fixed in the
    // statement.
    auto addUser = [](const char* name) {
        return theApp.ExecuteSql(QStringLiteral("INSERT INTO UserTab (UserName, UserPassWord, Sex, Properties) "
                                                "VALUES (?, ?, 0, 1)"),
                                 {db::Value(name), db::Value("$argon2id$hash")});
    };
    // Sorting by name makes the lists from before and after the import comparable.
    auto users = [] {
        std::vector<QString> names;
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT UserName FROM UserTab ORDER BY UserName"));
        for (; !rs.IsEOF(); rs.MoveNext())
            names.push_back(rs.GetString(QStringLiteral("UserName")));
        return names;
    };
    ASSERT_TRUE(addUser("Zhang San"));
    const std::vector<QString> atExport = users();

    theApp.importExportCommand = COMMAND_EXPORT_PROJECT_DATA;
    {
        CImport dialog;
        dialog.PathEdit()->setText(backups.filePath(QStringLiteral("bak")));
        dialog.OnAction();
    }
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("Export project data OK!")});
    // The export leaves the program's own connection open.
    EXPECT_TRUE(g_connection.IsOpen());

    ASSERT_TRUE(addUser("Li Si"));
    WriteFile(g_softsetPath, "[SOFTWARE]\r\nCOMTIMEOUT=3000\r\n");
    theApp.importExportCommand = COMMAND_IMPORT_PROJECT_DATA;
    // The pending restart is cleared so that the value checked below comes only from this import.
    theApp.restartPending = 0;
    {
        CImport dialog;
        dialog.PathEdit()->setText(backups.filePath(QStringLiteral("bak")));
        platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
        dialog.OnAction();
    }
    EXPECT_EQ(LastText(platform::TakeShownMessageBoxes()), QStringLiteral("Import project data OK!"));
    EXPECT_EQ(theApp.restartPending, 1);
    EXPECT_FALSE(g_connection.IsOpen()); // closed until the program starts again

    // The new start opens the imported project.
    ASSERT_TRUE(theApp.OpenProjectDatabase());
    // The reopened database lists only the users present at export, and the setting has returned
    // to its exported value.
    EXPECT_EQ(users(), atExport);
    EXPECT_EQ(theApp.ReadSetting("COMTIMEOUT"), QStringLiteral("2000"));
    g_connection.Close();

    // Leaves the application state as the other tests expect to find it.
    theApp.restartPending = 0;
    theApp.importExportCommand = 0;
    platform::TakeShownMessageBoxes();
}

} // namespace
