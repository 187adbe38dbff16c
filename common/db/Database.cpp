/*
 * Wraps one SQLCipher database behind the program-wide connection, its transactions and in-memory
 * recordsets. A thread holds the connection through Acquire and Release; the same thread may take
 * the hold again, other threads wait until its depth returns to 0, and error boxes raised
 * meanwhile are queued and shown only once it is free. A Transaction keeps that hold for its whole
 * life, opening with BEGIN IMMEDIATE at the first level and a numbered savepoint at deeper ones. A
 * Recordset reads its whole result into pooled blocks of cells and text, and writes pending edits
 * back to one table by rowid inside a transaction, rolling its own memory back when that fails.
 * Repeated identical error texts are shown once and only counted while a box of that text is open
 * or recently closed.
 */
#include "common/db/Database.h"

#include "platform/MessageBox.h"

#include <QFile>
#include <QFileInfo>

#include <sqlcipher/sqlite3.h>

#include <cstring>
#include <map>

// The one connection the program shares; its destructor closes a handle still open.
db::Connection g_connection;

namespace db {

namespace {

// Each thread sees only its own last failure, so an error on a worker never overwrites the text
// that the UI thread reads through LastError.
thread_local QString t_lastError;

// Goes only into the last error through SetLastError, never through Report, so a closed connection
// never raises a box.
const char* const CLOSED_TEXT = "The database connection is closed.";

void SetLastError(const QString& text)
{
    t_lastError = text;
}

// sqlite3_open_v2 leaves the handle null only when it could not allocate one, hence the fixed text
// for a null handle.
QString ErrorOf(sqlite3* h)
{
    return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory");
}

// Letters, digits, '_', '$' and any non-ASCII character count as part of a word, so "TRUE" inside
// "TRUEISH" or "is_true" is never treated as the keyword.
bool IsWordChar(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'$' || c.unicode() >= 0x80;
}

// Folds ASCII letters only; bytes of 0x80 and above must match exactly. Both sides are folded, so
// the wanted name may come in any case.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// A prepared statement that is finalised whatever happens.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement() = default;
    // Copying is refused so that each prepared statement is finalised exactly once, by its single
    // owner.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement()
    {
        if (s)
            sqlite3_finalize(s);
    }
};

// Prepares one statement; a text holding more than one statement is refused.
bool Prepare(sqlite3* h, const QString& sql, Statement& st, QString& error)
{
    // Every statement passes through TranslateStatement first, so bare TRUE and FALSE become 1 and
    // 0 in anything this file runs.
    const QByteArray text = TranslateStatement(sql).toUtf8();
    const char* tail = nullptr;
    // The byte length is passed, so SQLite reads exactly the UTF-8 bytes, and tail ends up just
    // after the first complete statement.
    int rc = sqlite3_prepare_v2(h, text.constData(), static_cast<int>(text.size()), &st.s, &tail);
    if (rc != SQLITE_OK) {
        error = ErrorOf(h);
        return false;
    }
    // Text that holds only blanks or comments compiles with SQLITE_OK but yields no statement.
    if (!st.s) {
        error = QStringLiteral("The statement is empty.");
        return false;
    }
    // Whatever follows must be blanks, semicolons or comments only.
    const char* end = text.constData() + text.size();
    // The rest of the text is compiled piece by piece. A real statement yields a handle and is
    // refused, while blanks and comments yield none and only move tail. For example, in "SELECT 1;
    // -- note" the rest compiles to nothing and tail reaches the end.
    while (tail && tail < end) {
        sqlite3_stmt* next = nullptr;
        const char* nextTail = nullptr;
        rc = sqlite3_prepare_v2(h, tail, static_cast<int>(end - tail), &next, &nextTail);
        if (next) {
            sqlite3_finalize(next);
            error = QStringLiteral("Characters found after the end of the SQL statement.");
            return false;
        }
        if (rc != SQLITE_OK) {
            error = QStringLiteral("Characters found after the end of the SQL statement.");
            return false;
        }
        // A compile that consumed nothing would repeat forever, so the loop stops there.
        if (nextTail == tail)
            break;
        tail = nextTail;
    }
    return true;
}

// Returns false when SQLite refuses the binding, and also for any type the switch does not cover.
bool BindValue(sqlite3_stmt* s, int index, const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null:
        return sqlite3_bind_null(s, index) == SQLITE_OK;
    case Value::Type::Integer:
        return sqlite3_bind_int64(s, index, v.AsInteger()) == SQLITE_OK;
    case Value::Type::Real:
        return sqlite3_bind_double(s, index, v.AsReal()) == SQLITE_OK;
    case Value::Type::Text: {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because the UTF-8
        // buffer is local and is gone when the function returns.
        QByteArray u = v.AsText().toUtf8();
        return sqlite3_bind_text64(s, index, u.constData(), static_cast<sqlite3_uint64>(u.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
    }
    case Value::Type::Blob: {
        const QByteArray& b = v.AsBlob();
        return sqlite3_bind_blob64(s, index, b.constData(), static_cast<sqlite3_uint64>(b.size()),
                                   SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
    return false;
}

bool Bind(sqlite3* h, sqlite3_stmt* s, const Params& params, QString& error)
{
    // The number of values must equal the statement's parameter count. "WHERE a = ? AND b = ?"
    // with one value fails with "has 2 parameters but 1 values were given".
    const int expected = sqlite3_bind_parameter_count(s);
    if (expected != static_cast<int>(params.size())) {
        error = QStringLiteral("The statement has %1 parameters but %2 values were given.")
                    .arg(expected)
                    .arg(params.size());
        return false;
    }
    for (int i = 0; i < expected; ++i) {
        // SQLite numbers parameters from 1, so value i goes to index i + 1.
        if (!BindValue(s, i + 1, params[static_cast<size_t>(i)])) {
            error = ErrorOf(h);
            return false;
        }
    }
    return true;
}

} // namespace

// Holds a connection for the calling thread for one scope.
class Hold {
public:
    // The hold is re-entrant on one thread, so code that already holds the connection, such as a
    // Transaction, can call Execute without deadlocking. The destructor's Release also shows any
    // error boxes queued meanwhile.
    explicit Hold(Connection& c) : c_(c) { c_.Acquire(); }
    ~Hold() { c_.Release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    Connection& c_;
};

// ---------------------------------------------------------------------------------------
// Statement texts

QString TranslateStatement(const QString& sql)
{
    // Copies the text character by character. Quoted strings, quoted names and comments pass
    // unchanged; only bare TRUE and FALSE are rewritten. "SELECT 'true', x = TRUE FROM t -- false"
    // becomes "SELECT 'true', x = 1 FROM t -- false".
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Copies from the opening character through its closing one. When doubled escapes apply, a
    // doubled close such as the '' in 'it''s' stays inside. Brackets have no escape. An unclosed
    // quote copies to the end.
    auto copyUntil = [&](QChar close, bool doubledEscapes) {
        // sql[i] is the opening character.
        out += sql[i++];
        while (i < n) {
            QChar c = sql[i++];
            out += c;
            if (c == close) {
                if (doubledEscapes && i < n && sql[i] == close) {
                    out += sql[i++];
                    continue;
                }
                return;
            }
        }
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'') {
            copyUntil(u'\'', true);
        } else if (c == u'"') {
            copyUntil(u'"', true);
        } else if (c == u'`') {
            copyUntil(u'`', true);
        } else if (c == u'[') {
            copyUntil(u']', false);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The newline itself is left for the last branch, which copies it.
            while (i < n && sql[i] != u'\n')
                out += sql[i++];
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            out += sql[i++];
            out += sql[i++];
            // An unclosed block comment copies everything to the end of the text.
            while (i < n) {
                if (sql[i] == u'*' && i + 1 < n && sql[i + 1] == u'/') {
                    out += sql[i++];
                    out += sql[i++];
                    break;
                }
                out += sql[i++];
            }
        } else if (IsWordChar(c)) {
            qsizetype start = i;
            while (i < n && IsWordChar(sql[i]))
                ++i;
            QStringView word = QStringView(sql).mid(start, i - start);
            QChar before = start > 0 ? sql[start - 1] : QChar(u' ');
            // A word after '.', ':', '@' or '?' is a qualified column or a named parameter, such
            // as t.true or :false, and is kept as written.
            bool qualifiedOrParameter = before == u'.' || before == u':' || before == u'@' || before == u'?';
            if (!qualifiedOrParameter && word.compare(u"TRUE", Qt::CaseInsensitive) == 0)
                out += u'1';
            else if (!qualifiedOrParameter && word.compare(u"FALSE", Qt::CaseInsensitive) == 0)
                out += u'0';
            else
                out += word;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::optional<QString> QuoteName(const QString& name)
{
    // Only non-empty names of ASCII letters, digits and '_' are accepted. The bracketed result
    // therefore never holds ']', for example "Order" becomes "[Order]".
    if (name.isEmpty())
        return std::nullopt;
    for (QChar c : name) {
        bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
        if (!ok)
            return std::nullopt;
    }
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// ---------------------------------------------------------------------------------------
// Connection

Connection::Connection() = default;

Connection::~Connection()
{
    // sqlite3_close_v2 defers the actual close until every statement still open on the handle is
    // finalised.
    if (db_)
        sqlite3_close_v2(db_);
}

QString Connection::Path() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return path_;
}

void Connection::SetErrorCaption(std::optional<QString> caption)
{
    std::lock_guard<std::mutex> lock(mutex_);
    caption_ = std::move(caption);
}

QString Connection::LastError()
{
    // The failure recorded by the calling thread only; another thread's errors never show here.
    return t_lastError;
}

bool Connection::IsHeldByThisThread() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Owner and depth are read together under the mutex; a thread that does not hold the
    // connection always gets false.
    return depth_ > 0 && owner_ == std::this_thread::get_id();
}

bool Connection::InTransaction() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return depth_ > 0 && owner_ == std::this_thread::get_id() && transactionDepth_ > 0;
}

void Connection::Acquire()
{
    // Each Acquire must be matched by one Release. The owning thread only deepens its hold, while
    // any other thread sleeps on released_ until the depth falls to 0.
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(mutex_);
    if (depth_ > 0 && owner_ == me) {
        ++depth_;
        return;
    }
    released_.wait(lock, [this] { return depth_ == 0; });
    owner_ = me;
    depth_ = 1;
}

void Connection::Release()
{
    // The queued texts and the caption are copied out under the lock, so the boxes are shown with
    // the mutex released.
    std::vector<QString> toShow;
    std::optional<QString> caption;
    bool free = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the outermost Release frees the connection; inner ones just lower the depth.
        if (--depth_ == 0) {
            owner_ = std::thread::id();
            toShow.swap(pending_);
            caption = caption_;
            free = true;
        }
    }
    if (!free)
        return;
    // All waiting threads wake, and the one that first sees depth 0 takes the hold.
    released_.notify_all();
    // The boxes come only now: after the rollback, with the connection free.
    for (const QString& text : toShow)
        ShowProviderError(text, caption);
}

void Connection::Report(const QString& message)
{
    // The last error is always set; the box is skipped when showErrors_ is off.
    SetLastError(message);
    if (!showErrors_.load())
        return;
    std::optional<QString> caption;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // When this thread holds the connection, the text is queued for the final Release rather
        // than shown, so a box never appears while the connection is held.
        if (depth_ > 0 && owner_ == std::this_thread::get_id()) {
            pending_.push_back(message);
            return;
        }
        caption = caption_;
    }
    ShowProviderError(message, caption);
}

bool Connection::IsReadOnly()
{
    Hold hold(*this);
    // sqlite3_db_readonly gives -1 for an unknown database name, so only a result of exactly 1
    // counts as read-only.
    return db_ && sqlite3_db_readonly(db_, "main") == 1;
}

namespace {

// One entry per distinct message text. repeats counts the copies suppressed since that text's last
// box was shown.
struct ErrorBoxState {
    int open = 0;  // boxes of this text now on screen
    std::chrono::steady_clock::time_point closedAt{};
    bool everClosed = false;
    int repeats = 0;
};

std::mutex g_errorBoxMutex;
std::map<QString, ErrorBoxState> g_errorBoxes;
// Receives each suppressed message with its running count. An empty function drops the count.
std::function<void(const QString&, int)> g_repeatSink;
// A replacement clock; when empty, steady_clock is used.
std::function<std::chrono::steady_clock::time_point()> g_errorClock;

// The clock function is copied under the mutex and called after the lock is released.
std::chrono::steady_clock::time_point ErrorBoxNow()
{
    std::function<std::chrono::steady_clock::time_point()> clock;
    {
        std::lock_guard<std::mutex> lock(g_errorBoxMutex);
        clock = g_errorClock;
    }
    return clock ? clock() : std::chrono::steady_clock::now();
}

} // namespace

void SetRepeatedErrorSink(std::function<void(const QString& message, int repeats)> sink)
{
    std::lock_guard<std::mutex> lock(g_errorBoxMutex);
    // The sink is read under the same mutex by ShowProviderError, so it may be swapped while
    // errors are shown.
    g_repeatSink = std::move(sink);
}

void SetErrorBoxClock(std::function<std::chrono::steady_clock::time_point()> clock)
{
    std::lock_guard<std::mutex> lock(g_errorBoxMutex);
    g_errorClock = std::move(clock);
    // Times from an earlier clock cannot be compared with the new one, so every record is dropped.
    g_errorBoxes.clear();
}

// A text is not shown again while a box of the same text is open, or within REPEAT_QUIET_SECONDS
// after it closed. With Q for that constant, a box closed at time t suppresses the same text until
// t + Q, and the third suppressed copy calls sink(message, 3).
void ShowProviderError(const QString& message, const std::optional<QString>& caption)
{
    const auto now = ErrorBoxNow();
    std::function<void(const QString&, int)> sink;
    int repeats = 0;
    {
        std::lock_guard<std::mutex> lock(g_errorBoxMutex);
        // Pruning starts only above 64 records. A record goes when no box of its text is open and
        // its quiet time is over, or when its closing time lies ahead of now after a clock change.
        if (g_errorBoxes.size() > 64) {
            // Descriptions long out of their quiet time are forgotten.
            for (auto it = g_errorBoxes.begin(); it != g_errorBoxes.end();) {
                const bool old = it->second.open == 0 &&
                                 (now < it->second.closedAt ||
                                  now - it->second.closedAt >= std::chrono::seconds(REPEAT_QUIET_SECONDS));
                it = old ? g_errorBoxes.erase(it) : std::next(it);
            }
        }
        ErrorBoxState& state = g_errorBoxes[message];
        // A closing time later than now does not count as quiet, so a clock set back shows the
        // text again.
        const bool quiet = state.open > 0 || (state.everClosed && now >= state.closedAt &&
                                              now - state.closedAt < std::chrono::seconds(REPEAT_QUIET_SECONDS));
        if (quiet) {
            repeats = ++state.repeats;
            sink = g_repeatSink;
        } else {
            // A shown box restarts the count of repeats.
            state.repeats = 0;
            ++state.open;
        }
    }
    if (repeats > 0) {
        if (sink)
            sink(message, repeats);
        return;
    }
    platform::ShowMessageBox(message, caption);
    // The closing time is taken after ShowMessageBox returns, so the quiet time counts from the
    // close.
    const auto closed = ErrorBoxNow();
    std::lock_guard<std::mutex> lock(g_errorBoxMutex);
    // The record is looked up again because another thread, or SetErrorBoxClock, may have erased
    // it while the box was up; operator[] recreates it when needed.
    ErrorBoxState& state = g_errorBoxes[message];
    // The count of open boxes never goes below 0 when the record was recreated empty.
    if (state.open > 0)
        --state.open;
    state.closedAt = closed;
    state.everClosed = true;
}

OpenStatus Connection::Open(const QString& path, const QByteArray& key, QString* error)
{
    // Open needs the file to exist already.
    return OpenFile(path, key, false, error);
}

OpenStatus Connection::Create(const QString& path, const QByteArray& key, QString* error)
{
    // Create refuses a file that already exists.
    return OpenFile(path, key, true, error);
}

OpenStatus Connection::OpenFile(const QString& path, const QByteArray& key, bool create, QString* error)
{
    QString message;
    // Records the failure as the last error, copies it to the caller's error when one is given,
    // and returns the status.
    auto fail = [&](OpenStatus status, const QString& text) {
        message = text;
        SetLastError(text);
        if (error)
            *error = text;
        return status;
    };
    // The old handle is closed first; Close takes and drops its own hold.
    Close();
    Hold hold(*this);
    SetLastError(QString());
    QFileInfo info(path);
    if (create) {
        if (info.exists())
            return fail(OpenStatus::Failed, QStringLiteral("The file exists already."));
    } else {
        if (!info.exists())
            return fail(OpenStatus::Missing, QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));
        if (!info.isFile())
            return fail(OpenStatus::Failed, QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));
    }
    // Checked before any file is opened or created.
    if (key.isEmpty())
        return fail(OpenStatus::Failed, QStringLiteral("No database password is set."));

    sqlite3* h = nullptr;
    // SQLITE_OPEN_CREATE is passed only for Create.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, flags, nullptr);
    if (rc != SQLITE_OK) {
        QString text = ErrorOf(h);
        // sqlite3_open_v2 returns a handle even when it fails, and that handle must still be
        // closed.
        sqlite3_close_v2(h);
        return fail(rc == SQLITE_CANTOPEN ? OpenStatus::Missing : OpenStatus::Failed, text);
    }
    rc = sqlite3_key(h, key.constData(), static_cast<int>(key.size()));
    if (rc != SQLITE_OK) {
        QString text = ErrorOf(h);
        sqlite3_close_v2(h);
        return fail(OpenStatus::Failed, text);
    }
    // A locked database is retried for up to 10000 ms before SQLITE_BUSY is returned.
    sqlite3_busy_timeout(h, 10000);
    // The key is checked only by the first read.
    rc = sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // A wrong key shows up here as SQLITE_NOTADB, giving NotADatabase. A file made by this Create
    // call is removed, so a failed Create leaves nothing behind.
    if (rc != SQLITE_OK) {
        QString text = ErrorOf(h);
        sqlite3_close_v2(h);
        if (create)
            QFile::remove(path);
        return fail(rc == SQLITE_NOTADB ? OpenStatus::NotADatabase : OpenStatus::Failed, text);
    }
    db_ = h;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        path_ = path;
        transactionDepth_ = 0;
    }
    // open_ is set last, after db_ and path_. Execute reads open_ without the mutex, so it never
    // sees an open flag before the handle exists.
    open_.store(true);
    return OpenStatus::Ok;
}

