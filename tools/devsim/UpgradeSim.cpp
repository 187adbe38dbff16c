/*
 * Simulates the boot-loader side of a firmware upload for the controllers of a simulated
 * installation. Handle keeps only the four upload commands sent to a valid gateway and to a single
 * controller or the all-masters address. It takes the mutex and passes each addressed controller
 * to HandleOne, which answers only when the frame named that one controller. Progress is kept per
 * controller in uploads_, keyed by gateway index and the controller's own address, and lasts
 * across frames: a start recreates the entry, data frames fill its image block by block, a check
 * validates length, completeness and CRC, and a reboot installs a checked image once and queues a
 * delayed startup report. UploadOf, Clear and both setters lock the same mutex.
 */
#include "tools/devsim/UpgradeSim.h"

#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/core/Crc16.h"
#include "link/core/Records.h"

#include <algorithm>

namespace devsim {
namespace {

// The single byte answered for every refusal, whether a fault caused it or the frame failed a
// check.
constexpr std::uint8_t REFUSED_BYTE = 'N';
// Block size in bytes: announced lengths and data offsets must be multiples of it, and a data
// frame carries exactly 3 offset bytes plus one block.
constexpr std::uint32_t BLOCK = 32;
// Report kind after a reboot that did not start a newly checked image.
constexpr std::uint8_t KIND_RESET = 0x80;
// Report kind after the first reboot that follows a passed check.
constexpr std::uint8_t KIND_NEW_FIRMWARE = 0xC0;

// The boot code's three constants of the block key.
constexpr std::uint8_t BOOT_KEY_0 = 0x4E;
constexpr std::uint8_t BOOT_KEY_1 = 0x91;
constexpr std::uint8_t BOOT_KEY_2 = 0x3B;

// Complement narrowed back to one byte, because ~ on a uint8_t promotes it to int.
std::uint8_t Not(std::uint8_t v) { return static_cast<std::uint8_t>(~v); }

// The boot loader's de-scramble of one received block: a key chained from the device type
// and the three offset bytes, and each byte d of a group of four starting at g XORed with
// key[d] and the low byte of d * g.
void DescrambleBlock(std::uint8_t deviceType, std::uint32_t offset, const std::uint8_t* in, std::uint8_t* out)
{
    // Each key byte chains on the complement of the byte before, so the device type affects all
    // four bytes. The offset bytes enter from high to low, and key[3] folds in key[0] instead of a
    // fourth constant.
    std::uint8_t key[4];
    key[0] = static_cast<std::uint8_t>(Not(deviceType) ^ BOOT_KEY_0);
    key[1] = static_cast<std::uint8_t>(((offset >> 16) & 0xFF) ^ Not(key[0]) ^ BOOT_KEY_1);
    key[2] = static_cast<std::uint8_t>(((offset >> 8) & 0xFF) ^ Not(key[1]) ^ BOOT_KEY_2);
    key[3] = static_cast<std::uint8_t>((offset & 0xFF) ^ Not(key[2]) ^ key[0]);
    // g steps through the block in groups of four, so the d * g term is 0 in the first group; for
    // example, d = 3 and g = 28 give 84. Both buffers must hold BLOCK bytes. Because only XOR is
    // used, running it twice with the same type and offset gives back the input.
    for (std::uint32_t g = 0; g < BLOCK; g += 4)
        for (std::uint32_t d = 0; d < 4; ++d)
            out[g + d] = static_cast<std::uint8_t>(in[g + d] ^ key[d] ^ ((d * g) & 0xFF));
}

// Reads a big-endian 24-bit value from data[at] to data[at + 2] without bounds checks, so the
// caller must check the size first; for example, bytes 00 01 20 give 0x120 = 288.
std::uint32_t Get24(const std::vector<std::uint8_t>& data, std::size_t at)
{
    return (std::uint32_t(data[at]) << 16) | (std::uint32_t(data[at + 1]) << 8) | data[at + 2];
}

} // namespace

// Negative delays become 0. The value is copied into each reboot report queued after this call;
// reports already queued keep their delay.
void UpgradeSim::SetReportDelay(int ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    reportDelayMs_ = std::max(0, ms);
}

// Adding an address twice or removing an absent one changes nothing. Such a controller still
// answers the reboot and still installs its image; only the startup report is skipped.
void UpgradeSim::SetNeverReports(std::uint16_t address, bool never)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (never)
        neverReports_.insert(address);
    else
        neverReports_.erase(address);
}

