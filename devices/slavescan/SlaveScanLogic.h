#pragma once
// The decisions of the gear scan, the gear add and the gear address change that need no
// window: the request data, how each reply is read (lengths checked first), the scan table,
// the texts of a list row, the test-install steps, the name rule and the registration of a
// scanned gear in the project.
#include <QString>

#include <cstdint>
#include <vector>

namespace slavescan {

inline constexpr int SCAN_TABLE_SIZE = 64;
inline constexpr std::uint8_t EMPTY_ENTRY = 0xFF;
inline constexpr int GEAR_INFO_SIZE = 7;

// Scan modes.
inline constexpr int MODE_EXPAND = 0;
inline constexpr int MODE_ANEW = 1;
inline constexpr int MODE_LOCATION = 2;

// Columns of the gear list.
enum Column {
    COL_ID = 0,
    COL_MODEL = 1,
    COL_MAC = 2,
    COL_VERSION = 3,
    COL_STATUS = 4,
    COL_TD = 5,
    COL_GROUP = 6,
    COL_ADDRESS = 7,
    COLUMN_COUNT = 8
};

struct SlaveScanEntry {
    std::uint8_t shortAddress = EMPTY_ENTRY;
    std::uint8_t deviceType = 0;
    std::uint8_t version = 0;
    std::uint8_t spare = 0;
    std::uint8_t groupsLow = 0;
    std::uint8_t groupsHigh = 0;
    std::uint8_t randomL = 0;
    std::uint8_t randomM = 0;
    std::uint8_t randomH = 0;
};

// The controller's result list as the block reads fill it.
struct SlaveScanTable {
    SlaveScanEntry entries[SCAN_TABLE_SIZE];
    std::uint8_t recordCount = 0;
    std::uint8_t blockStart = 0;
    // Every entry cleared and empty; the counters are left as they are.
    void Clear();
};

// ---- request data
std::vector<std::uint8_t> ScanStartData(int mode, int locationAddress);
std::vector<std::uint8_t> ScanStopData();
std::vector<std::uint8_t> BlockReadData(std::uint8_t blockStart);
std::vector<std::uint8_t> GearQueryData(std::uint8_t shortAddress);
std::vector<std::uint8_t> GearInfoData(std::uint8_t shortAddress);
// c: 0 OFF, 5 RECALL MAX LEVEL, 6 RECALL MIN LEVEL.
std::vector<std::uint8_t> DaliCommandData(std::uint8_t target, std::uint8_t command);
std::vector<std::uint8_t> ChangeAddressData(std::uint8_t oldAddress, std::uint8_t randomH, std::uint8_t randomM,
                                            std::uint8_t randomL, std::uint8_t newAddress);

// ---- replies (data and length as received)
// The controller's answer to a scan start: 5 bytes, 'Y', data[2] 0x5C, data[4] not 0xFF.
bool IsScanStartAnswer(const std::uint8_t* data, int length);
// A status reply that says the search has ended ('Y', bits 0 and 2 clear). A reply shorter
// than 2 bytes says nothing: the polling goes on.
bool SearchEnded(const std::uint8_t* data, int length);

enum class BlockOutcome {
    Ignored,    // not an accepted block reply
    NextBlock,  // stored; the next block is read
    AllRead,    // stored; all four blocks are read
    DataError,  // more than 64 records
};
// A 0x40 reply: blockStart grows by 16, then the records the reply really carries (at most
// its count byte) are stored from recordCount on.
BlockOutcome StoreBlock(SlaveScanTable& table, const std::uint8_t* data, int length);

// A gear query reply (0x03) of at least 10 bytes with 'Y': groups and random address into
// entry. False (entry untouched) otherwise.
bool ReadGearQuery(const std::uint8_t* data, int length, SlaveScanEntry& entry);
// A 0x2A reply of at least 8 bytes with 'Y': its seven information bytes into info.
bool ReadGearInfo(const std::uint8_t* data, int length, std::uint8_t info[GEAR_INFO_SIZE]);

// ---- texts
struct RowTexts {
    QString texts[COLUMN_COUNT];
};
// modelName: the catalogue's MODEL of the device type (empty: "Unknown").
RowTexts MakeRowTexts(const QString& controllerText, const SlaveScanEntry& entry, const QString& modelName,
                      bool exists);
// The catalogue's MODEL for a device-type text ("DEV-" + text); empty when it has none.
QString CatalogueModel(const QString& deviceTypeText);

// "B%dM%d" of a controller box text.
bool ParseControllerText(const QString& text, int* bus, int* master);
// "B%dM%dA%d" of a gear ID.
bool ParseGearId(const QString& id, int* bus, int* master, int* address);
// Three bytes from six hex digits (high, middle, low); false when the text has fewer.
bool ParseRandomText(const QString& text, std::uint8_t* high, std::uint8_t* middle, std::uint8_t* low);

// The name check of the add dialog: empty when the name is taken, else the message.
QString NameProblem(const QString& name);

// ---- test install
struct TestStep {
    bool send = false;
    std::uint8_t target = 0;
    std::uint8_t command = 0;
    bool stop = false;  // the step ends the test (the interval box enabled, the timer stopped)
};
// One step of the test-install timer. toggle is the half of the cycle that comes next.
TestStep NextTestStep(std::uint8_t& toggle, bool offMaxChecked, bool minMaxChecked, bool rowSelected,
                      std::uint8_t selectedAddress);

// ---- registration
struct GearRegistration {
    QString ctrId;
    int bus = 0;
    int master = 0;
    int address = 0;
    QString name;
    QString location;
    QString randomText;
    QString versionText;
    QString deviceTypeText;
    QString groupText;
    std::uint8_t gearInfo[GEAR_INFO_SIZE] = {};
};
// The database part (MachineTab row, type table row and group flags) in one transaction,
// values bound. False after a provider error (rolled back, the box shown): nothing stored.
bool StoreScannedGear(const GearRegistration& gear);
// RegisterScannedGear: the database part on the calling thread; when it is stored, the
// gear's device model entry and tree item are made on the user-interface thread (queued,
// so a registration once stored completes even when its window has gone). False when the
// database part failed.
bool RegisterScannedGear(const GearRegistration& gear);
// The model and tree part (user-interface thread).
void EnterScannedGear(int bus, int master, int address, const QString& name, const QString& deviceTypeText);

} // namespace slavescan