void Connection::Close()
{
    Hold hold(*this);
    if (!db_)
        return;
    // The flag drops before the handle is closed, so later checks report the closed text.
    open_.store(false);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    transactionDepth_ = 0;
}

bool Connection::Execute(const QString& sql, const Params& params, int* changes)
{
    // Cleared first, so LastError is empty after a success.
    SetLastError(QString());
    // A given change count is 0 on every failure.
    if (changes)
        *changes = 0;
    Hold hold(*this);
    // Checked only once the hold is taken, so a Close on another thread cannot interleave.
    if (!open_.load()) {
        SetLastError(QString::fromLatin1(CLOSED_TEXT));
        return false;
    }
    return ExecuteHeld(sql, params, changes);
}

// The caller must already hold the connection; Transaction and Recordset call this inside their
// own hold.
bool Connection::ExecuteHeld(const QString& sql, const Params& params, int* changes)
{
    if (!db_) {
        SetLastError(QString::fromLatin1(CLOSED_TEXT));
        return false;
    }
    Statement st;
    QString error;
    if (!Prepare(db_, sql, st, error) || !Bind(db_, st.s, params, error)) {
        Report(error);
        return false;
    }
    int rc;
    // Result rows, when there are any, are stepped through and discarded; only the final result
    // code matters.
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        Report(ErrorOf(db_));
        return false;
    }
    if (changes)
        *changes = sqlite3_changes(db_);
    return true;
}