// Returns a copy made under the lock. The key is the controller's own address as ControllerAddress
// gives it, not the destination of the frame.
std::optional<UpgradeSim::Upload> UpgradeSim::UploadOf(int gateway, std::uint16_t address) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = uploads_.find({gateway, address});
    if (it == uploads_.end())
        return std::nullopt;
    return it->second;
}

// Drops the uploads of every gateway; the report delay and the never-report addresses are kept.
void UpgradeSim::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    uploads_.clear();
}

bool UpgradeSim::Handle(Installation& installation, int gateway, const SimFrame& frame, std::vector<Answer>& out,
                        const FaultLookup& faults)
{
    // Any other command returns false so that the caller handles it elsewhere.
    if (frame.command != CMD_UPGRADE_START && frame.command != CMD_UPGRADE_DATA &&
        frame.command != CMD_UPGRADE_CHECK && frame.command != CMD_UPGRADE_REBOOT)
        return false;
    // An out-of-range gateway index is also declined rather than answered.
    if (gateway < 0 || gateway >= static_cast<int>(installation.Gateways().size()))
        return false;
    const std::uint8_t bus = AddressBus(frame.destination);
    const std::uint8_t device = AddressDevice(frame.destination);
    // Declined: the broadcast address, the bus controller, device numbers above the all-masters
    // value, and master numbers at or beyond MASTER_COUNT other than the all-masters value itself.
    if (frame.destination == ADDRESS_ALL || device == DEVICE_BUS_CONTROLLER || device > DEVICE_ALL_MASTERS ||
        (device >= MASTER_COUNT && device != DEVICE_ALL_MASTERS))
        return false;
    // The lock is taken after the cheap checks and held across all HandleOne calls, so a frame to
    // all masters updates every controller of the bus before UploadOf or a setter can run.
    std::lock_guard<std::mutex> lock(mutex_);
    GatewayState& gw = installation.Gateways()[static_cast<std::size_t>(gateway)];
    // A controller takes the frame when its own bus, or the gateway's bus when it has none, equals
    // the frame's bus; answers are suppressed, but a reboot report is still queued because it is
    // not a reply.
    if (device == DEVICE_ALL_MASTERS) {
        for (ControllerState& c : gw.controllers)
            if (c.spec.bus.value_or(gw.bus) == bus)
                HandleOne(installation, gateway, c, frame, false, faults, out);
    } else if (ControllerState* c = installation.FindController(gateway, bus, device)) {
        HandleOne(installation, gateway, *c, frame, true, faults, out);
    }
    return true;
}

