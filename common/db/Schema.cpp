/*
 * Builds the SQLite statements of the project database, and makes, checks and upgrades its schema.
 * Column helpers give each column its type, NOT NULL and a named CHECK constraint.
 * Version1Statements lays out each table of a version-1 database from those helpers and the
 * RESOURCE_TABLES and VARIABLE_TABLES lists, and StepStatements holds the changes from one version
 * to the next. CreateProjectDatabase makes a keyed file, fills version 1 and its seed rows in one
 * transaction, then calls UpgradeSchema, which runs each later step in its own transaction and
 * records the new version in SoftwazeTab. ProjectTables and ResourceColumnCount give the same
 * lists to the query code.
 */
#include "common/db/Schema.h"

#include "common/db/QueryHelpers.h"
#include "platform/MessageBox.h"

#include <QFile>

#include <sodium.h>

#include <vector>

namespace db {

namespace {

// Column definitions in SQLite form.
QString Quoted(const QString& name)
{
    // Double quotes make SQLite read the name as an identifier, not as a text or a keyword.
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString TextColumn(const QString& name, int size = 255, bool notNull = false)
{
    // %1 is used twice, in the column and in its CHECK, while the constraint takes the bare name.
    // So TextColumn("R3Name", 50) gives "R3Name" TEXT COLLATE NOCASE CONSTRAINT "R3Name: at most
    // 50 characters" CHECK(length("R3Name") <= 50), and a value that is too long fails under that
    // readable name. NOCASE makes comparisons and keys ignore case, which the upper-cased CtrId
    // matching in QueryHelpers.cpp allows for.
    return QStringLiteral("%1 TEXT%2 COLLATE NOCASE CONSTRAINT \"%3: at most %4 characters\" CHECK(length(%1) <= %4)")
        .arg(Quoted(name), notNull ? QStringLiteral(" NOT NULL") : QString(), name)
        .arg(size);
}

QString NumberColumn(const QString& name, bool notNull = false)
{
    return Quoted(name) + QStringLiteral(" INTEGER") + (notNull ? QStringLiteral(" NOT NULL") : QString());
}

QString YesNoColumn(const QString& name, bool notNull = false)
{
    // With DEFAULT 0, rows inserted without the flag, and rows already present when the column is
    // added, read as No. The CHECK refuses any value other than 0 and 1, though SQLite lets NULL
    // pass a CHECK.
    return QStringLiteral("%1 INTEGER%2 DEFAULT 0 CONSTRAINT \"%3: Yes/No is 1 or 0\" CHECK(%1 IN (0, 1))")
        .arg(Quoted(name), notNull ? QStringLiteral(" NOT NULL") : QString(), name);
}

QString ByteColumn(const QString& name, bool notNull)
{
    // Used only by ModbusMasterCodeTab; a value outside 0 to 255 fails under the named constraint.
    return QStringLiteral("%1 INTEGER%2 CONSTRAINT \"%3: a Byte is 0 to 255\" CHECK(%1 BETWEEN 0 AND 255)")
        .arg(Quoted(name), notNull ? QStringLiteral(" NOT NULL") : QString(), name);
}

QString IdentityColumn(const QString& name)
{
    // An INTEGER PRIMARY KEY is the rowid; AUTOINCREMENT stops the ids of deleted rows from being
    // given out again.
    return Quoted(name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString CreateTable(const QString& table, const QStringList& definitions)
{
    // Each definition goes on its own indented line, with commas between them.
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(Quoted(table), definitions.join(QStringLiteral(",\n  ")));
}

// Tables are made with resourcesV1 pairs of columns, and upgrade steps add the rest. Only
// Tab_DALI_KEY differs, going from 8 to 16 in step 4.
struct ResourceTable {
    const char* name;
    int keyColumns;     // 2: CtrId, BusId; 3: + MasterId; 4: + SlaveID
    int resourcesV1;    // R0 .. R<n-1> in a version-1 database
    int resources;      // at the current version
    bool groups;        // SG0Use .. SG15Use
};

// Bus controllers and gear have 16 resources, controllers 33 (resource 32 is the
// controller's own output of the device model).
constexpr ResourceTable RESOURCE_TABLES[] = {
    {"Tab_A0", 2, 16, 16, false},          {"Tab_B0", 2, 16, 16, false},
    {"Tab_A1", 3, 33, 33, false},          {"Tab_B1", 3, 33, 33, false},
    {"Tab_DALI_KEY", 4, 8, 16, false},     {"Tab_DALI_SENSOR", 4, 16, 16, false},
    {"Tab_DALI_BALLAST", 4, 16, 16, true},
};

// The six variables tables, spelled as GetResourceVarTableName returns them; only
// ResVer_DALI_BALLAST gets columns beyond the keys.
const char* const VARIABLE_TABLES[] = {
    "ResVer_DALI_BALLAST", "ResVer_DALI_SENSOR", "ResVer_AI_DI_INPUT",
    "ResVer_DI_DALI_KEY",  "ResVer_DO_RELAY",    "ResVer_COM__RS485",
};

QStringList ResourceTableColumns(const ResourceTable& t)
{
    QStringList cols;
    // CtrId is NOT NULL and the only primary key, so a device has at most one row per resource
    // table.
    cols << TextColumn(QStringLiteral("CtrId"), 255, true) << NumberColumn(QStringLiteral("BusId"));
    if (t.keyColumns >= 3)
        cols << NumberColumn(QStringLiteral("MasterId"));
    if (t.keyColumns >= 4)
        cols << NumberColumn(QStringLiteral("SlaveID"));
    // Each resource n gives R<n>Name (at most 50 characters) and R<n>Use, so Tab_A1 has CtrId,
    // BusId, MasterId and 66 resource columns.
    for (int n = 0; n < t.resourcesV1; ++n)
        cols << TextColumn(QStringLiteral("R%1Name").arg(n), 50) << YesNoColumn(QStringLiteral("R%1Use").arg(n));
    // Only Tab_DALI_BALLAST has groups, as 16 flags SG0Use to SG15Use.
    if (t.groups)
        for (int g = 0; g < 16; ++g)
            cols << YesNoColumn(QStringLiteral("SG%1Use").arg(g));
    cols << QStringLiteral("PRIMARY KEY (\"CtrId\")");
    return cols;
}

QStringList VariableTableColumns(const QString& table)
{
    QStringList cols;
    cols << TextColumn(QStringLiteral("CtrId"), 255, true) << NumberColumn(QStringLiteral("ResourceId"), true)
         << NumberColumn(QStringLiteral("BusId")) << NumberColumn(QStringLiteral("MasterId"))
         << NumberColumn(QStringLiteral("SlaveId")) << NumberColumn(QStringLiteral("CtrlTree"));
    // The ballast table adds three blocks of 16 scene columns (value, type, colour) and 22 named
    // settings, all nullable integers.
    if (table == QLatin1String("ResVer_DALI_BALLAST")) {
        for (int n = 0; n < 16; ++n)
            cols << NumberColumn(QStringLiteral("Scene%1").arg(n));
        for (int n = 0; n < 16; ++n)
            cols << NumberColumn(QStringLiteral("Scene%1Type").arg(n));
        for (int n = 0; n < 16; ++n)
            cols << NumberColumn(QStringLiteral("Scene%1Colour").arg(n));
        for (const char* name : {"PownOnLevel", "FailureLevel", "MaxLevel", "MinLevel", "FadeTime", "FadeRate",
                                 "PowerOnType", "FailureType", "PowerOnColour", "FailureColour", "RGBWAFControl",
                                 "Coolest", "PhysicalCoolest", "Warmest", "PhysicalWarmest", "GearFeaturesStatus",
                                 "ColourStatus", "ColourTypeFeatures", "AssignedColourChn0", "AssignedColourChn1",
                                 "AssignedColourChn2", "AssignedColourChn3"})
            cols << NumberColumn(QString::fromLatin1(name));
    }
    // One row per resource of a device.
    cols << QStringLiteral("PRIMARY KEY (\"CtrId\", \"ResourceId\")");
    return cols;
}

// Nullable INTEGER columns, one per name, in the order given.
QStringList Numbers(std::initializer_list<const char*> names)
{
    QStringList cols;
    for (const char* n : names)
        cols << NumberColumn(QString::fromLatin1(n));
    return cols;
}

// Nullable TEXT columns with the default limit of 255 characters.
QStringList Texts(std::initializer_list<const char*> names)
{
    QStringList cols;
    for (const char* n : names)
        cols << TextColumn(QString::fromLatin1(n));
    return cols;
}

// The statements that make the tables of a version-1 database.
QStringList Version1Statements()
{
    QStringList s;
    s << CreateTable(QStringLiteral("SoftwazeTab"), Texts({"SoftwazeUse", "DatabaseVersion"}));
    s << CreateTable(QStringLiteral("UserTab"),
                     QStringList{TextColumn(QStringLiteral("UserName"), 255, true),
                                 TextColumn(QStringLiteral("UserPassWord")), NumberColumn(QStringLiteral("Sex")),
                                 NumberColumn(QStringLiteral("Properties")), TextColumn(QStringLiteral("Notes")),
                                 QStringLiteral("PRIMARY KEY (\"UserName\")")});
    // MachineTab has one row per CtrId; ReadDeviceFeatures reads its CtrlResource to CtrlFeatures3
    // columns by name.
    s << CreateTable(QStringLiteral("MachineTab"),
                     Numbers({"BusId", "MasterId", "SlaveId"}) + QStringList{TextColumn(QStringLiteral("CtrId"), 255, true)} +
                         Texts({"CtrlModel", "CtrlVersion"}) + Numbers({"CtrlTree"}) +
                         Texts({"CtrlName", "CtrlMAC", "CtrlLocation"}) +
                         Numbers({"CtrlResource", "CtrlSubModel1", "CtrlFeatures1", "CtrlSubModel2", "CtrlFeatures2",
                                  "CtrlSubModel3", "CtrlFeatures3"}) +
                         QStringList{QStringLiteral("PRIMARY KEY (\"CtrId\")")});
    for (const ResourceTable& t : RESOURCE_TABLES)
        s << CreateTable(QString::fromLatin1(t.name), ResourceTableColumns(t));
    for (const char* t : VARIABLE_TABLES)
        s << CreateTable(QString::fromLatin1(t), VariableTableColumns(QString::fromLatin1(t)));
    {
        // NodeId is the key; 16 NodeSence columns follow the four text columns.
        QStringList cols{TextColumn(QStringLiteral("NodeId"), 255, true), TextColumn(QStringLiteral("NodeName")),
                         TextColumn(QStringLiteral("NodeType")), TextColumn(QStringLiteral("NodeIdDepend")),
                         TextColumn(QStringLiteral("NodeMainId"))};
        for (int n = 0; n < 16; ++n)
            cols << TextColumn(QStringLiteral("NodeSence%1").arg(n));
        cols << QStringLiteral("PRIMARY KEY (\"NodeId\")");
        s << CreateTable(QStringLiteral("ProjectNodeTab"), cols);
    }
    // OutResourceTab and InResourceTab share one layout, keyed by ResId rather than CtrId.
    for (const char* t : {"OutResourceTab", "InResourceTab"})
        s << CreateTable(QString::fromLatin1(t),
                         Numbers({"BusId", "MasterId", "SlaveId", "ResourceId"}) +
                             QStringList{TextColumn(QStringLiteral("CtrId")),
                                         TextColumn(QStringLiteral("ResId"), 255, true)} +
                             Numbers({"NodeId", "CtrlTree"}) + QStringList{QStringLiteral("PRIMARY KEY (\"ResId\")")});
    // LId is NOT NULL and UNIQUE but not a primary key; a second row with the same LId fails under
    // the named constraint.
    s << CreateTable(QStringLiteral("LinkTab"),
                     QStringList{NumberColumn(QStringLiteral("LId"), true)} + Numbers({"NodeId"}) + Texts({"SrcId"}) +
                         Numbers({"SrcBusId", "SrcMasterId", "SrcSlaveId", "SrcResourceId"}) +
                         Texts({"SrcIO", "SrcType", "SrcName"}) + Numbers({"SrcEvenId"}) + Texts({"SrcEven"}) +
                         Numbers({"SrcCondId"}) + Texts({"SrcCond"}) + Numbers({"SrcDownVol", "SrcUpVol", "SrcVolue"}) +
                         Texts({"DesId"}) + Numbers({"DesBusId", "DesMasterId", "DesSlaveId", "DesResourceId"}) +
                         Texts({"DesIO", "DesType", "DesName"}) + Numbers({"DesDelay1", "DesActId1"}) +
                         Texts({"DesAct1", "DesVolue1", "DesColor1"}) + Numbers({"DesDelay2", "DesActId2"}) +
                         Texts({"DesAct2", "DesVolue2", "DesColor2"}) +
                         QStringList{QStringLiteral("CONSTRAINT \"LId: one row per link\" UNIQUE (\"LId\")")});
    s << CreateTable(QStringLiteral("LinkNumTab"), Numbers({"Num", "LinkNumBit"}));
    s << CreateTable(QStringLiteral("TimeNameTab"), Texts({"TID"}) + Numbers({"TimeId"}) + Texts({"TimeName", "TimeType"}));
    // TimeMsgTab alone gets an identity ID. Action and Value are limited to 50 characters, and
    // step 2 copies them into ActionStr and ValueStr.
    s << CreateTable(QStringLiteral("TimeMsgTab"),
                     QStringList{IdentityColumn(QStringLiteral("ID"))} + Texts({"TID", "TimeClock"}) +
                         Numbers({"TimeClockId", "ActionId"}) + QStringList{TextColumn(QStringLiteral("Action"), 50)} +
                         Texts({"CtrlId"}) + Numbers({"BusId", "MasterId", "SlaveId", "RescourId", "TreeId"}) +
                         QStringList{TextColumn(QStringLiteral("Value"), 50)} + Numbers({"ValueId"}) +
                         Texts({"ColourStr"}) + Numbers({"ColourValue", "ColourMode"}));
    // MonthId is unique; CreateProjectDatabase inserts the rows for months 1 to 12.
    s << CreateTable(QStringLiteral("TimeControlTab"),
                     QStringList{NumberColumn(QStringLiteral("MonthId"), true), TextColumn(QStringLiteral("MonthDate")),
                                 QStringLiteral("CONSTRAINT \"MonthId: one row per month\" UNIQUE (\"MonthId\")")});
    s << CreateTable(QStringLiteral("SequenceCtrlTab"),
                     Texts({"CtrId"}) + Numbers({"MasterId", "BusId"}) + Texts({"S1Set", "S2Set", "S3Set", "S4Set"}));
    s << CreateTable(QStringLiteral("SequenceNumTab"), Numbers({"SeqNum", "SeqNumBit"}));
    return s;
}

// The statements of upgrade step n (n = 1..4), which brings version n to n + 1.
QStringList StepStatements(int step)
{
    // A step number with no case gives an empty list, so UpgradeSchema would only raise the
    // recorded version.
    QStringList s;
    switch (step) {
    case 1:
        // Step 1 adds the WifiMacTab table and a flag column on SoftwazeTab.
        s << CreateTable(QStringLiteral("WifiMacTab"),
                         {IdentityColumn(QStringLiteral("ID")), YesNoColumn(QStringLiteral("Enabel"), true),
                          TextColumn(QStringLiteral("WifiMac"), 50, true), TextColumn(QStringLiteral("Remark"), 50, true)});
        s << QStringLiteral("ALTER TABLE \"SoftwazeTab\" ADD COLUMN ") + YesNoColumn(QStringLiteral("WIfiMacFilteEn"));
        break;
    case 2:
        // Step 2 adds each text column, then fills it from the old column, so existing rows keep
        // their values in the new column.
        s << QStringLiteral("ALTER TABLE \"TimeMsgTab\" ADD COLUMN ") + TextColumn(QStringLiteral("ActionStr"), 50);
        // Names in expressions stay bare: a double-quoted name that names no column would
        // be taken as a text.
        s << QStringLiteral("UPDATE TimeMsgTab SET ActionStr = Action");
        s << QStringLiteral("ALTER TABLE \"TimeMsgTab\" ADD COLUMN ") + TextColumn(QStringLiteral("ValueStr"), 50);
        s << QStringLiteral("UPDATE TimeMsgTab SET ValueStr = Value");
        break;
    case 3:
        s << CreateTable(QStringLiteral("ModbusMasterCodeTab"),
                         {IdentityColumn(QStringLiteral("ID")), TextColumn(QStringLiteral("ResourceNum"), 16, true),
                          ByteColumn(QStringLiteral("SendCodeLink"), true), ByteColumn(QStringLiteral("SendCodeCon"), true),
                          ByteColumn(QStringLiteral("SendCodeSta"), true), ByteColumn(QStringLiteral("SendCodeNum"), true),
                          TextColumn(QStringLiteral("SendCodeHex"), 150, true),
                          TextColumn(QStringLiteral("Remark"), 50, true)});
        break;
    case 4:
        // Step 4 takes Tab_DALI_KEY from 8 resources (R0 to R7) to the 16 that RESOURCE_TABLES now
        // gives it; each new Use flag is also set to FALSE on every existing row.
        for (int n = 8; n <= 15; ++n) {
            s << QStringLiteral("ALTER TABLE \"Tab_DALI_KEY\" ADD COLUMN ") + TextColumn(QStringLiteral("R%1Name").arg(n), 50);
            s << QStringLiteral("ALTER TABLE \"Tab_DALI_KEY\" ADD COLUMN ") + YesNoColumn(QStringLiteral("R%1Use").arg(n));
            s << QStringLiteral("UPDATE Tab_DALI_KEY SET R%1Use = FALSE").arg(n);
        }
        break;
    default:
        break;
    }
    return s;
}

} // namespace

const QStringList& ProjectTables()
{
    // Built once, on the first call: the 28 names of the tables that version 1 and the steps make,
    // including WifiMacTab and ModbusMasterCodeTab from steps 1 and 3.
    static const QStringList tables = [] {
        QStringList t{QStringLiteral("SoftwazeTab"), QStringLiteral("UserTab"), QStringLiteral("MachineTab")};
        for (const ResourceTable& r : RESOURCE_TABLES)
            t << QString::fromLatin1(r.name);
        for (const char* v : VARIABLE_TABLES)
            t << QString::fromLatin1(v);
        t << QStringLiteral("ProjectNodeTab") << QStringLiteral("OutResourceTab") << QStringLiteral("InResourceTab")
          << QStringLiteral("LinkTab") << QStringLiteral("LinkNumTab") << QStringLiteral("TimeNameTab")
          << QStringLiteral("TimeMsgTab") << QStringLiteral("TimeControlTab") << QStringLiteral("SequenceCtrlTab")
          << QStringLiteral("SequenceNumTab") << QStringLiteral("WifiMacTab") << QStringLiteral("ModbusMasterCodeTab");
        return t;
    }();
    return tables;
}

std::optional<QString> ProjectTableName(const QString& name)
{
    // Compares without case but returns the list's own spelling, so tab_dali_key gives
    // Tab_DALI_KEY; a name not in the list gives nullopt.
    for (const QString& t : ProjectTables())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return std::nullopt;
}

int ResourceColumnCount(const QString& table)
{
    // The count at the current version, not the version-1 one; 0 for any table not in
    // RESOURCE_TABLES.
    for (const ResourceTable& t : RESOURCE_TABLES)
        if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return t.resources;
    return 0;
}

int ReadSchemaVersion(Connection& c, bool* rowFound)
{
    // rowFound is cleared first, so it is false on every early return.
    if (rowFound)
        *rowFound = false;
    Recordset rs(c);
    // The version is kept in the row whose SoftwazeUse is PROGRAM_ROW; a failed query and a
    // missing row both give 0.
    if (!rs.Open(QStringLiteral("SELECT * FROM SoftwazeTab WHERE SoftwazeUse=?"), {Value(PROGRAM_ROW)}) || rs.IsEOF())
        return 0;
    if (rowFound)
        *rowFound = true;
    long long v = rs.GetInt("DatabaseVersion");
    // GetInt reads the stored text as a number; 0, negatives and values of a million or more give
    // 0, the same as a missing row.
    return v > 0 && v < 1000000 ? static_cast<int>(v) : 0;
}

UpgradeResult UpgradeSchema(Connection& c, int target, int* versionOut)
{
    bool found = false;
    int version = ReadSchemaVersion(c, &found);
    if (versionOut)
        *versionOut = version;
    // A missing row or a version of 0 marks the file as not a project database, and nothing is
    // changed.
    if (!found || version <= 0)
        return UpgradeResult::WrongDatabase;
    // Step n brings version n to n + 1 and never goes past SCHEMA_VERSION, whatever target says.
    // From version 2 with target 4, steps 2 and 3 run and the version ends at 4; a version at or
    // past target runs no step and gives Done.
    for (int step = version; step < target && step <= SCHEMA_VERSION - 1; ++step) {
        // Each step commits together with its version update, so a failure leaves the database at
        // the last committed version, which versionOut then holds.
        Transaction tx(c);
        if (!tx.IsActive())
            return UpgradeResult::Failed;
        for (const QString& sql : StepStatements(step))
            if (!c.Execute(sql))
                return UpgradeResult::Failed;  // rolled back with tx
        if (!c.Execute(QStringLiteral("update SoftwazeTab set DatabaseVersion=? WHERE SoftwazeUse=?"),
                       {Value(QString::number(step + 1)), Value(PROGRAM_ROW)}))
            return UpgradeResult::Failed;
        if (!tx.Commit())
            return UpgradeResult::Failed;
        if (versionOut)
            *versionOut = step + 1;
    }
    return UpgradeResult::Done;
}

bool CreateVersion1Tables(Connection& c)
{
    // Stops at the first statement that fails; it opens no transaction of its own, so the caller's
    // transaction undoes the tables already made.
    for (const QString& sql : Version1Statements())
        if (!c.Execute(sql))
            return false;
    return true;
}

std::optional<QString> HashUserPassword(const QString& password)
{
    // sodium_init returns below 0 only on failure; calling it again after a success does no harm.
    if (sodium_init() < 0)
        return std::nullopt;
    QByteArray clear = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    // The result is a NUL-terminated ASCII text that carries the algorithm, its limits, the salt
    // and the hash, so crypto_pwhash_str_verify can check a password against it alone.
    int rc = crypto_pwhash_str(hash, clear.constData(), static_cast<unsigned long long>(clear.size()),
                               crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // The UTF-8 copy of the clear password is wiped whether the hashing worked or not.
    sodium_memzero(clear.data(), static_cast<size_t>(clear.size()));
    if (rc != 0)
        return std::nullopt;
    return QString::fromLatin1(hash);
}

bool CreateProjectDatabase(const QString& path, const QByteArray& key, int version,
                           const std::optional<FirstUser>& admin, QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Checks that need no file come first, so a bad version or a bad first user never creates a
    // file.
    if (version < 1 || version > SCHEMA_VERSION)
        return fail(QStringLiteral("No schema version %1 exists.").arg(version));
    std::optional<QString> hash;
    if (admin) {
        if (admin->name.isEmpty() || admin->password.isEmpty())
            return fail(QStringLiteral("The first user needs a name and a password."));
        hash = HashUserPassword(admin->password);
        if (!hash)
            return fail(QStringLiteral("The password could not be hashed."));
    }

    Connection c;
    c.SetShowErrors(false);
    QString openError;
    if (c.Create(path, key, &openError) != OpenStatus::Ok)
        return fail(openError);
    bool made = false;
    {
        Transaction tx(c);
        // The version-1 tables, the program row at version 1 and the seed rows commit together or
        // not at all; made turns false at the first failure, and the inserts after it are skipped.
        made = tx.IsActive() && CreateVersion1Tables(c) &&
               c.Execute(QStringLiteral("INSERT INTO SoftwazeTab (SoftwazeUse, DatabaseVersion) VALUES (?, ?)"),
                         {Value(PROGRAM_ROW), Value("1")});
        // Each month's text is 31 entries of 0|, 62 characters in all.
        const QString emptyMonth = QStringLiteral("0|").repeated(31);
        for (int month = 1; made && month <= 12; ++month)
            made = c.Execute(QStringLiteral("INSERT INTO TimeControlTab (MonthId, MonthDate) VALUES (?, ?)"),
                             {Value(month), Value(emptyMonth)});
        // Seven TimeNameTab rows, T1 to T7, with TimeId 1 to 7, type T and no name.
        for (int t = 1; made && t <= 7; ++t)
            made = c.Execute(QStringLiteral("INSERT INTO TimeNameTab (TID, TimeId, TimeName, TimeType) VALUES (?, ?, NULL, ?)"),
                             {Value(QStringLiteral("T%1").arg(t)), Value(t), Value("T")});
        if (made && admin)
            made = c.Execute(QStringLiteral("INSERT INTO UserTab (UserName, UserPassWord, Sex, Properties) VALUES (?, ?, 0, 0)"),
                             {Value(admin->name), Value(*hash)});
        made = made && tx.Commit();
    }
    // The reason is taken right after each stage, so it belongs to the stage that failed.
    QString why = Connection::LastError();
    if (made) {
        // A new file is brought from version 1 to the requested version by the same upgrade steps
        // as an old one, so both end with the same layout.
        UpgradeResult r = UpgradeSchema(c, version);
        made = r == UpgradeResult::Done;
        why = Connection::LastError();
    }
    c.Close();
    if (!made) {
        // On any failure the connection is closed first and the file at path is then removed, so
        // no half-made database is kept.
        QFile::remove(path);
        return fail(why.isEmpty() ? QStringLiteral("The database could not be made.") : why);
    }
    return true;
}

} // namespace db

namespace projectdb {

bool UpgradeDatabase()
{
    switch (db::UpgradeSchema(g_connection)) {
    case db::UpgradeResult::Done:
        return true;
    case db::UpgradeResult::WrongDatabase:
        // The same text in both languages.
        platform::ShowMessageBox(QStringLiteral("使用的数据库错误!"));
        return false;
    // A failed step shows no message of its own here; the database stays at its last committed
    // version.
    case db::UpgradeResult::Failed:
        break;
    }
    return false;
}

} // namespace projectdb