// ---------------------------------------------------------------------------------------
// Transaction

Transaction::Transaction(Connection& connection) : c_(connection)
{
    // The hold lasts until End, so any other thread waits for this whole transaction.
    c_.Acquire();
    held_ = true;
    if (!c_.open_.load()) {
        SetLastError(QString::fromLatin1(CLOSED_TEXT));
        // level_ is still 0 here, so End only releases the hold.
        End();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(c_.mutex_);
        level_ = c_.transactionDepth_ + 1;
    }
    // The first level takes the write lock at once with BEGIN IMMEDIATE. A transaction opened
    // inside another on the same thread becomes a savepoint, for example sp2 at level 2.
    const QString begin = level_ == 1 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT sp%1").arg(level_);
    // On failure the depth is left as it was.
    if (!c_.ExecuteHeld(begin, {}, nullptr)) {
        End();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(c_.mutex_);
        c_.transactionDepth_ = level_;
    }
    active_ = true;
}

Transaction::~Transaction()
{
    // A transaction still active when destroyed is rolled back; an inactive one only gives up its
    // hold.
    if (active_)
        Rollback();
    else if (held_)
        End();
}

bool Transaction::Commit()
{
    if (!active_)
        return false;
    // Cleared before the statement runs, so the destructor never rolls back after a failed COMMIT.
    active_ = false;
    bool ok;
    if (level_ == 1) {
        ok = c_.ExecuteHeld(QStringLiteral("COMMIT"), {}, nullptr);
        // When COMMIT fails while SQLite is still inside the transaction, it is rolled back so the
        // connection is not left in an open transaction.
        if (!ok && c_.db_ && !sqlite3_get_autocommit(c_.db_))
            sqlite3_exec(c_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        // Releasing a savepoint only merges its work into the enclosing transaction; the outermost
        // COMMIT decides the outcome.
        ok = c_.ExecuteHeld(QStringLiteral("RELEASE sp%1").arg(level_), {}, nullptr);
    }
    End();
    return ok;
}

void Transaction::Rollback()
{
    if (!active_)
        return;
    active_ = false;
    if (c_.db_) {
        if (level_ == 1) {
            // Some errors already end the transaction inside SQLite; ROLLBACK runs only while
            // autocommit is still off.
            if (!sqlite3_get_autocommit(c_.db_))
                c_.ExecuteHeld(QStringLiteral("ROLLBACK"), {}, nullptr);
        } else {
            // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE is needed to
            // remove it.
            c_.ExecuteHeld(QStringLiteral("ROLLBACK TO sp%1").arg(level_), {}, nullptr);
            c_.ExecuteHeld(QStringLiteral("RELEASE sp%1").arg(level_), {}, nullptr);
        }
    }
    End();
}

void Transaction::End()
{
    // held_ makes End run once, whether it is reached through Commit, Rollback or the destructor.
    if (!held_)
        return;
    held_ = false;
    if (level_ > 0) {
        std::lock_guard<std::mutex> lock(c_.mutex_);
        // The depth drops back to the enclosing level, so the next Transaction on this thread
        // reuses the same savepoint number.
        c_.transactionDepth_ = level_ - 1;
    }
    c_.Release();
}

// ---------------------------------------------------------------------------------------
// Recordset

Recordset::Recordset(Connection& connection) : c_(connection) {}

Recordset::~Recordset()
{
    // Closing hands the recordset's blocks back to the thread's spare pool.
    Close();
}

namespace {

// The blocks of closed recordsets, kept by each thread for its next ones up to a bound: a large
// query read again and again then writes into memory it already has instead of asking the
// system for fresh pages each time.
constexpr std::size_t SPARE_BLOCKS = 256;

template <class Block>
struct SparePool {
    std::vector<std::unique_ptr<Block[]>> blocks;
    // A pool's destructor sets this at thread exit. A recordset destroyed later then frees its
    // blocks itself and no longer touches the destroyed pool.
    static thread_local bool gone;  // the thread is ending: recordsets closed now keep nothing
    ~SparePool() { gone = true; }
};
template <class Block>
thread_local bool SparePool<Block>::gone = false;

template <class Block>
SparePool<Block>* Spare()
{
    // One pool per thread and per block type.
    thread_local SparePool<Block> pool;
    return SparePool<Block>::gone ? nullptr : &pool;
}

template <class Block>
std::unique_ptr<Block[]> TakeBlock(std::size_t length)
{
    // The length is not recorded with a pooled block, so every block of one type must always be
    // taken with the same length. Cells use CELLS_PER_BLOCK and text uses TEXT_BLOCK_BYTES.
    SparePool<Block>* pool = Spare<Block>();
    if (!pool || pool->blocks.empty())
        return std::make_unique_for_overwrite<Block[]>(length);
    std::unique_ptr<Block[]> block = std::move(pool->blocks.back());
    pool->blocks.pop_back();
    return block;
}

template <class Block>
void GiveBlocks(std::vector<std::unique_ptr<Block[]>>& blocks)
{
    if (SparePool<Block>* pool = Spare<Block>())
        for (std::unique_ptr<Block[]>& block : blocks)
            if (pool->blocks.size() < SPARE_BLOCKS)
                pool->blocks.push_back(std::move(block));
    // Blocks beyond the 256 kept are freed here by clear.
    blocks.clear();
}

} // namespace

Recordset::Cell& Recordset::NewCell()
{
    // Another block is taken when the last one is full. Blocks never move, so references to
    // earlier cells stay valid.
    if (cellCount_ == cells_.size() * CELLS_PER_BLOCK)
        cells_.push_back(TakeBlock<Cell>(CELLS_PER_BLOCK));
    return CellRef(cellCount_++);
}

const char* Recordset::StoreBytes(const char* data, std::size_t size)
{
    // A static empty string stands for zero bytes, so the pointer is never null.
    if (size == 0)
        return "";
    if (size > textLeft_) {
        // An oversized value gets its own allocation. The current block stays in use, keeping the
        // room it has left.
        if (size > TEXT_BLOCK_BYTES) {
            oversizedText_.push_back(std::make_unique_for_overwrite<char[]>(size));
            std::memcpy(oversizedText_.back().get(), data, size);
            return oversizedText_.back().get();
        }
        // A value that does not fit the room left starts a new block, and that leftover room is
        // not used again.
        text_.push_back(TakeBlock<char>(TEXT_BLOCK_BYTES));
        textNext_ = text_.back().get();
        textLeft_ = TEXT_BLOCK_BYTES;
    }
    char* at = textNext_;
    std::memcpy(at, data, size);
    textNext_ += size;
    textLeft_ -= size;
    return at;
}

void Recordset::Close()
{
    // Every field returns to its empty state; the cell and text blocks go back to the pool.
    opened_ = false;
    nextField_ = 0;
    columns_.clear();
    GiveBlocks(cells_);
    cellCount_ = 0;
    GiveBlocks(text_);
    oversizedText_.clear();
    textNext_ = nullptr;
    textLeft_ = 0;
    rowCount_ = 0;
    current_ = 0;
    editMode_ = EditMode::None;
    edits_.clear();
}

void Recordset::ReportError(const QString& message) const
{
    c_.Report(message);
}

bool Recordset::Open(const QString& sql, const Params& params)
{
    // Closing first drops any pending edits without writing them.
    Close();
    SetLastError(QString());
    Hold hold(c_);
    if (!c_.open_.load() || !c_.db_) {
        SetLastError(QString::fromLatin1(CLOSED_TEXT));
        return false;
    }
    sqlite3* h = c_.db_;
    Statement st;
    QString error;
    if (!Prepare(h, sql, st, error) || !Bind(h, st.s, params, error)) {
        c_.Report(error);
        return false;
    }
    // The whole result is read into memory here and the statement is finalised on return, so later
    // reads need no connection.
    const int count = sqlite3_column_count(st.s);
    columns_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Column& col = columns_[static_cast<size_t>(i)];
        const char* name = sqlite3_column_name(st.s, i);
        col.name = QString::fromUtf8(name ? name : "");
        // Lower-cased once here, so FieldIndex compares without allocating.
        col.lowerName = name ? name : "";
        for (char& ch : col.lowerName)
            if (ch >= 'A' && ch <= 'Z')
                ch = static_cast<char>(ch - 'A' + 'a');
        const char* table = sqlite3_column_table_name(st.s, i);
        const char* origin = sqlite3_column_origin_name(st.s, i);
        const char* database = sqlite3_column_database_name(st.s, i);
        // Only a column read straight from a table of the main database keeps its table and
        // origin. Expressions and attached databases get none, and TargetTable refuses edits to
        // them.
        if (table && origin && database && std::strcmp(database, "main") == 0) {
            col.table = QString::fromUtf8(table);
            col.originName = QString::fromUtf8(origin);
        }
    }
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
        StoreRow(st.s);
    if (rc != SQLITE_DONE) {
        QString text = ErrorOf(h);
        // On a failed step the rows read so far are dropped with the rest.
        Close();
        c_.Report(text);
        return false;
    }
    opened_ = true;
    current_ = 0;
    return true;
}