void UpgradeSim::HandleOne(Installation& installation, int gateway, ControllerState& controller,
                           const SimFrame& frame, bool answer, const FaultLookup& faults, std::vector<Answer>& out)
{
    // The controller's own address keys the upload and is the source of its answers, so a frame to
    // all masters and a frame to the single address update the same entry.
    const std::uint16_t self = installation.ControllerAddress(gateway, controller);
    // Without a lookup, no fault applies.
    const std::optional<FaultMode> fault =
        faults ? faults(frame.command, self, frame.destination) : std::optional<FaultMode>();
    if (fault == FaultMode::Silent)
        return;  // the frame never reached the controller
    // Does nothing for all-masters frames. faultApplied is set whenever the lookup returned any
    // mode, including modes handled neither here nor below, so the network can shape those
    // answers.
    auto reply = [&](std::vector<std::uint8_t> data) {
        if (!answer)
            return;
        Answer a;
        a.gateway = gateway;
        a.source = self;
        a.command = frame.command;
        a.data = std::move(data);
        a.faultApplied = fault.has_value();
        out.push_back(std::move(a));
    };
    auto refuse = [&] { reply({REFUSED_BYTE}); };
    const auto& d = frame.data;
    DeviceCommon& device = controller.spec.device;
    // Looked up once before the switch: a start replaces the entry through operator[], while the
    // other commands need an existing entry.
    auto found = uploads_.find({gateway, self});
    Upload* upload = found == uploads_.end() ? nullptr : &found->second;

    // A refused frame still changes state as described below, and then always answers 'N'.
    if (fault == FaultMode::Refuse) {
        switch (frame.command) {
        case CMD_UPGRADE_START: {
            // As in a normal start, the entry is reset but keeps its detect count. This leaves
            // length 0 and no blocks, so later data frames are refused for their offset and checks
            // fail on the zero length.
            Upload& u = uploads_[{gateway, self}];
            const int detects = u.detects + 1;
            u = Upload{};
            u.detects = detects;
            u.refused = true;
            break;
        }
        // Only counted: the block is not written and its flag keeps its old value.
        case CMD_UPGRADE_DATA:
            if (upload)
                ++upload->dataFrames;
            break;
        case CMD_UPGRADE_CHECK:
            // Clears checked, so a later reboot installs nothing.
            if (upload) {
                ++upload->checks;
                upload->checked = false;
                upload->refused = true;
            }
            break;
        default:  // the reboot: the controller stays as it is
            break;
        }
        return refuse();
    }

    switch (frame.command) {
    case CMD_UPGRADE_START: {
        // A wrong size or a device type other than the controller's is refused before the entry is
        // touched, so an earlier upload survives it.
        if (d.size() != 4 || d[0] != device.deviceType)
            return refuse();
        const std::uint32_t length = Get24(d, 1);
        // From here on, the entry is reset even if the length proves invalid; only deviceType is
        // kept, so a bad length discards earlier progress.
        Upload& u = uploads_[{gateway, self}];
        const int detects = u.detects + 1;
        u = Upload{};
        u.detects = detects;
        u.deviceType = d[0];
        // For example, 4096 bytes give 128 block flags; a length of 4100 or 0 is refused and
        // leaves the length at 0.
        if (length == 0 || length % BLOCK != 0)
            return refuse();
        u.length = length;
        u.image.assign(length, 0);
        u.blocks.assign(length / BLOCK, false);
        return reply({REPLY_OK});
    }
    case CMD_UPGRADE_DATA: {
        // A data frame must be exactly 3 + 32 = 35 bytes. Without an earlier detect there is no
        // entry, and the frame is refused without being counted.
        if (!upload || d.size() != 3 + BLOCK)
            return refuse();
        ++upload->dataFrames;
        const std::uint32_t offset = Get24(d, 0);
        // The offset must be block-aligned and the block must fit: for a length of 4096, the last
        // accepted offset is 4064. A block sent again overwrites the same slot.
        if (offset % BLOCK != 0 || offset + BLOCK > upload->length)
            return refuse();
        // Written straight into the image, keyed by the device type taken at detect and by this
        // offset.
        DescrambleBlock(upload->deviceType, offset, d.data() + 3, upload->image.data() + offset);
        upload->blocks[offset / BLOCK] = true;
        // The answer echoes the three offset bytes after the OK byte.
        return reply({REPLY_OK, d[0], d[1], d[2]});
    }
    case CMD_UPGRADE_CHECK: {
        // A check frame is 5 bytes: a 24-bit length followed by a big-endian CRC.
        if (!upload || d.size() != 5)
            return refuse();
        ++upload->checks;
        const bool complete = std::all_of(upload->blocks.begin(), upload->blocks.end(), [](bool b) { return b; });
        // For example, d[3] = 0x12 and d[4] = 0x34 give 0x1234.
        const std::uint16_t crc = static_cast<std::uint16_t>((d[3] << 8) | d[4]);
        // Passes only when a length was accepted at detect, the named length equals it, every
        // block flag is set and the CRC over the whole image matches. After a check, refused is
        // always the opposite of checked.
        upload->checked = upload->length != 0 && Get24(d, 0) == upload->length && complete &&
                          Crc16(upload->image.data(), upload->image.size()) == crc;
        upload->refused = !upload->checked;
        return upload->checked ? reply({REPLY_OK}) : refuse();
    }
    case CMD_UPGRADE_REBOOT: {
        // The OK goes out first, even when the controller has no upload entry.
        reply({REPLY_OK});
        std::uint8_t kind = KIND_RESET;
        if (upload) {
            ++upload->reboots;
            // installed stays true until the next detect resets the entry, so further reboots of
            // the same upload report a plain reset and do not raise the version again.
            if (upload->checked && !upload->installed) {
                // The new firmware runs: once per checked upload.
                upload->installed = true;
                kind = KIND_NEW_FIRMWARE;
                // A nonzero upgradeVersion becomes the new version; otherwise the version goes up
                // by one and wraps from 255 to 0 in eight bits.
                device.version = device.upgradeVersion ? device.upgradeVersion
                                                       : static_cast<std::uint8_t>(device.version + 1);
            }
        }
        // Skipping the report does not undo the install above.
        if (neverReports_.count(self))
            return;
        Answer a;
        a.gateway = gateway;
        a.source = self;
        a.command = CMD_STARTUP_REPORT;
        // Sent unsolicited (reply false) as a startup report, delayed by the value set when it was
        // queued.
        a.data = Installation::StartupReportData(device.version, kind);
        a.delayMs = reportDelayMs_;
        a.reply = false;
        out.push_back(std::move(a));
        return;
    }
    default:
        return;
    }
}

} // namespace devsim
