#pragma once
// The project database layer: one encrypted database file, one shared connection.
//
//  - Connection: an encrypted database file opened with its password as key. It never
//    creates a file on open, and it reads the schema at once, so a wrong key, a missing
//    file or a file that is no database fails the open. One connection is shared by the
//    user-interface thread and worker threads; each call holds it for its thread while it
//    runs, and a Transaction holds it until the transaction ends (statements of other
//    threads wait meanwhile).
//  - Recordset: one query. It reads all its rows when it opens and keeps no statement
//    open; fields are read by column name without regard to case; a NULL field reads as
//    an empty text, or as NULL when the caller asks; rows are added or changed through it
//    (AddNew, SetField, Update).
//  - Every value is a bound parameter ('?' in the statement text). The Yes/No words TRUE
//    and FALSE of a statement are taken as 1 and 0.
//  - A provider error is shown in a message box with the provider's description, after the
//    statement (or the transaction around it) was rolled back and after the connection is
//    released by the thread; the call then reports failure. While the connection is closed
//    every call fails quietly. The same description again while its box is open, or
//    within 10 s after it was closed, shows no second box: it goes to the repeated-error
//    sink with the number of repeats instead.
#include "common/db/DbValue.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

enum class OpenStatus {
    Ok,
    Missing,       // no such file
    NotADatabase,  // a wrong key, or a file that is no database
    Failed,        // any other failure (no key, unreadable file, ...)
};

class Recordset;
class Transaction;

// A column name as the callers hold it (literal, std::string or QString).
class ColumnName {
public:
    ColumnName(const char* name) : view_(name ? name : "") {}
    ColumnName(std::string_view name) : view_(name) {}
    ColumnName(const std::string& name) : view_(name) {}
    ColumnName(const QString& name) : bytes_(name.toUtf8()), view_(bytes_.constData(), static_cast<size_t>(bytes_.size())) {}
    ColumnName(const QByteArray& name) : bytes_(name), view_(bytes_.constData(), static_cast<size_t>(bytes_.size())) {}
    ColumnName(const ColumnName&) = delete;
    ColumnName& operator=(const ColumnName&) = delete;
    std::string_view view() const { return view_; }

private:
    QByteArray bytes_;
    std::string_view view_;
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing database file with key. A connection already open is closed first.
    OpenStatus Open(const QString& path, const QByteArray& key, QString* error = nullptr);
    // Makes a new, empty database file keyed with key; an existing file is refused.
    OpenStatus Create(const QString& path, const QByteArray& key, QString* error = nullptr);
    // Waits until no other thread uses the connection, then closes it.
    void Close();
    bool IsOpen() const { return open_.load(); }
    // True when the open file can only be read (the file or its file system refuses
    // writes); false also while the connection is closed.
    bool IsReadOnly();
    QString Path() const;

    // Runs one statement that returns no rows (rows it does return are dropped).
    // changes receives the number of rows the statement changed.
    bool Execute(const QString& sql, const Params& params = {}, int* changes = nullptr);

    // On (the default): each provider error is shown in a message box. Off: errors are
    // only kept for LastError. captionOf the box: nullopt is the program title.
    void SetShowErrors(bool show) { showErrors_.store(show); }
    void SetErrorCaption(std::optional<QString> caption);

    // The description of the last failure of a call on the calling thread (empty after a
    // call that succeeded).
    static QString LastError();

    // True while the calling thread holds the connection (inside a call or a transaction).
    bool IsHeldByThisThread() const;
    bool InTransaction() const;  // a transaction of the calling thread is active

    // A failure found by a caller of the layer, reported like the provider's own: shown
    // in a box, or kept until the calling thread releases the connection.
    void ReportError(const QString& message) { Report(message); }

private:
    friend class Recordset;
    friend class Transaction;
    friend class Hold;

    OpenStatus OpenFile(const QString& path, const QByteArray& key, bool create, QString* error);
    void Acquire();
    void Release();
    // A failure while held: kept until the connection is released, then shown.
    void Report(const QString& message);
    bool ExecuteHeld(const QString& sql, const Params& params, int* changes);

    sqlite3* db_ = nullptr;
    std::atomic<bool> open_{false};
    std::atomic<bool> showErrors_{true};
    QString path_;
    std::optional<QString> caption_;

    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;
    int depth_ = 0;             // nesting of holds by the owner
    int transactionDepth_ = 0;  // nesting of transactions by the owner
    std::vector<QString> pending_;
};

// ---- Boxes of provider errors ----------------------------------------------------------
// A description (the same text) is quiet from the moment its box is shown until
// REPEAT_QUIET_SECONDS after the box was closed.
inline constexpr int REPEAT_QUIET_SECONDS = 10;
// Receives each quiet repeat: the description and how often it came again since its box
// was shown (1, 2, ...). Called on the thread of the failing call, holding no lock.
// Empty (the default): quiet repeats go nowhere.
void SetRepeatedErrorSink(std::function<void(const QString& message, int repeats)> sink);
// The clock of that rule (tests); an empty function restores the steady clock.
void SetErrorBoxClock(std::function<std::chrono::steady_clock::time_point()> clock);
// Shows a provider error's box under that rule (the layer's own boxes go through it).
void ShowProviderError(const QString& message, const std::optional<QString>& caption);

} // namespace db

// The one connection of the program (the project database "qrdb.mdb").
extern db::Connection g_connection;