void Recordset::StoreRow(sqlite3_stmt* s)
{
    // One cell per column in order, so the cell of row r and column c sits at r * columns + c.
    const int count = static_cast<int>(columns_.size());
    for (int i = 0; i < count; ++i) {
        Cell& cell = NewCell();
        cell.length = 0;
        cell.i = 0;
        // Any type not listed is stored as NULL.
        switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER:
            cell.type = Value::Type::Integer;
            cell.i = sqlite3_column_int64(s, i);
            break;
        case SQLITE_FLOAT:
            cell.type = Value::Type::Real;
            cell.d = sqlite3_column_double(s, i);
            break;
        case SQLITE_TEXT: {
            cell.type = Value::Type::Text;
            const unsigned char* p = sqlite3_column_text(s, i);
            const int n = sqlite3_column_bytes(s, i);
            cell.length = static_cast<std::uint32_t>(n);
            cell.bytes = StoreBytes(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
            break;
        }
        case SQLITE_BLOB: {
            cell.type = Value::Type::Blob;
            const void* p = sqlite3_column_blob(s, i);
            const int n = sqlite3_column_bytes(s, i);
            cell.length = static_cast<std::uint32_t>(n);
            cell.bytes = StoreBytes(static_cast<const char*>(p), static_cast<size_t>(n));
            break;
        }
        default:
            cell.type = Value::Type::Null;
            break;
        }
    }
    ++rowCount_;
}

