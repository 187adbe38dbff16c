#pragma once
// Shared pieces of the database tests: a program folder of its own per test, with a
// secrets file and a project database made by the same code as the shipped one.
#include "app/LightingApp.h"
#include "common/AppSettings.h"
#include "common/db/Database.h"
#include "common/db/ProjectDatabase.h"
#include "common/db/Schema.h"
#include "platform/MessageBox.h"
#include "support/ErrorBoxClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace dbtest {

// A key with characters that would break a pasted statement.
inline const QByteArray KEY = QByteArrayLiteral("k'ey\" ;--%# \xe5\xaf\x86");

inline std::vector<QString> TakeBoxTexts()
{
    std::vector<QString> texts;
    for (const platform::MessageBoxRecord& r : platform::TakeShownMessageBoxes())
        texts.push_back(r.text);
    return texts;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program folder: secrets.ini with KEY, and qrdb.mdb when asked for.
class ProgramFolder {
public:
    ProgramFolder()
    {
        EXPECT_TRUE(dir_.isValid());
        EXPECT_TRUE(db::WriteSecret(Path(), db::DATABASE_PASSWORD_KEY, KEY.toStdString()));
    }
    QString Path() const { return dir_.path() + QLatin1Char('/'); }
    QString DatabasePath() const { return Path() + QLatin1String(db::DATABASE_FILE_NAME); }
    QString File(const QString& name) const { return Path() + name; }

    void MakeDatabase(int version = db::SCHEMA_VERSION)
    {
        QString error;
        ASSERT_TRUE(db::CreateProjectDatabase(DatabasePath(), KEY, version, std::nullopt, &error))
            << error.toStdString();
    }

private:
    QTemporaryDir dir_;
};

// A test with the program's connection open on a fresh database of its own, and the
// settings (the program folder among them) put back afterwards.
class DbTest : public ::testing::Test {
protected:
    settings::ScopedSettingsReset savedSettings_;

    void SetUp() override
    {
        platform::TakeShownMessageBoxes();
        folder_.MakeDatabase(InitialVersion());
        theApp.basePath = folder_.Path();
        ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), KEY), db::OpenStatus::Ok);
    }
    void TearDown() override
    {
        g_connection.Close();
        platform::SetMessageBoxObserver(nullptr);
        platform::TakeShownMessageBoxes();
    }
    virtual int InitialVersion() const { return db::SCHEMA_VERSION; }

    // The single value of a query (its first field), as text; "<none>" without a row.
    static QString Scalar(const QString& sql, const db::Params& params = {})
    {
        db::Recordset rs;
        if (!rs.Open(sql, params) || rs.IsEOF())
            return QStringLiteral("<none>");
        return rs.GetString(0);
    }
    static int Count(const QString& table)
    {
        return Scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    }
    static bool HasColumn(const QString& table, const QString& column)
    {
        db::Recordset rs;
        if (!rs.Open(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            return false;
        for (; !rs.IsEOF(); rs.MoveNext())
            if (rs.GetString("name").compare(column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    ProgramFolder folder_;
};

} // namespace dbtest
