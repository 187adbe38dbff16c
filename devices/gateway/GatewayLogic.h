#pragma once
// The decisions of the gateway dialogs, free of widgets: the input checks, the bus numbers
// offered, the stored rows of a bus controller, the command data and the companion start.
#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class GatewayTexts {
    Q_DECLARE_TR_FUNCTIONS(CGatewaySetting)
public:
    static QString SelectOne() { return tr("Please select one!"); }
    static QString InputName() { return tr("Please input the name."); }
    static QString IllegalName() { return tr("Name contains illegal characters."); }
    static QString BusExists() { return tr("The BusNumber is already exist."); }
    static QString IpError() { return tr("IP error."); }
    static QString IpExists() { return tr("This IP already exists, adding failure!"); }
    static QString NotResponding() { return tr("Device is not responding,Failure"); }
    static QString AllBusesTaken() { return tr("All 32 bus numbers are in use, adding failure!"); }
    static QString ConfirmDelete() { return tr("Are you sure to delete?"); }
    static QString AddLog() { return tr(">Add Manager..."); }
};

// A check's refusal: the text and the icon of its box.
struct GatewayRefusal {
    QString text;
    platform::MbIcon icon = platform::MbIcon::None;
};

// The numbers 0..31 not in used, ascending.
std::vector<int> UnusedBusNumbers(const std::vector<int>& used);

// The edit checks: empty name, then '#'.
std::optional<GatewayRefusal> CheckGatewayName(const QString& name);

struct GatewayAddInput {
    QString busText;               // the combo's text (empty when the combo is empty)
    std::vector<QString> listBuses;  // column 0 of every row of the gateway list
    QString name;
    std::uint32_t ip = 0;          // first octet in the high byte
};
// The add checks in their order; ipHeld asks the database whether a row holds the dotted
// IP (called only when every earlier check passed).
std::optional<GatewayRefusal> CheckGatewayAdd(const GatewayAddInput& input,
                                              const std::function<bool(const QString&)>& ipHeld);

// "%d.%d.%d.%d", first octet first.
QString DottedIp(std::uint32_t ip);
// Four dot-separated numbers (missing or non-numeric parts 0, each cut to 8 bits).
std::uint32_t ParseDottedIp(const QString& text);

// ---- stored rows (the program's connection)
// True when any MachineTab row holds the IP in CtrlMAC.
bool GatewayIpHeld(const QString& dottedIp);
// Replaces the MachineTab row "B<bus>" and its type-table row (in the table GetTypeTableName
// gives for deviceType). False after a provider error.
bool StoreBusController(int bus, std::uint8_t deviceType, std::uint8_t version, const QString& name,
                        const QString& ip, const QString& location);
// Updates CtrlName and CtrlLocation of "B<bus>".
bool UpdateBusController(int bus, const QString& name, const QString& location);
// Removes the MachineTab row "B<bus>" and only its own type-table row (CtrId "B<bus>" in the
// table of the stored CtrlModel, or of fallbackType when no row is stored).
bool DeleteBusController(int bus, std::uint8_t fallbackType);

// ---- command data
std::array<std::uint8_t, 7> GatewaySetupData(int bus, const std::uint8_t mac[6]);
// year % 100, month, day, hour, minute, second, weekday (Sunday 0, Monday..Saturday 1..6).
std::array<std::uint8_t, 7> ClockData(const QDateTime& local);

// Sends command with data from the PC to destination on bus, routed to purposeId and awaiting
// its reply within the link time-out; the command code is the request kind.
int SendGatewayCommand(int bus, std::uint32_t destination, std::uint8_t command,
                       std::span<const std::uint8_t> data, int purposeId, std::string logText);
// The set-up command of bus, with the PC's MAC, to the gateway set-up address.
int SendGatewaySetup(int bus, int purposeId, std::string logText);

// ---- the companion program
inline constexpr const char* BRIVANE_CAPTION = "Brivane";
inline constexpr const char* BRIVANE_PROGRAM = "Brivane";
// Restores and brings Brivane to the front when its window answers (true); otherwise starts
// programFolder + "Brivane" detached, without arguments, in programFolder (false).
bool ScanCompanion(const QString& programFolder);