QString Recordset::FieldName(int index) const
{
    if (index < 0 || index >= FieldCount())
        return QString();
    return columns_[static_cast<size_t>(index)].name;
}

int Recordset::FieldIndex(const ColumnName& name) const
{
    // The search starts at the field after the last one found. With fields id, name and age,
    // reading name after id matches on the first try. After the last field it wraps to 0.
    const std::string_view wanted = name.view();
    const size_t count = columns_.size();
    // Readers mostly take the fields in one order, row after row: try the next one first.
    if (nextField_ < count && EqualsNoCase(columns_[nextField_].lowerName, wanted)) {
        const size_t found = nextField_;
        nextField_ = found + 1 < count ? found + 1 : 0;
        return static_cast<int>(found);
    }
    for (size_t i = 0; i < count; ++i)
        if (EqualsNoCase(columns_[i].lowerName, wanted)) {
            nextField_ = i + 1 < count ? i + 1 : 0;
            return static_cast<int>(i);
        }
    return -1;
}

int Recordset::RequireField(const ColumnName& name) const
{
    int index = FieldIndex(name);
    // A missing name is reported and gives -1, and CellAt then gives null, so the getters return
    // an empty value or 0.
    if (index < 0)
        ReportError(QStringLiteral("The recordset has no field named '%1'.")
                        .arg(QString::fromUtf8(name.view().data(), static_cast<qsizetype>(name.view().size()))));
    return index;
}

