#pragma once
// The decisions of the controller scan and its dialogs that need no window: the scan table
// and its answers, the known controllers of the project, the choice of a number, the row
// texts, the registration in the database, the number lists of the address change and the
// number and bytes of the serial-number write.
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace mastscan {

inline constexpr int SCAN_ENTRY_COUNT = 32;
inline constexpr int SCAN_NUMBER_COUNT = 32;  // master numbers 0..31
inline constexpr int SCAN_ATTEMPTS = 4;       // address assignments per controller
inline constexpr int SCAN_READ_TRIES = 3;     // type and version reads

enum EntryState : int { ENTRY_FREE = 0, ENTRY_ANSWERED = 1, ENTRY_NEW = 2, ENTRY_EXISTS = 3, ENTRY_OVERFLOW = 4 };

struct MasterScanEntry {
    int state = ENTRY_FREE;
    std::array<std::uint8_t, 3> serial{};  // low byte first, as the scan answer carries it
    std::uint8_t masterNumber = 0;
    std::uint8_t busNumber = 0;
    std::uint8_t deviceType = 0xFF;
    std::uint8_t version = 0;
    int Address() const { return (busNumber << 8) | masterNumber; }
};

// The scan table shared by the reply handler and the scan worker: its lock is held only while
// fields are copied.
class MasterScanTable {
public:
    void Clear();
    // A scan answer: the first free entry takes it unless an entry before it holds the same
    // serial; dropped with all entries taken. True when it made a new entry.
    bool TakeAnswer(std::uint32_t source, const std::uint8_t serial[3]);
    MasterScanEntry Entry(int index) const;
    void SetEntry(int index, const MasterScanEntry& entry);
    void SetDeviceType(int index, std::uint8_t type);
    void SetVersion(int index, std::uint8_t version);

private:
    mutable std::mutex lock_;
    MasterScanEntry entries_[SCAN_ENTRY_COUNT];
};

// A controller of the project on the scanned bus, as the worker reads it from MachineTab.
struct KnownController {
    std::array<std::uint8_t, 3> serial{};
    std::uint8_t masterNumber = 0;
    std::uint8_t busNumber = 0;
    std::uint8_t deviceType = 0xFF;
    std::uint8_t version = 0;
    int Address() const { return (busNumber << 8) | masterNumber; }
};

// Six hex digits, high byte first, into the serial (low byte first). Missing digits give 0.
std::array<std::uint8_t, 3> SerialFromMac(const QString& mac);
// The serial as "%02X%02X%02X", byte 2 first.
QString MacText(const std::array<std::uint8_t, 3>& serial);
KnownController KnownFromRow(int masterId, const QString& model, const QString& version, const QString& mac, int bus);
// The known controllers of bus from MachineTab, in the order returned (at most 32).
std::vector<KnownController> LoadKnownControllers(int bus);

// What the worker does with an answered entry.
struct ScanDecision {
    enum Kind { Exists, MoveBack, Assign, Overflow } kind = Overflow;
    int known = -1;     // index of the matching known controller (Exists, MoveBack)
    int number = -1;    // the number to assign (MoveBack: the stored one; Assign: the lowest free)
};
ScanDecision Decide(const MasterScanEntry& entry, const std::vector<KnownController>& known,
                    const std::array<bool, SCAN_NUMBER_COUNT>& taken);

// ---- row texts
QString IdText(int bus, int number);  // "B%dM%d"
QString VersionText(std::uint8_t version);  // "%02d"
QString TypeText(std::uint8_t type);  // "%2X"
// "MODEL" of section "DEV-%02X" of the device-type catalogue, empty when it has none.
QString CatalogueModel(std::uint8_t type);
// Bus and number of an ID "B<bus>M<number>": atoi of the digits between B and M, and after M.
void ParseId(const QString& id, int& bus, int& number);
// atoi of what follows the first character ("B3" gives 3).
int BusOfComboText(const QString& text);

// ---- registration
struct ScannedRow {
    QString id, model, mac, version, status, typeText;
};
// MachineTab and the type table's row of the controller, in one transaction, values bound.
// False (nothing stored) after a provider error.
bool StoreController(const ScannedRow& row, const QString& name, const QString& location);
// Mode 2 of the add dialog: name and location of the row whose CtrId is id.
bool UpdateControllerName(const QString& id, const QString& name, const QString& location);
// Replace: the stored serial of id.
bool UpdateControllerMac(const QString& id, const QString& mac);

// ---- add dialog
enum class NameCheck { Ok, Empty, IllegalCharacter };
NameCheck CheckName(const QString& name);

// ---- address change
// The IDs the list offers: Replace (mode 1) the numbers present in the model, Change (mode 0)
// the numbers not present and held by no other scan row's column 0.
QStringList ChangeIdChoices(int bus, int mode, const std::function<bool(int number)>& present,
                            const QStringList& otherRowIds);
// The data of the assignment: serial bytes (from the MAC text), number, bus.
std::vector<std::uint8_t> AssignmentData(const std::array<std::uint8_t, 3>& serial, int number, int bus);

// ---- serial-number write
inline constexpr std::uint32_t SERIAL_MAX = 0xFFFFFF;
struct SerialCheck {
    std::uint32_t number = 0;
    bool notANumber = false;  // the prompt is shown, the number kept
    bool tooLarge = false;    // the box is shown, the number is 0
};
SerialCheck CheckSerialText(const QString& text, std::uint32_t current);
QString SerialHex(std::uint32_t number);  // "%02X%02X%02X", bits 16-23 first
std::vector<std::uint8_t> SerialBytes(std::uint32_t number);  // low byte first
std::uint32_t NextSerial(std::uint32_t number);

// ---- the clock set
std::vector<std::uint8_t> ClockData(int year, int month, int day, int hour, int minute, int second, int weekday);

} // namespace mastscan

// The scan state of the program (one scan at a time).
extern mastscan::MasterScanTable g_masterScanTable;
extern std::atomic<int> g_masterScanCount;
extern std::atomic<int> g_scanTickCount;
extern std::atomic<int> g_scanEntryIndex;
extern std::atomic<int> g_scanPendingAddress;
// The address whose clock set is in flight (-1: none); its acknowledgement alone counts.
extern std::atomic<int> g_clockPendingAddress;
