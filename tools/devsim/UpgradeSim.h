#pragma once
// The boot loader of the simulated controllers: a firmware upload over the link. Detect
// (0x30) announces the device type and the image length; each data frame (0x31) carries a
// 24-bit offset and one scrambled 32-byte block, which the controller de-scrambles into its
// copy of the image; the check (0x32) compares the announced length and the CRC-16/MODBUS of
// the rebuilt image with what the frame names and refuses a mismatch; the reboot (0x33)
// starts the new firmware, which reports itself (0x34, kind 0xC0, the new version) after a
// while. A controller without a checked image comes back with its old firmware and reports
// a plain reset (kind 0x80).
//
// Frames to one controller are answered; frames to all controllers of a bus ((bus << 8) |
// 0x7F) are taken by every controller of the line without an answer. The bus controller's
// own upload is not handled here.
//
// A fault of the scenario for an upload command and a controller (its own address, the
// address the frame went to, or any) acts in the controller itself, for frames to the whole
// bus too: "silent", it does not take the frame (no answer, nothing changes, no report after
// a reboot it missed); "refuse", it takes the frame and refuses it ('N' when it answers): a
// refused detection drops the upload, a refused data frame keeps its block out, a refused
// check leaves the image unchecked, a refused reboot does not happen. Other modes are left to
// the network (they shape the answer).
#include "tools/devsim/Installation.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace devsim {

class UpgradeSim {
public:
    // What one controller took of an upload.
    struct Upload {
        std::uint8_t deviceType = 0;
        std::uint32_t length = 0;          // announced at detect
        std::vector<std::uint8_t> image;   // de-scrambled
        std::vector<bool> blocks;          // which 32-byte blocks arrived
        int detects = 0, dataFrames = 0, checks = 0, reboots = 0;
        bool checked = false;   // the last check passed
        bool refused = false;   // the last check failed
        bool installed = false; // a reboot started the checked image
    };

    // Time from a reboot to the report (default 800 ms).
    void SetReportDelay(int ms);
    // A controller (address (bus << 8) | device) that takes the upload but never reports.
    void SetNeverReports(std::uint16_t address, bool never = true);

    // The fault acting on one controller's taking of a frame: the newest matching fault of
    // the command for the controller or the frame's destination, counted as used when it is
    // "silent" or "refuse"; nullopt when none of these acts.
    using FaultLookup = std::function<std::optional<FaultMode>(std::uint8_t command, std::uint16_t controller,
                                                               std::uint16_t destination)>;

    // Handles an upload frame that gateway `gateway` received for its controllers, adding the
    // answers and reports. False when the frame is not one (another command, or the bus
    // controller's): the installation handles it.
    bool Handle(Installation& installation, int gateway, const SimFrame& frame, std::vector<Answer>& out,
                const FaultLookup& faults = {});

    // The upload of a controller on a gateway's line, when it was detected.
    std::optional<Upload> UploadOf(int gateway, std::uint16_t address) const;
    void Clear();

private:
    void HandleOne(Installation& installation, int gateway, ControllerState& controller, const SimFrame& frame,
                   bool answer, const FaultLookup& faults, std::vector<Answer>& out);

    mutable std::mutex mutex_;
    int reportDelayMs_ = 800;
    std::set<std::uint16_t> neverReports_;
    std::map<std::pair<int, std::uint16_t>, Upload> uploads_;
};

} // namespace devsim