const Recordset::Cell* Recordset::CellAt(int row, int column) const
{
    // Any row or column out of range, including -1, gives null.
    if (row < 0 || row >= rowCount_ || column < 0 || column >= FieldCount())
        return nullptr;
    return &CellRef(static_cast<size_t>(row) * columns_.size() + static_cast<size_t>(column));
}

Value Recordset::CellValue(const Cell& cell) const
{
    switch (cell.type) {
    case Value::Type::Null:
        return Value();
    case Value::Type::Integer:
        return Value(cell.i);
    case Value::Type::Real:
        return Value(cell.d);
    case Value::Type::Text:
        return Value(QString::fromUtf8(cell.bytes, static_cast<qsizetype>(cell.length)));
    case Value::Type::Blob:
        return Value::Blob(QByteArray(cell.bytes, static_cast<qsizetype>(cell.length)));
    }
    return Value();
}

Value Recordset::GetValue(int index) const
{
    const Cell* cell = CellAt(current_, index);
    return cell ? CellValue(*cell) : Value();
}

Value Recordset::GetValue(const ColumnName& name) const
{
    return GetValue(RequireField(name));
}

QString Recordset::GetString(int index) const
{
    const Cell* cell = CellAt(current_, index);
    if (!cell)
        return QString();
    switch (cell->type) {
    case Value::Type::Null:
        return QString();
    case Value::Type::Integer:
        return QString::number(cell->i);
    case Value::Type::Real:
        // Real numbers are written with 15 significant digits.
        return QString::number(cell->d, 'g', 15);
    case Value::Type::Text:
    case Value::Type::Blob:
        // Blob bytes are decoded as UTF-8 text as well.
        return QString::fromUtf8(cell->bytes, static_cast<qsizetype>(cell->length));
    }
    return QString();
}

QString Recordset::GetString(const ColumnName& name) const
{
    return GetString(RequireField(name));
}

std::optional<QString> Recordset::GetText(const ColumnName& name) const
{
    int index = RequireField(name);
    const Cell* cell = CellAt(current_, index);
    // Unlike GetString, this tells a NULL apart from an empty text.
    if (!cell || cell->type == Value::Type::Null)
        return std::nullopt;
    return GetString(index);
}

bool Recordset::IsNull(const ColumnName& name) const
{
    const Cell* cell = CellAt(current_, RequireField(name));
    return !cell || cell->type == Value::Type::Null;
}

long long Recordset::GetInt(int index) const
{
    const Cell* cell = CellAt(current_, index);
    if (!cell)
        return 0;
    if (cell->type == Value::Type::Integer)
        return cell->i;
    // A non-integer cell is converted through Value::ToInt.
    return CellValue(*cell).ToInt();
}

long long Recordset::GetInt(const ColumnName& name) const
{
    return GetInt(RequireField(name));
}