namespace db {

// A transaction: holds the connection for the calling thread from its start to its end,
// so statements of other threads (the user-interface thread among them) wait meanwhile.
// Keep it short: never across a send, a wait, Invoke or a message box. Nested
// transactions of the same thread are savepoints of the outer one. Destroyed without
// Commit, it rolls back.
class Transaction {
public:
    explicit Transaction(Connection& connection = g_connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool IsActive() const { return active_; }
    bool Commit();
    void Rollback();

private:
    void End();
    Connection& c_;
    bool held_ = false;
    bool active_ = false;
    int level_ = 0;  // 1 for the outermost transaction
};

// One query, with all its rows. A recordset belongs to the thread that uses it.
class Recordset {
public:
    explicit Recordset(Connection& connection = g_connection);
    ~Recordset();

    // Runs the query and reads all its rows. False after a provider error (shown) or,
    // quietly, while the connection is closed; the recordset then has no rows.
    bool Open(const QString& sql, const Params& params = {});
    bool IsOpen() const { return opened_; }
    void Close();

    // Navigation.
    bool IsEOF() const { return current_ >= rowCount_; }
    bool IsBOF() const { return current_ < 0 || rowCount_ == 0; }
    void MoveFirst() { current_ = 0; }
    void MoveNext() { if (current_ < rowCount_) ++current_; }
    void MovePrevious() { if (current_ >= 0) --current_; }
    void MoveLast() { current_ = rowCount_ > 0 ? rowCount_ - 1 : 0; }
    int RecordCount() const { return rowCount_; }

    // Columns.
    int FieldCount() const { return static_cast<int>(columns_.size()); }
    QString FieldName(int index) const;
    // The column's index, without regard to case; -1 when there is none.
    int FieldIndex(const ColumnName& name) const;

    // Fields of the current row. A column that does not exist is a provider error (shown);
    // such a read, and a read at EOF, gives NULL.
    Value GetValue(const ColumnName& name) const;
    Value GetValue(int index) const;
    // NULL reads as an empty text.
    QString GetString(const ColumnName& name) const;
    QString GetString(int index) const;
    // NULL reads as nullopt.
    std::optional<QString> GetText(const ColumnName& name) const;
    bool IsNull(const ColumnName& name) const;
    // The decimal value of the field's text (NULL gives 0).
    long long GetInt(const ColumnName& name) const;
    long long GetInt(int index) const;
    double GetDouble(const ColumnName& name) const;

    // Adding and changing rows. AddNew starts a new row (all fields NULL until set);
    // SetField without AddNew changes the current row. Update writes the row into its
    // table (the one table the recordset's columns come from) and reads it back;
    // CancelUpdate drops the changes.
    bool AddNew();
    bool SetField(const ColumnName& name, const Value& value);
    bool Update();
    void CancelUpdate();
    bool IsEditing() const { return editMode_ != EditMode::None; }

private:
    struct Cell {
        Value::Type type;
        std::uint32_t length;  // text and blob bytes
        union {
            long long i;
            double d;
            const char* bytes;  // text and blob, in a block of text_
        };
    };
    struct Column {
        QString name;
        std::string lowerName;
        QString table;       // origin table, empty for an expression
        QString originName;  // origin column
    };
    enum class EditMode { None, Adding, Changing };

    static constexpr std::size_t CELLS_PER_BLOCK = 4096;
    static constexpr std::size_t TEXT_BLOCK_BYTES = 64 * 1024;
    Cell& CellRef(std::size_t index) const { return cells_[index / CELLS_PER_BLOCK][index % CELLS_PER_BLOCK]; }
    Cell& NewCell();
    const char* StoreBytes(const char* data, std::size_t size);
    const Cell* CellAt(int row, int column) const;
    Value CellValue(const Cell& cell) const;
    int RequireField(const ColumnName& name) const;
    void StoreRow(sqlite3_stmt* statement);
    void StoreValues(int row, const std::vector<Value>& values);
    bool ReadBack(long long rowid, const QString& table, int row);
    // The phases of Update: which table the edited fields go to (false after an error was
    // shown; an empty table when a change sets nothing), then the insert of a new row or
    // the change of the current one (the connection held, a transaction open).
    bool TargetTable(const std::vector<std::optional<Value>>& edits, EditMode mode, QString& table) const;
    bool InsertEditedRow(const QString& table, const std::vector<std::optional<Value>>& edits, long long& rowid,
                         int& row);
    bool ChangeEditedRow(const QString& table, const std::vector<std::optional<Value>>& edits, long long& rowid,
                         int row);
    void ReportError(const QString& message) const;

    Connection& c_;
    bool opened_ = false;
    std::vector<Column> columns_;
    mutable std::size_t nextField_ = 0;  // where FieldIndex looks first
    // Row after row, in blocks that never move, so that reading many rows copies nothing twice.
    std::vector<std::unique_ptr<Cell[]>> cells_;
    std::size_t cellCount_ = 0;
    std::vector<std::unique_ptr<char[]>> text_;  // bytes of text and blob cells, TEXT_BLOCK_BYTES a block
    std::vector<std::unique_ptr<char[]>> oversizedText_;  // a cell longer than a block, each on its own
    char* textNext_ = nullptr;
    std::size_t textLeft_ = 0;
    int rowCount_ = 0;
    int current_ = 0;
    EditMode editMode_ = EditMode::None;
    std::vector<std::optional<Value>> edits_;
};

// The statement as the engine takes it: the Yes/No words TRUE and FALSE outside texts,
// quoted names and comments become 1 and 0.
QString TranslateStatement(const QString& sql);

// The name in square brackets, for a table or column name from the program's fixed lists
// (brackets, unlike double quotes, never turn a name without a column into a text);
// nullopt for a name that is not made only of letters, digits and '_'.
std::optional<QString> QuoteName(const QString& name);

} // namespace db