double Recordset::GetDouble(const ColumnName& name) const
{
    const Cell* cell = CellAt(current_, RequireField(name));
    return cell ? CellValue(*cell).ToDouble() : 0.0;
}

bool Recordset::AddNew()
{
    if (!opened_) {
        ReportError(QStringLiteral("The recordset is not open."));
        return false;
    }
    // A pending edit is written first; if it fails, no new row is started.
    if (editMode_ != EditMode::None && !Update())
        return false;
    editMode_ = EditMode::Adding;
    edits_.assign(columns_.size(), std::nullopt);
    return true;
}

bool Recordset::SetField(const ColumnName& name, const Value& value)
{
    if (!opened_) {
        ReportError(QStringLiteral("The recordset is not open."));
        return false;
    }
    int index = RequireField(name);
    if (index < 0)
        return false;
    // The first SetField on a row starts a change of the current row. A later value for the same
    // field replaces the earlier one.
    if (editMode_ == EditMode::None) {
        if (IsEOF() || current_ < 0) {
            ReportError(QStringLiteral("There is no current row to change."));
            return false;
        }
        editMode_ = EditMode::Changing;
        edits_.assign(columns_.size(), std::nullopt);
    }
    edits_[static_cast<size_t>(index)] = value;
    return true;
}

void Recordset::CancelUpdate()
{
    editMode_ = EditMode::None;
    edits_.clear();
}

void Recordset::StoreValues(int row, const std::vector<Value>& values)
{
    // Rewrites the cells of one row; text of replaced cells stays in text_ unused.
    for (size_t i = 0; i < values.size() && i < columns_.size(); ++i) {
        // Missing values, when fewer than the columns, leave the remaining cells unchanged.
        Cell& cell = CellRef(static_cast<size_t>(row) * columns_.size() + i);
        const Value& v = values[i];
        cell.type = v.type();
        cell.length = 0;
        cell.i = 0;
        switch (v.type()) {
        case Value::Type::Null:
            break;
        case Value::Type::Integer:
            cell.i = v.AsInteger();
            break;
        case Value::Type::Real:
            cell.d = v.AsReal();
            break;
        case Value::Type::Text: {
            QByteArray u = v.AsText().toUtf8();
            cell.length = static_cast<std::uint32_t>(u.size());
            cell.bytes = StoreBytes(u.constData(), static_cast<size_t>(u.size()));
            break;
        }
        case Value::Type::Blob: {
            const QByteArray& b = v.AsBlob();
            cell.length = static_cast<std::uint32_t>(b.size());
            cell.bytes = StoreBytes(b.constData(), static_cast<size_t>(b.size()));
            break;
        }
        }
    }
}

// Reads the table's columns again by rowid so that defaults, triggers and type conversions show in
// the recordset. Columns of other tables keep their values, and a row no longer found keeps the
// values set.
bool Recordset::ReadBack(long long rowid, const QString& table, int row)
{
    QStringList names;
    std::vector<int> indexes;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].table == table) {
            names << QLatin1Char('"') + columns_[i].originName + QLatin1Char('"');
            indexes.push_back(static_cast<int>(i));
        }
    }
    std::vector<Value> values;
    for (int i = 0; i < FieldCount(); ++i) {
        const Cell* cell = CellAt(row, i);
        values.push_back(cell ? CellValue(*cell) : Value());
    }
    if (!names.isEmpty()) {
        Statement st;
        QString error;
        const QString sql = QStringLiteral("SELECT %1 FROM \"%2\" WHERE rowid = ?").arg(names.join(u','), table);
        if (!Prepare(c_.db_, sql, st, error) || !Bind(c_.db_, st.s, {Value(rowid)}, error)) {
            c_.Report(error);
            return false;
        }
        int rc = sqlite3_step(st.s);
        if (rc == SQLITE_ROW) {
            for (size_t k = 0; k < indexes.size(); ++k) {
                // k is the position in the SELECT list; indexes[k] maps it back to the recordset
                // column.
                const int col = static_cast<int>(k);
                Value v;
                switch (sqlite3_column_type(st.s, col)) {
                case SQLITE_INTEGER:
                    v = Value(static_cast<long long>(sqlite3_column_int64(st.s, col)));
                    break;
                case SQLITE_FLOAT:
                    v = Value(sqlite3_column_double(st.s, col));
                    break;
                case SQLITE_TEXT:
                    v = Value(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.s, col)),
                                                sqlite3_column_bytes(st.s, col)));
                    break;
                case SQLITE_BLOB:
                    v = Value::Blob(QByteArray(static_cast<const char*>(sqlite3_column_blob(st.s, col)),
                                               sqlite3_column_bytes(st.s, col)));
                    break;
                default:
                    break;
                }
                values[static_cast<size_t>(indexes[k])] = v;
            }
        } else if (rc != SQLITE_DONE) {
            c_.Report(ErrorOf(c_.db_));
            return false;
        }
    }
    StoreValues(row, values);
    return true;
}

namespace {
QString QuotedName(const QString& name)
{
    // Doubles any double quote, so my"col becomes "my""col".
    return QLatin1Char('"') + QString(name).replace(u'"', QLatin1String("\"\"")) + QLatin1Char('"');
}
} // namespace

bool Recordset::TargetTable(const std::vector<std::optional<Value>>& edits, EditMode mode, QString& table) const
{
    table.clear();
    // Every edited field must come from one table. Editing a.x and b.y in one row is refused, and
    // so is a field with no table.
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!edits[i])
            continue;
        if (columns_[i].table.isEmpty()) {
            ReportError(QStringLiteral("The field '%1' cannot be updated.").arg(columns_[i].name));
            return false;
        }
        if (table.isEmpty())
            table = columns_[i].table;
        else if (columns_[i].table != table) {
            ReportError(QStringLiteral("The fields to update come from more than one table."));
            return false;
        }
    }
    // A change that sets no field returns an empty table, which Update treats as nothing to do.
    if (!table.isEmpty() || mode == EditMode::Changing)
        return true;
    // A new row with no field set goes into the first table the recordset reads.
    for (const Column& col : columns_)
        if (!col.table.isEmpty()) {
            table = col.table;
            return true;
        }
    ReportError(QStringLiteral("The recordset cannot be updated: its fields come from no table."));
    return false;
}

// Inserts only the fields that were set; DEFAULT VALUES is used when none were. The new row is
// appended after the last one, and its rowid comes from sqlite3_last_insert_rowid.
bool Recordset::InsertEditedRow(const QString& table, const std::vector<std::optional<Value>>& edits,
                                long long& rowid, int& row)
{
    QStringList names, marks;
    Params params;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!edits[i])
            continue;
        names << QuotedName(columns_[i].originName);
        marks << QStringLiteral("?");
        params.push_back(*edits[i]);
    }
    const QString quotedTable = QuotedName(table);
    QString sql = names.isEmpty()
                      ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable)
                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quotedTable, names.join(u','), marks.join(u','));
    if (!c_.ExecuteHeld(sql, params, nullptr))
        return false;
    rowid = sqlite3_last_insert_rowid(c_.db_);
    // A new row at the end: the set values, the rest NULL until read back.
    for (size_t i = 0; i < columns_.size(); ++i) {
        // The new cells start as NULL so that StoreValues overwrites a known state.
        Cell& cell = NewCell();
        cell.type = Value::Type::Null;
        cell.length = 0;
        cell.i = 0;
    }
    row = rowCount_++;
    std::vector<Value> values(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i)
        if (edits[i])
            values[i] = *edits[i];
    StoreValues(row, values);
    return true;
}

// Finds the row as it was read by matching every field of the table with IS, then updates it by
// rowid. When several rows match, LIMIT 1 takes the first one.
bool Recordset::ChangeEditedRow(const QString& table, const std::vector<std::optional<Value>>& edits,
                                long long& rowid, int row)
{
    sqlite3* h = c_.db_;
    const QString quotedTable = QuotedName(table);
    // Find the row as it was read (every field of this table as read), then change it.
    QStringList conditions;
    Params params;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].table != table)
            continue;
        // IS also matches NULL against NULL, where = would not.
        conditions << QuotedName(columns_[i].originName) + QStringLiteral(" IS ?");
        params.push_back(GetValue(static_cast<int>(i)));
    }
    Statement find;
    QString error;
    const QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE %2 LIMIT 1").arg(quotedTable, conditions.join(QStringLiteral(" AND ")));
    if (!Prepare(h, sql, find, error) || !Bind(h, find.s, params, error)) {
        c_.Report(error);
        return false;
    }
    int rc = sqlite3_step(find.s);
    if (rc == SQLITE_DONE) {
        c_.Report(QStringLiteral("The row to change was not found: it was changed or deleted since it was read."));
        return false;
    }
    if (rc != SQLITE_ROW) {
        c_.Report(ErrorOf(h));
        return false;
    }
    rowid = sqlite3_column_int64(find.s, 0);
    QStringList sets;
    Params values;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!edits[i])
            continue;
        sets << QuotedName(columns_[i].originName) + QStringLiteral(" = ?");
        values.push_back(*edits[i]);
    }
    // The rowid goes last, to match the final '?' of the UPDATE.
    values.push_back(Value(rowid));
    if (!c_.ExecuteHeld(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quotedTable, sets.join(u',')), values,
                        nullptr))
        return false;
    std::vector<Value> rowValues;
    for (int i = 0; i < FieldCount(); ++i)
        rowValues.push_back(edits[static_cast<size_t>(i)] ? *edits[static_cast<size_t>(i)] : GetValue(i));
    StoreValues(row, rowValues);
    return true;
}

bool Recordset::Update()
{
    if (editMode_ == EditMode::None)
        return true;
    const EditMode mode = editMode_;
    std::vector<std::optional<Value>> edits;
    // The edits are moved out and the mode cleared first, so after any failure the edits are gone
    // and are not written again.
    edits.swap(edits_);
    editMode_ = EditMode::None;

    QString table;
    if (!TargetTable(edits, mode, table))
        return false;
    if (table.isEmpty())
        return true;  // a change that sets no field

    // Update's own hold and the Transaction's are both taken by this thread, which the re-entrant
    // hold allows.
    Hold hold(c_);
    if (!c_.open_.load() || !c_.db_) {
        SetLastError(QString::fromLatin1(CLOSED_TEXT));
        return false;
    }
    Transaction tx(c_);
    if (!tx.IsActive())
        return false;

    // What the recordset held before, to put back when the row is not stored.
    const size_t cellsBefore = cellCount_;
    const int rowsBefore = rowCount_;
    std::vector<Value> rowBefore;
    if (mode == EditMode::Changing)
        for (int i = 0; i < FieldCount(); ++i)
            rowBefore.push_back(GetValue(i));
    // Puts the recordset's memory back as it was. An added row's cells are cut off, though its
    // text bytes stay in their blocks, while a changed row gets its old values again.
    auto undo = [&](int row) {
        if (mode == EditMode::Adding) {
            cellCount_ = cellsBefore;
            rowCount_ = rowsBefore;
        } else {
            StoreValues(row, rowBefore);
        }
        return false;
    };

    long long rowid = 0;
    int row = current_;
    const bool written = mode == EditMode::Adding ? InsertEditedRow(table, edits, rowid, row)
                                                  : ChangeEditedRow(table, edits, rowid, row);
    // A failed write has changed no cells in memory, and the Transaction's destructor rolls back
    // the database.
    if (!written)
        return false;
    if (!ReadBack(rowid, table, row) || !tx.Commit())
        return undo(row);
    // After an add, the new row becomes the current one.
    current_ = row;
    return true;
}

} // namespace db
