/*
 * Simulates an installation of gateways, controllers and gear that answers command frames. The
 * constructor builds GatewayState and ControllerState from a Scenario. For each frame, Handle
 * works out its reach from the destination address, finds the catalogue row whose request layout
 * the data match, and runs that command's handler once per addressed device through a Context.
 * Handlers change the simulated state and push Answers, which are replies or delayed unsolicited
 * reports, into one shared list, composing the bytes with LayoutWriter. NoteReport applies reports
 * coming the other way, and every level change goes through ChangeGearLevel so it reaches the
 * level log.
 */
#include "tools/devsim/Installation.h"

#include "link/core/Address.h"
#include "link/core/Records.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
#include <string_view>

namespace devsim {

// ---- layouts ---------------------------------------------------------------------------------

LayoutWriter::LayoutWriter(const ::DataLayout& layout) : layout_(layout) {}

// Only head fields whose layout value is ANY_VALUE take these values when Bytes runs. If a name is
// Set twice, the later value wins, because the lookup loop keeps overwriting.
LayoutWriter& LayoutWriter::Set(const char* field, std::uint32_t value)
{
    values_.emplace_back(field, value);
    return *this;
}

// Used for Bytes or Text head fields: longer data are cut to the field size, and shorter data
// leave the rest of the field as zeros.
LayoutWriter& LayoutWriter::SetBytes(const char* field, const std::vector<std::uint8_t>& bytes)
{
    raw_.emplace_back(field, bytes);
    return *this;
}

// Adds one repeated group: the values go to the layout's group fields in order, missing values are
// written as 0, and extra values are ignored.
LayoutWriter& LayoutWriter::AddGroup(const std::vector<std::uint32_t>& values)
{
    groups_.push_back(values);
    return *this;
}

// Raw bytes written after the head and all groups, whatever the layout says.
LayoutWriter& LayoutWriter::Append(const std::vector<std::uint8_t>& bytes)
{
    tail_.insert(tail_.end(), bytes.begin(), bytes.end());
    return *this;
}

// Writes every head field in layout order into a zero-filled space of the field's size, then the
// groups, then the tail. A field with a fixed layout value keeps it. Otherwise it takes its Set
// value, or 0 if none was set. The count field is worked out from the groups.
std::vector<std::uint8_t> LayoutWriter::Bytes() const
{
    std::vector<std::uint8_t> out;
    const std::size_t groupLength = GroupLength(layout_);
    for (std::size_t i = 0; i < layout_.head.size(); ++i) {
        const FieldSpec& f = layout_.head[i];
        const std::size_t at = out.size();
        out.resize(at + f.size, 0);
        // A field with a fixed layout value starts with that value, and a field with ANY_VALUE
        // starts at 0 until a Set value replaces it.
        std::uint32_t value = f.value == ANY_VALUE ? 0 : static_cast<std::uint32_t>(f.value);
        if (f.value == ANY_VALUE)  // a fixed value (the 'Y' of a reply) stays
            for (const auto& [name, v] : values_)
                if (name == f.name)
                    value = v;
        // A count field is always overwritten with the number of AddGroup calls, whatever was Set
        // for it.
        if (layout_.repeat == RepeatRule::CountField && i == layout_.countField)
            value = static_cast<std::uint32_t>(groups_.size());
        // A byte-count field holds groups times the group length: 3 groups of a 4-byte group give
        // 12.
        if (layout_.repeat == RepeatRule::ByteCountField && i == layout_.countField)
            value = static_cast<std::uint32_t>(groups_.size() * groupLength);
        // Byte and text fields never go through WriteField; if SetBytes was called twice for one
        // name, the later bytes are copied over the earlier ones.
        if (f.type == FieldType::Bytes || f.type == FieldType::Text) {
            for (const auto& [name, bytes] : raw_)
                if (name == f.name)
                    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), f.size), out.begin() + static_cast<long>(at));
        } else {
            WriteField(f, value, out.data() + at);
        }
    }
    for (const auto& g : groups_) {
        for (std::size_t i = 0; i < layout_.group.size(); ++i) {
            const FieldSpec& f = layout_.group[i];
            const std::size_t at = out.size();
            out.resize(at + f.size, 0);
            WriteField(f, i < g.size() ? g[i] : 0, out.data() + at);
        }
    }
    out.insert(out.end(), tail_.begin(), tail_.end());
    return out;
}

// Reads a named head field of the request layout from the frame data at its offset. It returns 0
// when the layout has no such field or the data end before the field does: a 2-byte field at
// offset 3 needs at least 5 bytes.
std::uint32_t RequestField(const CommandInfo& info, const SimFrame& frame, const char* field)
{
    auto offset = FieldOffset(info.request, field);
    if (!offset)
        return 0;
    for (const FieldSpec& f : info.request.head)
        if (std::string_view(f.name) == field) {
            if (*offset + f.size > frame.data.size())
                return 0;
            return ReadField(f, frame.data.data() + *offset);
        }
    return 0;
}

// ---- gear registers --------------------------------------------------------------------------

namespace {

// Has no stored value by default: Register answers it with 1 unless a value was written to
// registers.
constexpr std::uint8_t REG_VERSION = 68;
constexpr std::uint8_t REG_GROUPS = 72;
constexpr std::uint8_t REG_STATUS = 74;
constexpr std::uint8_t REG_RANDOM_LOW = 76;   // high byte: random low, low byte: random middle
constexpr std::uint8_t REG_RANDOM_HIGH = 78;  // low byte: random high
constexpr std::uint8_t REG_SEARCH = 0x5C;
// The refusal byte sent as the first byte of a reply in place of the OK reply.
constexpr std::uint8_t REFUSED = 'N';
// The DALI registers the gear keep as their own state.
constexpr std::uint8_t REG_STORE_SCENE = 4;
constexpr std::uint8_t REG_SCENE_FIRST = 12;  // 12 + 2n: level of scene n
constexpr std::uint8_t REG_SCENE_LAST = 42;
constexpr std::uint8_t REG_MAX_LEVEL = 46;
constexpr std::uint8_t REG_MIN_LEVEL = 48;
constexpr std::uint8_t REG_COLOUR_FIRST = 112;  // RGBWAF control .. the last colour value (126)
constexpr std::uint8_t REG_COLOUR_LAST = 126;
constexpr std::uint8_t REG_DT8_COMMAND = 128;
constexpr std::uint16_t DT8_ACTIVATE = 0xE2;
constexpr std::uint8_t REG_DT8_SELECT = 0x84;  // selector of the DT8 variable in 0x86
constexpr std::uint8_t REG_DT8_VALUE = 0x86;

} // namespace

// Answers a register read. Registers worked out from fields (groups, status, random address,
// levels) come first, then the even scene registers, then the DT8 value through its selector, then
// whatever was written to registers. Anything else is 0, except REG_VERSION, which is 1.
std::uint16_t GearState::Register(std::uint8_t number) const
{
    switch (number) {
    case REG_GROUPS:
        return groups;
    case REG_STATUS:
        // A status set in the scenario takes precedence over the failure value.
        return status ? *status : failure;
    case REG_RANDOM_LOW:
        // With randomAddress 0x123456, register 76 answers 0x5634 and register 78 answers 0x12.
        return static_cast<std::uint16_t>(((randomAddress & 0xFF) << 8) | ((randomAddress >> 8) & 0xFF));
    case REG_RANDOM_HIGH:
        return static_cast<std::uint16_t>((randomAddress >> 16) & 0xFF);
    case REG_MAX_LEVEL:
        return maxLevel;
    case REG_MIN_LEVEL:
        return minLevel;
    default:
        break;
    }
    // Only even numbers from 12 to 42 are scene registers: 20 gives scene 4. scenes always has 16
    // entries because the constructor sizes it.
    if (number >= REG_SCENE_FIRST && number <= REG_SCENE_LAST && (number - REG_SCENE_FIRST) % 2 == 0) {
        const std::size_t n = (number - REG_SCENE_FIRST) / 2;
        return scenes[n];
    }
    if (number == REG_DT8_VALUE) {
        // The DT8 value answered is the variable chosen by the selector register; with no selector
        // written, or an unknown variable, the answer is 0.
        const auto selected = registers.find(REG_DT8_SELECT);
        const auto v = selected == registers.end() ? dt8Variables.end() : dt8Variables.find(selected->second);
        return v == dt8Variables.end() ? 0 : v->second;
    }
    auto it = registers.find(number);
    if (it != registers.end())
        return it->second;
    return number == REG_VERSION ? 1 : 0;
}

// ---- the installation ------------------------------------------------------------------------

Installation::Installation(const Scenario& scenario)
{
    // Copies each gateway's spec and keeps its bus separately, because GatewaySetup can move the
    // gateway to another bus later.
    for (const GatewaySpec& g : scenario.gateways) {
        GatewayState gs;
        gs.spec = g;
        gs.bus = g.bus;
        for (const ControllerSpec& c : g.controllers) {
            ControllerState cs;
            cs.spec = c;
            for (const GearSpec& gear : c.gear) {
                cs.gear.push_back(GearState{gear});
                // 255 marks a scene the gear is not in: OutputControl leaves such gear at their
                // level on a recall.
                cs.gear.back().scenes.resize(16, 255);  // every gear keeps all 16 scene levels
            }
            // A search for control gear does not find the input devices on the line.
            for (const GearState& gear : cs.gear)
                if (gear.present && gear.shortAddress < SLAVE_COUNT && !gear.input)
                    cs.scanResults.push_back(gear.shortAddress);
            // Kept sorted, because ReadGearScanResults pages through this list by index.
            std::sort(cs.scanResults.begin(), cs.scanResults.end());
            gs.controllers.push_back(std::move(cs));
        }
        gateways_.push_back(std::move(gs));
    }
}

namespace {

// Updates the device's value for a resource, or adds the resource with event -1 if it is new.
// InputParameters sends no event report for a resource with event -1.
void SetResourceValue(DeviceCommon& d, std::uint8_t number, std::uint16_t value)
{
    for (ResourceValue& r : d.resources)
        if (r.number == number) {
            r.value = value;
            return;
        }
    d.resources.push_back({number, value, -1});
}

} // namespace

// Applies a resource report to the state of the device it names. Reports other than the two
// resource reports, and unknown gateways, are ignored. The source's high byte (bus) and low byte
// (device) pick the controller; if none matches, the report only counts when the device is the bus
// controller.
void Installation::NoteReport(int gateway, std::uint16_t source, std::uint8_t command,
                              const std::vector<std::uint8_t>& data)
{
    if ((command != CMD_RESOURCE_EVENT_REPORT && command != CMD_RESOURCE_VALUES_REPORT) || gateway < 0 ||
        gateway >= static_cast<int>(gateways_.size()))
        return;
    GatewayState& gw = gateways_[static_cast<std::size_t>(gateway)];
    const auto device = static_cast<std::uint8_t>(source & 0xFF);
    ControllerState* controller = FindController(gateway, static_cast<std::uint8_t>(source >> 8), device);
    // The reference is bound before the check below, but it is only used when a controller was
    // found or the source is the bus controller.
    DeviceCommon& d = controller ? controller->spec.device : gw.spec.device;
    if (!controller && device != DEVICE_BUS_CONTROLLER)
        return;
    constexpr std::size_t kGroup = 5;  // target, resource, event or unused, value high, low
    if (command == CMD_RESOURCE_EVENT_REPORT) {
        // For an event report, only the first group is used, and only when it targets a device
        // resource (target SLAVE_COUNT or above).
        if (data.size() >= kGroup && data[0] >= SLAVE_COUNT)
            SetResourceValue(d, data[1], static_cast<std::uint16_t>((data[3] << 8) | data[4]));
        return;
    }
    // 0x37: each group a device resource (target 64 and up) or a gear's level (its short
    // address, resource 0).
    for (std::size_t at = 0; at + kGroup <= data.size(); at += kGroup) {
        const std::uint8_t target = data[at];
        const auto value = static_cast<std::uint16_t>((data[at + 3] << 8) | data[at + 4]);
        if (target >= SLAVE_COUNT) {
            SetResourceValue(d, data[at + 1], value);
            continue;
        }
        // A gear group changes a level only on a controller, for resource 0, and for values
        // 0..254; input devices and absent gear are skipped.
        if (!controller || data[at + 1] != 0 || value > 254)
            continue;
        for (GearState& g : controller->gear)
            if (g.present && g.shortAddress == target && !g.input)
                ChangeGearLevel(*this, gateway, *controller, g, static_cast<std::uint8_t>(value));
    }
}

std::uint16_t Installation::BusControllerAddress(int gateway) const
{
    // The caller must pass a valid gateway index; there is no range check here.
    return MakeDeviceAddress(gateways_[gateway].bus, DEVICE_BUS_CONTROLLER);
}

std::uint16_t Installation::ControllerAddress(int gateway, const ControllerState& c) const
{
    // A controller's own bus from its spec takes precedence over the gateway's current bus.
    return MakeDeviceAddress(c.spec.bus.value_or(gateways_[gateway].bus), c.spec.address);
}

// Returns the first controller of that gateway whose bus and address match, or null. The bus is
// resolved the same way as in ControllerAddress, so moving a gateway with GatewaySetup also moves
// controllers that have no bus of their own.
ControllerState* Installation::FindController(int gateway, std::uint8_t bus, std::uint8_t address)
{
    for (ControllerState& c : gateways_[gateway].controllers)
        if (c.spec.bus.value_or(gateways_[gateway].bus) == bus && c.spec.address == address)
            return &c;
    return nullptr;
}

std::vector<std::uint8_t> Installation::StartupReportData(std::uint8_t version, std::uint8_t kind)
{
    // The data are built from the startup report's request layout in the catalogue; that command
    // is expected to be listed there, because the lookup's result is used without a check.
    return LayoutWriter(FindCommand(CMD_STARTUP_REPORT)->request)
        .Set("version", version)
        .Set("kind", kind)
        .Bytes();
}

// Every change of a gear's level goes through here, so that the level log tells it.
void ChangeGearLevel(Installation& installation, int gateway, const ControllerState& controller, GearState& g,
                     std::uint8_t level)
{
    // Leaving early when the level is unchanged keeps the log to real changes only.
    if (g.level == level)
        return;
    g.level = level;
    // A log line looks like "B0M3A12 level 200": the bus comes from the controller's address, then
    // the controller address and the short address.
    if (installation.levelLog)
        installation.levelLog("B" + std::to_string(AddressBus(installation.ControllerAddress(gateway, controller))) +
                              "M" + std::to_string(controller.spec.address) + "A" +
                              std::to_string(g.shortAddress) + " level " + std::to_string(level));
}

namespace {

enum class Reach {
    One,         // addressed to this device
    AllMasters,  // (bus << 8) | 0x7F
    AllBuses,    // ADDRESS_ALL
    Setup,       // ADDRESS_GATEWAY_SETUP
};

// Everything one handler call needs for one addressed device. out is shared by every call in one
// Handle, so answers collect in call order.
struct Context {
    Installation& installation;
    int gatewayIndex;
    GatewayState& gateway;
    // Null means the bus controller.
    ControllerState* controller;  // null: the bus controller
    DeviceCommon& device;
    const SimFrame& frame;
    // Handle only calls a handler when a row was found, so inside handlers info is never null.
    const CommandInfo* info;      // the catalogue row whose request layout the data match
    Reach reach;
    std::vector<Answer>& out;

    std::uint16_t Self() const
    {
        return controller ? installation.ControllerAddress(gatewayIndex, *controller)
                          : installation.BusControllerAddress(gatewayIndex);
    }
    std::uint32_t Field(const char* name) const { return info ? RequestField(*info, frame, name) : 0; }
    // Past the end of the data the answer is 0, so short frames are read as if padded with zeros.
    std::uint8_t Byte(std::size_t i) const { return i < frame.data.size() ? frame.data[i] : 0; }

    // Answers to requests for many devices: all controllers of a bus stay silent unless the
    // command says otherwise; of all buses only the bus controller answers.
    bool MayAnswer() const
    {
        // For a frame to ADDRESS_ALL, only the bus controller answers, not each controller.
        return reach == Reach::One || reach == Reach::Setup || (reach == Reach::AllBuses && !controller);
    }
    // Sends without checking MayAnswer. Handlers that must answer a broadcast use it directly. A
    // non-reply carries command 0.
    void Send(std::vector<std::uint8_t> data, std::uint16_t from, int delayMs = 0, bool reply = true)
    {
        Answer a;
        a.gateway = gatewayIndex;
        a.source = from;
        a.command = reply ? frame.command : 0;
        a.data = std::move(data);
        a.delayMs = delayMs;
        a.reply = reply;
        out.push_back(std::move(a));
    }
    void Reply(std::vector<std::uint8_t> data)
    {
        if (MayAnswer())
            Send(std::move(data), Self());
    }
    // An unsolicited frame with its own command, always from this device and never filtered by
    // reach; delayMs holds it back.
    void Report(std::uint8_t command, std::vector<std::uint8_t> data, int delayMs)
    {
        Answer a;
        a.gateway = gatewayIndex;
        a.source = Self();
        a.command = command;
        a.data = std::move(data);
        a.delayMs = delayMs;
        a.reply = false;
        out.push_back(std::move(a));
    }
    // 'Y' laid out by the reply layout (further fields 0).
    void Ok()
    {
        if (info)
            Reply(LayoutWriter(info->reply).Bytes());
        else
            Reply({REPLY_OK});
    }
    // A refusal is just the refusal byte, whatever the reply layout is, and it is subject to
    // MayAnswer like any reply.
    void Refuse() { Reply({REFUSED}); }
};

// Gear addressed by a DaliTarget: a short address, a group or all gear (present gear only).
std::vector<GearState*> TargetGear(ControllerState& c, std::uint8_t target)
{
    std::vector<GearState*> out;
    for (GearState& g : c.gear) {
        if (!g.present || g.shortAddress >= SLAVE_COUNT)
            continue;
        if (target == DALI_BROADCAST || (target < SLAVE_COUNT && g.shortAddress == target) ||
            (target >= DALI_GROUP_BASE && target < DALI_GROUP_BASE + 16 &&
             (g.groups & (1u << (target - DALI_GROUP_BASE)))))
            out.push_back(&g);
    }
    return out;
}

// Gear levels on a controller go through ChangeGearLevel so they are logged; without a controller
// the level is only stored.
void SetLevel(Context& c, GearState& g, std::uint8_t level)
{
    if (c.controller)
        ChangeGearLevel(c.installation, c.gatewayIndex, *c.controller, g, level);
    else
        g.level = level;
}

// Writes one register of a gear. Some registers change fields (groups, max and min level, scene
// levels, store scene). Colour registers are held in pendingColour until the DT8 activate command
// copies them into registers. Everything else is stored as written.
void WriteGearRegister(GearState& g, std::uint8_t reg, std::uint16_t value)
{
    if (reg == REG_GROUPS)
        g.groups = value;
    else if (reg == REG_MAX_LEVEL)
        g.maxLevel = static_cast<std::uint8_t>(value & 0xFF);
    else if (reg == REG_MIN_LEVEL)
        g.minLevel = static_cast<std::uint8_t>(value & 0xFF);
    else if (reg >= REG_SCENE_FIRST && reg <= REG_SCENE_LAST && (reg - REG_SCENE_FIRST) % 2 == 0)
        // 256 (outside the level range) takes the gear out of the scene.
        g.scenes[(reg - REG_SCENE_FIRST) / 2] = value > 254 ? 255 : static_cast<std::uint8_t>(value);
    else if (reg == REG_STORE_SCENE)
        g.scenes[value & 0x0F] = g.level;
    else if (reg >= REG_COLOUR_FIRST && reg <= REG_COLOUR_LAST)
        g.pendingColour[reg] = value;
    else if (reg == REG_DT8_VALUE)
        g.dt8Variables[g.registers[REG_DT8_SELECT]] = value;
    else if (reg == REG_DT8_COMMAND && value == DT8_ACTIVATE) {
        // The written type and values become the gear's colour.
        for (const auto& [r, v] : g.pendingColour)
            g.registers[r] = v;
        // Cleared so the next activate applies only values written after this one.
        g.pendingColour.clear();
        // The activate command itself is also stored, so reading register 128 answers it.
        g.registers[reg] = value;
    } else
        g.registers[reg] = value;
}

// Register 0: the DALI command numbers the gear carry out.
void GearCommand(Context& c, GearState& g, std::uint16_t command)
{
    if (command == 0) {
        SetLevel(c, g, 0);
    } else if (command == 1) {  // UP: one step, within min..max
        // The level is above 0 and below max here, so the step up cannot pass max.
        if (g.level > 0 && g.level < g.maxLevel)
            SetLevel(c, g, static_cast<std::uint8_t>(g.level + 1));
    } else if (command == 2) {  // DOWN: one step, within min..max
        if (g.level > g.minLevel)
            SetLevel(c, g, static_cast<std::uint8_t>(g.level - 1));
    } else if (command == 5) {
        SetLevel(c, g, g.maxLevel);
    } else if (command == 6) {
        SetLevel(c, g, g.minLevel);
    } else if (command >= 0x60 && command < 0x70) {
        g.groups = static_cast<std::uint16_t>(g.groups | (1u << (command - 0x60)));
    } else if (command >= 0x70 && command < 0x80) {
        g.groups = static_cast<std::uint16_t>(g.groups & ~(1u << (command - 0x70)));
    }
}

// Gives the gateway's current time as year within the century, month, day, hour, minute, second
// and weekday (0 Sunday, as tm_wday). It uses the host clock until the clock was set. After that
// it is the set time plus the simulated seconds since then: set to 12:00:00 and read 90 s later
// gives 12:01:30.
std::vector<std::uint8_t> ClockNow(const GatewayState& gw, SimClock::time_point now)
{
    std::time_t t = std::time(nullptr);
    if (gw.clock.size() == 7) {
        std::tm set{};
        // The stored year counts from 2000, so it is 100 plus the tm year. The seventh byte of the
        // set clock is never used; mktime works out the weekday.
        set.tm_year = 100 + gw.clock[0];
        set.tm_mon = gw.clock[1] - 1;
        set.tm_mday = gw.clock[2];
        set.tm_hour = gw.clock[3];
        set.tm_min = gw.clock[4];
        set.tm_sec = gw.clock[5];
        set.tm_isdst = -1;
        t = std::mktime(&set) +
            std::chrono::duration_cast<std::chrono::seconds>(now - gw.clockSetAt).count();
    }
    std::tm tm{};
    localtime_r(&t, &tm);
    return {static_cast<std::uint8_t>(tm.tm_year % 100), static_cast<std::uint8_t>(tm.tm_mon + 1),
            static_cast<std::uint8_t>(tm.tm_mday),       static_cast<std::uint8_t>(tm.tm_hour),
            static_cast<std::uint8_t>(tm.tm_min),        static_cast<std::uint8_t>(tm.tm_sec),
            static_cast<std::uint8_t>(tm.tm_wday)};
}

// ---- the commands ----------------------------------------------------------------------------

void GatewaySetup(Context& c)
{
    // Answers only a frame to the set-up address, only at the bus controller, and only with at
    // least 7 bytes; anything else gets no answer at all.
    if (c.reach != Reach::Setup || c.controller || c.frame.data.size() < 7)
        return;
    const std::uint8_t bus = c.Byte(0);
    if (bus >= BUS_COUNT) {
        c.Refuse();
        return;
    }
    // Byte 0 is the new bus, and bytes 1..6 are kept as the PC's MAC. From now on, Handle compares
    // frames against this bus.
    c.gateway.bus = bus;
    c.gateway.pcMac.assign(c.frame.data.begin() + 1, c.frame.data.begin() + 7);
    c.Send(LayoutWriter(c.info->reply).Set("deviceType", c.device.deviceType).Set("version", c.device.version).Bytes(),
           c.Self());
}

void WifiMacFilter(Context& c)
{
    if (c.controller)
        return c.Refuse();
    const std::uint8_t op = c.Byte(0);
    // 0xFF turns the filter on and 0xFE turns it off, 0x00 clears the list, and 0x01 adds the rest
    // of the data as one entry; any other op changes nothing but still gets Ok.
    if (op == 0xFF || op == 0xFE)
        c.gateway.wifiFilterOn = op == 0xFF;
    else if (op == 0x00)
        c.gateway.wifiMacs.clear();
    else if (op == 0x01)
        c.gateway.wifiMacs.emplace_back(c.frame.data.begin() + 1, c.frame.data.end());
    c.Ok();
}

// Reads count registers, from 1 to 30, of the first gear the target matches, stepping by 2:
// register 12 with count 3 reads 12, 14 and 16. Each value goes into its own reply group.
void ReadGearRegisters(Context& c)
{
    if (!c.controller)
        return c.Refuse();
    auto gear = TargetGear(*c.controller, static_cast<std::uint8_t>(c.Field("target")));
    const auto reg = static_cast<std::uint8_t>(c.Field("register"));
    const std::uint32_t count = c.Field("count");
    if (gear.empty() || count == 0 || count > 30)
        return c.Refuse();
    LayoutWriter w(c.info->reply);
    for (std::uint32_t i = 0; i < count; ++i)
        w.AddGroup({gear.front()->Register(static_cast<std::uint8_t>(reg + 2 * i))});
    c.Reply(w.Bytes());
}

// Runs a broadcast search for gear, or writes a register or command to each gear the target
// matches. The search marks the controller busy until gearScanMs later (see ReadStatus). Mode 0xFF
// stops it. Modes 0xAA and 0xA5 first give free short addresses to gear without one. The scan
// results are rebuilt for all gear, or for one short address when mode is below SLAVE_COUNT.
void DaliCommand(Context& c)
{
    if (!c.controller)
        return c.Refuse();
    const auto target = static_cast<std::uint8_t>(c.Field("target"));
    const auto reg = static_cast<std::uint8_t>(c.Field("register"));
    const auto value = static_cast<std::uint16_t>(c.Field("value"));
    ControllerState& ctl = *c.controller;
    if (reg == REG_SEARCH && target == DALI_BROADCAST) {
        const std::uint8_t mode = value & 0xFF;
        if (mode == 0xFF) {
            ctl.searching = false;
        } else {
            // 0xAA: new addresses for all gear; 0xA5: extended search; 0..63: one gear.
            if (mode == 0xAA || mode == 0xA5) {
                for (GearState& g : ctl.gear) {
                    if (!g.present || g.shortAddress < SLAVE_COUNT || g.input)
                        continue;
                    // Each gear gets the lowest address no gear of this controller holds, absent
                    // gear and input devices included. Addresses given earlier in the same loop
                    // count as taken: with 0 and 1 taken, two new gear get 2 and 3.
                    for (std::uint8_t a = 0; a < SLAVE_COUNT; ++a) {
                        bool taken = false;
                        for (const GearState& o : ctl.gear)
                            taken = taken || o.shortAddress == a;
                        if (!taken) {
                            g.shortAddress = a;
                            break;
                        }
                    }
                }
            }
            // Any mode of SLAVE_COUNT or above, not only 0xAA and 0xA5, lists every eligible gear.
            ctl.scanResults.clear();
            for (const GearState& g : ctl.gear)
                if (g.present && g.shortAddress < SLAVE_COUNT && !g.input &&
                    (mode >= SLAVE_COUNT || g.shortAddress == mode))
                    ctl.scanResults.push_back(g.shortAddress);
            std::sort(ctl.scanResults.begin(), ctl.scanResults.end());
            ctl.searching = true;
            ctl.searchEnds = c.installation.now() + std::chrono::milliseconds(ctl.spec.gearScanMs);
        }
        LayoutWriter w(c.info->reply);
        // The reply layout is written first, then the target, register and mode are repeated after
        // it.
        c.Reply(w.Append({DALI_BROADCAST, REG_SEARCH, 0x00, mode}).Bytes());
        return;
    }
    auto gear = TargetGear(ctl, target);
    for (GearState* g : gear) {
        if (reg == 0) {
            GearCommand(c, *g, value);
        } else {
            WriteGearRegister(*g, reg, value);
        }
    }
    // Ok comes even when the target matched no gear.
    c.Ok();
}

// 0x16 [slave, resource, action, value high, value low, 0]: action 255 sets the level, action 1
// recalls scene value (gear not in the scene keep their level); other actions are only
// accepted. Slave 0..63 one gear, 64..80 a group or all gear; 255 a resource of the device
// itself: action 255 stores its value, and on a controller resources 3..18 are its groups
// 0..15, any other all its gear; action 3 starts its sequence slot n in a loop (value n, state
// 1) or once (value n + 10, state 2), action 2 stops it.
void OutputControl(Context& c)
{
    std::uint8_t target = c.Byte(0);
    const std::uint8_t resource = c.Byte(1);
    const std::uint8_t action = c.Byte(2);
    const int value = (c.Byte(3) << 8) | c.Byte(4);
    if (target == 255 && (action == 3 || action == 2)) {
        // Only the low value byte is used: 13 starts slot 3 once, 3 starts slot 3 in a loop, and
        // action 2 with 3 stops slot 3.
        const bool once = action == 3 && c.Byte(4) > 10;
        const int n = once ? c.Byte(4) - 10 : c.Byte(4);
        // Slots are numbered from 1; 0, or a number past the device's slots, is refused.
        if (n < 1 || n > static_cast<int>(c.device.sequences.size()))
            return c.Refuse();
        c.device.sequences[static_cast<std::size_t>(n - 1)].state =
            action == 2 ? 0 : static_cast<std::uint8_t>(once ? 2 : 1);
        return c.Reply({REPLY_OK});
    }
    // The device keeps the value of its own resource on both a bus controller and a controller; on
    // a controller the value is then applied to gear too.
    if (target == 255 && action == 255) {
        auto it = std::find_if(c.device.resources.begin(), c.device.resources.end(),
                               [resource](const ResourceValue& r) { return r.number == resource; });
        if (it == c.device.resources.end())
            c.device.resources.push_back({resource, static_cast<std::uint16_t>(value), -1});
        else
            it->value = static_cast<std::uint16_t>(value);
    }
    if (!c.controller) {
        if (target == 255)
            return c.Reply({REPLY_OK});
        return c.Refuse();
    }
    // Resource 5 becomes group 2 (DALI_GROUP_BASE + 2), while resource 1 or 20 reaches all gear.
    if (target == 255)
        target = resource >= 3 && resource <= 18 ? static_cast<std::uint8_t>(DALI_GROUP_BASE + resource - 3)
                                                 : DALI_BROADCAST;
    for (GearState* g : TargetGear(*c.controller, target)) {
        // Levels above 254 and scene numbers above 15 change nothing, but the reply is still the
        // OK reply.
        if (action == 255 && value <= 254) {
            SetLevel(c, *g, static_cast<std::uint8_t>(value));
        } else if (action == 1 && value < 16) {
            if (g->scenes[static_cast<std::size_t>(value)] != 255)
                SetLevel(c, *g, g->scenes[static_cast<std::size_t>(value)]);
        }
    }
    c.Reply({REPLY_OK});
}

// The values follow the request head as big-endian 16-bit pairs, one for each register from reg in
// steps of 2. With a 3-byte head and count 2, bytes 3-4 go to reg and bytes 5-6 go to reg + 2.
// Writing stops early when the data run out.
void WriteGearRegisters(Context& c)
{
    if (!c.controller)
        return c.Refuse();
    auto gear = TargetGear(*c.controller, static_cast<std::uint8_t>(c.Field("target")));
    const auto reg = static_cast<std::uint8_t>(c.Field("register"));
    const std::uint32_t count = c.Field("count");
    const std::size_t head = HeadLength(c.info->request);
    for (GearState* g : gear)
        for (std::uint32_t i = 0; i < count && head + 2 * i + 1 < c.frame.data.size(); ++i)
            WriteGearRegister(*g, static_cast<std::uint8_t>(reg + 2 * i),
                              static_cast<std::uint16_t>((c.frame.data[head + 2 * i] << 8) | c.frame.data[head + 2 * i + 1]));
    c.Ok();
}

// Table n of a request: a bus controller's timing table n, a controller's sequence slot n.
TableSlot* TableOf(Context& c, std::uint32_t n)
{
    // Tables are numbered from 1: 0, or a number past the last slot, gives null.
    std::vector<TableSlot>& slots = c.controller ? c.device.sequences : c.device.tables;
    return n >= 1 && n <= slots.size() ? &slots[n - 1] : nullptr;
}

// Table 0 lists every sequence slot, even on a bus controller, and sends one zero group when there
// are none. Any other number answers one timing table or slot, and an unknown number is refused.
void QueryTable(Context& c)
{
    const std::uint32_t table = c.Field("table");
    LayoutWriter w(c.info->reply);
    if (table == 0) {
        for (const TableSlot& s : c.device.sequences)
            w.AddGroup({s.space, s.available, s.state});
        if (c.device.sequences.empty())
            w.AddGroup({0, 0, 0});
    } else if (const TableSlot* s = TableOf(c, table)) {
        w.AddGroup({s->space, s->available, s->state});
    } else {
        return c.Refuse();
    }
    c.Reply(w.Bytes());
}

// A refused 0x12: nothing written, in the reply's own length with the space still available.
void RefuseTableEntries(Context& c)
{
    const TableSlot* slot = TableOf(c, c.Byte(0));
    // The third byte is the table's remaining space, or 0 when the table number is unknown.
    c.Reply({REFUSED, 0, static_cast<std::uint8_t>(slot ? slot->available : 0)});
}

// 0x12 [n, k, k records]: the records that fit are kept; none fitting is refused in the
// reply's own length.
void WriteTableEntries(Context& c)
{
    // Records are 14 bytes each, starting at byte 2: a 3-byte big-endian key, bus, master, slave,
    // resource, action, then parameters. Only as many as fit are kept: 5 records with 3 spaces
    // left keep 3 and answer the OK reply, 3 and 0. Records past the end of the data are read as
    // zeros.
    TableSlot* slot = TableOf(c, c.Byte(0));
    const std::size_t k = c.Byte(1);
    if (!slot || slot->available == 0 || k == 0)
        return RefuseTableEntries(c);
    const std::size_t written = std::min<std::size_t>(k, slot->available);
    for (std::size_t i = 0; i < written; ++i) {
        const std::size_t at = 2 + 14 * i;
        TableEntry e;
        e.key = (static_cast<std::uint32_t>(c.Byte(at)) << 16) | (c.Byte(at + 1) << 8) | c.Byte(at + 2);
        e.bus = c.Byte(at + 3);
        e.master = c.Byte(at + 4);
        e.slave = c.Byte(at + 5);
        e.resource = c.Byte(at + 6);
        e.action = c.Byte(at + 7);
        for (std::size_t p = 0; p < e.parameters.size(); ++p)
            e.parameters[p] = c.Byte(at + 8 + p);
        slot->entries.push_back(e);
    }
    slot->available = static_cast<std::uint8_t>(slot->available - written);
    c.Reply({REPLY_OK, static_cast<std::uint8_t>(written), slot->available});
}

// 0x14 [month, 31 days]: a bus controller keeps the month; a controller only acknowledges.
void WriteCalendarMonth(Context& c)
{
    const std::uint8_t month = c.Byte(0);
    if (month < 1 || month > 12)
        return c.Refuse();
    // Day d of the month is byte 1 + d, so month 3 fills calendar[2][0..30].
    if (!c.controller)
        for (std::size_t d = 0; d < 31; ++d)
            c.device.calendar[month - 1][d] = c.Byte(1 + d);
    c.Ok();
}

void TimingControlState(Context& c)
{
    const std::uint32_t state = c.Field("state");
    // A state of 0 or 1 sets the timing state; any other value only asks for the current one,
    // which is always answered.
    if (state == 0 || state == 1)
        c.device.timingState = static_cast<std::uint8_t>(state);
    c.Reply(LayoutWriter(c.info->reply).Set("state", c.device.timingState).Bytes());
}

void MasterScan(Context& c)
{
    // Answers only the all-masters broadcast, where Reply would be silent, so it uses Send; each
    // controller answers after its own scanAnswerMs.
    if (!c.controller || c.reach != Reach::AllMasters)
        return;
    c.Send(LayoutWriter(c.info->reply).Set("serial", c.device.serial).Bytes(), c.Self(),
           static_cast<int>(c.controller->spec.scanAnswerMs));
}

void WriteSerialNumber(Context& c)
{
    // Only a controller with configPin set takes the serial, kept to 24 bits.
    if (!c.controller || c.reach != Reach::AllMasters || !c.controller->spec.configPin)
        return;
    c.device.serial = c.Field("serial") & 0xFFFFFF;
    c.Send(LayoutWriter(c.info->reply).Bytes(), c.Self());
}

void SetAddressBySerial(Context& c)
{
    // Only the controller whose serial matches moves; after that, FindController finds it at the
    // new bus and address, and not at the old ones.
    if (!c.controller || c.reach != Reach::AllMasters || c.Field("serial") != c.device.serial)
        return;
    const auto master = static_cast<std::uint8_t>(c.Field("newMaster"));
    const auto bus = static_cast<std::uint8_t>(c.Field("newBus"));
    // A new master or bus out of range is ignored without an answer.
    if (master >= MASTER_COUNT || bus >= BUS_COUNT)
        return;
    c.controller->spec.address = master;
    c.controller->spec.bus = bus;
    c.Send(LayoutWriter(c.info->reply).Bytes(), c.Self());
}

void ResetDevice(Context& c)
{
    c.Ok();
    // The startup report follows 500 ms after the Ok, and only from a device that was allowed to
    // reply at this reach.
    if (c.MayAnswer())
        c.Report(CMD_STARTUP_REPORT, Installation::StartupReportData(c.device.version, 0x80), 500);
}

void RestoreDefaults(Context& c)
{
    // Empties the link store, resets every table and slot to its full space, stopped and without
    // entries, and turns timing off.
    c.device.linkStore.used = 0;
    c.device.linkStore.records.clear();
    for (TableSlot& s : c.device.tables)
        s = {s.space, s.space, 0, {}};
    for (TableSlot& s : c.device.sequences)
        s = {s.space, s.space, 0, {}};
    c.device.timingState = 0;
    c.Ok();
}

void ReadDeviceType(Context& c)
{
    c.Reply(LayoutWriter(c.info->reply).Set("deviceType", c.device.deviceType).Bytes());
}

void ReadVersion(Context& c)
{
    c.Reply(LayoutWriter(c.info->reply).Set("version", c.device.version).Bytes());
}

void ReadStatus(Context& c)
{
    std::uint8_t status = c.device.status;
    // While the search time runs, the status gains 0x05; the first status read after it ends
    // clears searching, so later reads are plain.
    if (c.controller && c.controller->searching) {
        if (c.installation.now() < c.controller->searchEnds)
            status |= 0x05;  // busy, scanning gear
        else
            c.controller->searching = false;
    }
    c.Reply(LayoutWriter(c.info->reply).Set("status", status).Bytes());
}

void SetClock(Context& c)
{
    // Fewer than 7 bytes leave the clock as it was but still get Ok.
    if (c.frame.data.size() >= 7) {
        c.gateway.clock.assign(c.frame.data.begin(), c.frame.data.begin() + 7);
        c.gateway.clockSetAt = c.installation.now();
    }
    c.Ok();
}

void ReadClock(Context& c)
{
    const auto clock = ClockNow(c.gateway, c.installation.now());
    LayoutWriter w(c.info->reply);
    static const char* const names[] = {"year", "month", "day", "hour", "minute", "second", "weekday"};
    for (int i = 0; i < 7; ++i)
        w.Set(names[i], clock[static_cast<std::size_t>(i)]);
    c.Reply(w.Bytes());
}

// Only a short address below SLAVE_COUNT is accepted; the first present gear with that address
// sends its gearInfo bytes.
void ReadGearInfo(Context& c)
{
    if (!c.controller)
        return c.Refuse();
    const auto address = static_cast<std::uint8_t>(c.Field("shortAddress"));
    auto gear = address < SLAVE_COUNT ? TargetGear(*c.controller, address) : std::vector<GearState*>{};
    if (gear.empty())
        return c.Refuse();
    c.Reply(LayoutWriter(c.info->reply).SetBytes("gearInfo", gear.front()->gearInfo).Bytes());
}

void UpgradeStart(Context& c)
{
    // An image for another device type is refused. A controller counts received data for
    // UpgradeCheck, while a gateway only keeps the length.
    if (c.Field("deviceType") != c.device.deviceType)
        return c.Refuse();
    const std::uint32_t length = c.Field("imageLength");
    if (c.controller) {
        c.controller->upgradeLength = length;
        c.controller->upgradeReceived = 0;
    } else {
        c.gateway.upgradeLength = length;
    }
    c.Ok();
}

void UpgradeData(Context& c)
{
    if (c.controller)
        c.controller->upgradeReceived = std::max(c.controller->upgradeReceived, c.Field("offset") + 32);
    c.Ok();
}

void UpgradeCheck(Context& c)
{
    // A controller refuses the check until the data it received reach the length given in the
    // check; a bus controller always accepts.
    if (c.controller && c.controller->upgradeReceived < c.Field("imageLength"))
        return c.Refuse();
    c.Ok();
}

void UpgradeReboot(Context& c)
{
    c.Ok();
    // A scenario's upgradeVersion, when nonzero, becomes the new version; otherwise the version
    // goes up by one.
    c.device.version = c.device.upgradeVersion ? c.device.upgradeVersion
                                               : static_cast<std::uint8_t>(c.device.version + 1);
    c.Report(CMD_STARTUP_REPORT, Installation::StartupReportData(c.device.version, 0xC0), 800);
}

void StatusPoll(Context& c)
{
    // Every device answers, whichever way it was asked.
    c.Send({REPLY_OK}, c.Self());
}

void InputParameters(Context& c)
{
    // When not sent to all buses, a 9-byte frame is stored whole under its first two bytes
    // (address and resource); other lengths are only acknowledged.
    if (c.reach != Reach::AllBuses) {
        // The device form: the parameter record of one input resource, kept as it came.
        if (c.frame.data.size() == 9)
            c.device.inputParameters[{c.Byte(0), c.Byte(1)}] = c.frame.data;
        return c.Ok();
    }
    // The request for resource reports: the device's own resources (target 64) and the gear
    // levels (target = short address, resource 0) as 0x37, then one 0x3A per event resource.
    const ::DataLayout& values = FindCommand(CMD_RESOURCE_VALUES_REPORT)->request;
    std::vector<std::vector<std::uint32_t>> groups;
    // Device resources go out as target 64 and gear levels as their short address with resource 0.
    // Frames hold 16 groups each, so 20 groups make frames of 16 and 4. Each device addressed by
    // ADDRESS_ALL sends its own reports, and none of them replies.
    for (const ResourceValue& r : c.device.resources)
        groups.push_back({64, r.number, 0, r.value});
    if (c.controller)
        for (const GearState& g : c.controller->gear)
            if (g.present && g.shortAddress < SLAVE_COUNT)
                groups.push_back({g.shortAddress, 0, 0, g.level});
    constexpr std::size_t kGroupsPerFrame = 16;
    for (std::size_t i = 0; i < groups.size(); i += kGroupsPerFrame) {
        LayoutWriter w(values);
        for (std::size_t k = i; k < groups.size() && k < i + kGroupsPerFrame; ++k)
            w.AddGroup(groups[k]);
        c.Report(CMD_RESOURCE_VALUES_REPORT, w.Bytes(), 0);
    }
    const ::DataLayout& event = FindCommand(CMD_RESOURCE_EVENT_REPORT)->request;
    // Only resources with an event number (0 or above) get an event report.
    for (const ResourceValue& r : c.device.resources)
        if (r.event >= 0)
            c.Report(CMD_RESOURCE_EVENT_REPORT,
                     LayoutWriter(event).Set("target", 64).Set("resource", r.number).Set("event", static_cast<std::uint32_t>(r.event)).Set("value", r.value).Bytes(),
                     0);
}

// A gear answers its arc level for resource 0; a device the value of its own resource (0 for
// one it does not list).
void ReadResourceValue(Context& c)
{
    const auto slave = static_cast<std::uint8_t>(c.Field("slave"));
    const auto resource = static_cast<std::uint8_t>(c.Field("resource"));
    std::uint32_t value = 0;
    // A slave below SLAVE_COUNT must be a present gear on a controller, and only resource 0, its
    // level, has a value. Otherwise the device's own resource is used, and an unlisted resource
    // answers 0.
    if (slave < SLAVE_COUNT) {
        if (!c.controller)
            return c.Refuse();
        auto gear = TargetGear(*c.controller, slave);
        if (gear.empty())
            return c.Refuse();
        value = resource == 0 ? gear.front()->level : 0;
    } else {
        for (const ResourceValue& r : c.device.resources)
            if (r.number == resource)
                value = r.value;
    }
    c.Reply(LayoutWriter(c.info->reply).Set("status", 0).Set("value", value).Bytes());
}

void ReadInputParameters(Context& c)
{
    const std::uint8_t address = c.Byte(0);
    const std::uint8_t resource = c.Byte(1);
    // After the OK reply comes the stored record as it was written, or the address, the resource
    // and the device's default bytes when nothing was written.
    std::vector<std::uint8_t> data = {REPLY_OK};
    auto it = c.device.inputParameters.find({address, resource});
    if (it != c.device.inputParameters.end()) {
        data.insert(data.end(), it->second.begin(), it->second.end());
    } else {
        data.push_back(address);
        data.push_back(resource);
        data.insert(data.end(), c.device.inputParameterDefault.begin(), c.device.inputParameterDefault.end());
    }
    c.Reply(std::move(data));
}

void ReadGearScanResults(Context& c)
{
    if (!c.controller)
        return c.Refuse();
    // Answers the scan results from index first, at most count of them. Each group holds the short
    // address, device type, version register and 0. Every gear sharing a listed address is added.
    const std::uint32_t first = c.Field("first");
    const std::uint32_t count = c.Field("count");
    LayoutWriter w(c.info->reply);
    const auto& found = c.controller->scanResults;
    for (std::size_t i = first; i < found.size() && i < first + count; ++i)
        for (const GearState& g : c.controller->gear)
            if (g.shortAddress == found[i])
                w.AddGroup({g.shortAddress, g.deviceType, g.Register(REG_VERSION), 0});
    c.Reply(w.Bytes());
}

// The gear with the old short address and the random address takes the new short address.
void ChangeGearAddress(Context& c)
{
    if (!c.controller)
        return c.Refuse();
    // Only a present gear whose short address and random address both match is moved, and its scan
    // result entry follows the new address.
    const auto oldAddress = static_cast<std::uint8_t>(c.Field("oldAddress"));
    const std::uint32_t random = c.Field("randomAddress");
    const auto newAddress = static_cast<std::uint8_t>(c.Field("newAddress"));
    if (newAddress >= SLAVE_COUNT)
        return c.Refuse();
    for (GearState& g : c.controller->gear) {
        if (!g.present || g.shortAddress != oldAddress || g.randomAddress != random)
            continue;
        g.shortAddress = newAddress;
        for (std::uint8_t& a : c.controller->scanResults)
            if (a == oldAddress)
                a = newAddress;
        return c.Ok();
    }
    c.Refuse();
}

void DeleteLink(Context& c)
{
    LinkStore& store = c.device.linkStore;
    // Exactly four bytes 1, 0, 0, 0 clear the whole store; any other frame deletes one link by
    // number.
    if (c.frame.data.size() == 4 && c.Byte(0) == 1 && c.Byte(1) == 0 && c.Byte(2) == 0 && c.Byte(3) == 0) {
        store.used = 0;  // the clear form
        store.records.clear();
        return c.Reply({REPLY_OK});
    }
    const std::uint32_t link = c.Field("link");
    if (store.records.erase(link) == 0)
        return c.Reply({REFUSED, 2});  // no link of that number
    c.Reply({REPLY_OK});
}

// 'Y' with 1 when the record replaced one of its number, 2 when it was added, 3 when the
// store is full.
void WriteLink(Context& c)
{
    LinkStore& store = c.device.linkStore;
    const std::uint32_t link = c.Field("link");
    // The store-full check only applies to new numbers, so a record can still be replaced in a
    // full store; the whole frame data are kept.
    auto it = store.records.find(link);
    if (it != store.records.end()) {
        it->second = c.frame.data;
        return c.Reply({REPLY_OK, 1});
    }
    if (store.Count() >= store.maximum)
        return c.Reply({REPLY_OK, 3});
    store.records[link] = c.frame.data;
    c.Reply({REPLY_OK, 2});
}

void QueryLinkStore(Context& c)
{
    c.Reply(LayoutWriter(c.info->reply)
                .Set("maximum", c.device.linkStore.maximum)
                .Set("used", static_cast<std::uint32_t>(std::min(c.device.linkStore.Count(), 255)))
                .Bytes());
}

void WriteModbusSerial(Context& c)
{
    c.device.modbus[static_cast<std::uint8_t>(c.Field("resource"))] = {
        static_cast<std::uint8_t>(c.Field("baudRate")), static_cast<std::uint8_t>(c.Field("dataBits")),
        static_cast<std::uint8_t>(c.Field("parity")), static_cast<std::uint8_t>(c.Field("stopBits"))};
    c.Ok();
}

void ReadModbusSerial(Context& c)
{
    const ModbusSerial m = c.device.modbus[static_cast<std::uint8_t>(c.Field("resource"))];
    c.Reply(LayoutWriter(c.info->reply)
                .Set("baudRate", m.baudRate)
                .Set("dataBits", m.dataBits)
                .Set("parity", m.parity)
                .Set("stopBits", m.stopBits)
                .Bytes());
}

void SetRemotePassword(Context& c)
{
    if (c.controller)
        return c.Refuse();
    const std::string old(c.frame.data.begin(), c.frame.data.begin() + 6);
    const bool wrong = old != c.gateway.spec.password;
    if (!wrong)
        c.gateway.spec.password.assign(c.frame.data.begin() + 6, c.frame.data.begin() + 12);
    c.Reply(LayoutWriter(c.info->reply).Append({static_cast<std::uint8_t>(wrong ? 1 : 0)}).Bytes());
}

void ReadRemotePassword(Context& c)
{
    if (c.controller)
        return c.Refuse();
    const auto& p = c.gateway.spec.password;
    c.Reply(LayoutWriter(c.info->reply).SetBytes("password", std::vector<std::uint8_t>(p.begin(), p.end())).Bytes());
}

// ---- forwarded DALI frames (command 4) to the input devices behind a controller

constexpr std::uint8_t FWD_ANSWERED = 0xA5;
// Status bytes of a forwarded frame's reply, used as ForwardDaliFrame returns them.
constexpr std::uint8_t FWD_DONE = 0xFF;
constexpr std::uint8_t FWD_NO_ANSWER = 0x55;
constexpr std::uint8_t FWD_WAITING = 0x01;
// First bytes of a forwarded frame that load the line's DTR0, DTR1 and DTR2 instead of addressing
// a device.
constexpr std::uint8_t FRAME_DTR0 = 0xA3;
constexpr std::uint8_t FRAME_DTR1 = 0xC3;
constexpr std::uint8_t FRAME_DTR2 = 0xC5;

bool Lists(const std::vector<std::uint8_t>& list, std::uint8_t opcode)
{
    return std::find(list.begin(), list.end(), opcode) != list.end();
}

// What an addressed frame does to the device: an answer for a query, or nothing for a write
// or a command; unknown: the device does not know the opcode.
struct FrameEffect {
    bool known = false;
    std::optional<std::uint8_t> answer;
};

FrameEffect Answered(std::uint8_t v)
{
    return {true, v};
}

FrameEffect Done()
{
    return {true, std::nullopt};
}

// The frames every input device knows: DTR contents and the level variables (a presence
// detector's CDS thresholds and delay).
FrameEffect StandardFrame(ControllerState& c, GearState& g, const InputDeviceSpec& in, std::uint8_t opcode)
{
    switch (opcode) {
    case 0x9C: return Answered(c.dtr1);
    case 0x9D: return Answered(c.dtr2);
    case 0xA0: return Answered(g.level);
    case 0xA1: return Answered(g.maxLevel);
    case 0xA2: return Answered(g.minLevel);
    case 0xA5: return Answered(static_cast<std::uint8_t>((in.fadeTime << 4) | (in.fadeRate & 0x0F)));
    case 0x2A: g.maxLevel = c.dtr0; return Done();
    case 0x2B: g.minLevel = c.dtr0; return Done();
    case 0x2E: g.input->fadeTime = c.dtr0 & 0x0F; return Done();
    default: return {};
    }
}

// A key device: the key DTR0 selects; values through DTR1 (and DTR2 for colour temperatures).
FrameEffect KeyFrame(ControllerState& c, InputDeviceSpec& in, std::uint8_t opcode)
{
    // DTR0 selects the key; a key number past the device's keys makes every key opcode unknown.
    if (c.dtr0 >= in.keys.size())
        return {};
    KeySettings& k = in.keys[c.dtr0];
    // DTR2 is the high byte: DTR2 = 0x0F and DTR1 = 0xA0 give 0x0FA0, which is 4000.
    const auto word = static_cast<std::uint16_t>((c.dtr2 << 8) | c.dtr1);
    switch (opcode) {
    case 0xE0: k.target = c.dtr1; return Done();
    case 0xE1: k.shortPress = c.dtr1; return Done();
    case 0xE2: k.longPress = c.dtr1; return Done();
    case 0xE3: k.report = 1; return Done();
    case 0xE4: k.report = 0; return Done();
    case 0xE5: k.onValue = c.dtr1; return Done();
    case 0xE9: k.coolest = word; return Done();
    case 0xEA: k.warmest = word; return Done();
    case 0xF0: return Answered(k.report & 1);
    case 0xF1: return Answered(k.target);
    case 0xF2: return Answered(k.shortPress);
    case 0xF3: return Answered(k.longPress);
    case 0xF4: return Answered(k.onValue);
    // The colour temperatures are not answered directly; they are loaded into DTR1 and DTR2, for
    // the 0x9C and 0x9D queries to read.
    case 0xF5:
        c.dtr1 = static_cast<std::uint8_t>(k.coolest & 0xFF);
        c.dtr2 = static_cast<std::uint8_t>(k.coolest >> 8);
        return Done();
    case 0xF6:
        c.dtr1 = static_cast<std::uint8_t>(k.warmest & 0xFF);
        c.dtr2 = static_cast<std::uint8_t>(k.warmest >> 8);
        return Done();
    default: return {};
    }
}

// A presence detector: the report switch (the rest are its standard frames).
FrameEffect PirFrame(InputDeviceSpec& in, std::uint8_t opcode)
{
    switch (opcode) {
    case 0xE3: in.report = 1; return Done();
    case 0xE4: in.report = 0; return Done();
    case 0xF0: return Answered(in.report & 1);
    default: return {};
    }
}

// A light and motion sensor: bytes written from DTR0 and answered by their query; words
// written from DTR2:DTR1 and loaded into DTR2:DTR1 by their read command.
FrameEffect SensorFrame(ControllerState& c, InputDeviceSpec& in, std::uint8_t opcode)
{
    SensorSettings& s = in.sensor;
    // Words are read as signed 16-bit values, so DTR2 = 0xFF and DTR1 = 0xFF store -1.
    const auto word = static_cast<std::int16_t>(static_cast<std::uint16_t>((c.dtr2 << 8) | c.dtr1));
    auto load = [&c](std::uint16_t w) {
        c.dtr1 = static_cast<std::uint8_t>(w & 0xFF);
        c.dtr2 = static_cast<std::uint8_t>(w >> 8);
        return Done();
    };
    switch (opcode) {
    case 0xE0: s.controlAddress = c.dtr0; return Done();
    case 0xE1: s.pirLevel = c.dtr0; return Done();
    case 0xE2: s.trigger = word; return Done();
    case 0xE3: s.luxMin = word; return Done();
    case 0xE4: s.luxMax = word; return Done();
    case 0xE5: s.luxDeviation = c.dtr0; return Done();
    case 0xE7: s.report = c.dtr0 & 1; return Done();
    case 0xE8: s.timingReport = c.dtr0; return Done();
    case 0xE9: s.mode = c.dtr0 & 7; return Done();
    case 0xEA: s.delay1 = word; return Done();
    case 0xEB: s.level1 = c.dtr0; return Done();
    case 0xED: s.delay2 = word; return Done();
    case 0xEE: s.level2 = c.dtr0; return Done();
    // k is kept as DTR2 * 100 + DTR1: DTR2 = 3 and DTR1 = 25 store 325, and 0xFB loads 3 and 25
    // back.
    case 0xFD: s.k = static_cast<std::uint16_t>(c.dtr2 * 100 + c.dtr1); return Done();
    case 0xFE: s.b = word; return Done();
    case 0xEF: return Answered(s.timingReport);
    case 0xF0: return Answered(static_cast<std::uint8_t>((s.mode & 7) << 1 | (s.report & 1)));
    case 0xF1: return Answered(s.controlAddress);
    case 0xF2: return Answered(s.pirLevel);
    case 0xF3: return load(static_cast<std::uint16_t>(s.trigger));
    case 0xF4: return load(static_cast<std::uint16_t>(s.luxMin));
    case 0xF5: return load(static_cast<std::uint16_t>(s.luxMax));
    case 0xF6: return Answered(s.luxDeviation);
    case 0xF7: return load(static_cast<std::uint16_t>(s.delay1));
    case 0xF8: return Answered(s.level1);
    case 0xF9: return load(static_cast<std::uint16_t>(s.delay2));
    case 0xFA: return Answered(s.level2);
    case 0xFB:
        c.dtr1 = static_cast<std::uint8_t>(s.k % 100);
        c.dtr2 = static_cast<std::uint8_t>(s.k / 100);
        return Done();
    case 0xFC: return load(static_cast<std::uint16_t>(s.b));
    default: return {};
    }
}

// 4 [mode, device type, first, second, 0]: DTR writes load the line's DTRs; a frame to a short
// address (2a + 1) reaches that input device. Reply ['Y', status] or ['Y', 0xA5, answer].
void ForwardDaliFrame(Context& c)
{
    if (!c.controller || c.frame.data.size() < 4)
        return c.Refuse();
    ControllerState& line = *c.controller;
    const std::uint8_t mode = c.Byte(0);
    const std::uint8_t first = c.Byte(2);
    const std::uint8_t second = c.Byte(3);
    // Bit 1 of the mode marks a query, which decides between no answer and done whenever no device
    // handles the frame.
    const bool query = (mode & 0x02) != 0;
    auto status = [&c](std::uint8_t s) { c.Reply({REPLY_OK, s}); };
    switch (first) {
    case FRAME_DTR0: line.dtr0 = second; return status(FWD_DONE);
    case FRAME_DTR1: line.dtr1 = second; return status(FWD_DONE);
    case FRAME_DTR2: line.dtr2 = second; return status(FWD_DONE);
    default: break;
    }
    if ((first & 0x81) != 0x01)  // not a command to a short address: sent, nobody answers
        return status(query ? FWD_NO_ANSWER : FWD_DONE);
    // The first byte 2a + 1 carries short address a: 0x19 gives address 12.
    const std::uint8_t address = first >> 1;
    GearState* device = nullptr;
    // Only present input devices are looked up, and the last one with that address is used.
    for (GearState& g : line.gear)
        if (g.present && g.shortAddress == address && g.input)
            device = &g;
    if (!device)
        return status(query ? FWD_NO_ANSWER : FWD_DONE);
    InputDeviceSpec& in = *device->input;
    if (in.silent || Lists(in.silentTo, second))
        return status(FWD_NO_ANSWER);
    if (Lists(in.waitingTo, second))
        return status(FWD_WAITING);
    FrameEffect effect = StandardFrame(line, *device, in, second);
    if (!effect.known) {
        switch (device->deviceType) {
        case 0xE0:
        case 0xE4: effect = KeyFrame(line, in, second); break;
        case 0xE7: effect = PirFrame(in, second); break;
        case 0xE8: effect = SensorFrame(line, in, second); break;
        default: break;
        }
    }
    if (!effect.known)
        return status(query ? FWD_NO_ANSWER : FWD_DONE);
    if (effect.answer)
        return c.Reply({REPLY_OK, FWD_ANSWERED, *effect.answer});
    // Writes named in answerWrites reply as if answered with 0, not with a done status.
    if (Lists(in.answerWrites, second))
        return c.Reply({REPLY_OK, FWD_ANSWERED, 0});
    status(FWD_DONE);
}

// 0x5A [0, 0, 0]: all codes deleted; [number, next, (mode << 4) | count, bytes ...]: one code
// added. An add whose count does not match its bytes or exceeds 15 is refused.
void ModbusMasterCodes(Context& c)
{
    const std::vector<std::uint8_t>& d = c.frame.data;
    if (d.size() < 3)
        return c.Refuse();
    if (d.size() == 3 && d[0] == 0 && d[1] == 0 && d[2] == 0) {
        c.device.modbusCodes.clear();
        return c.Reply({REPLY_OK});
    }
    // The low nibble is the byte count, so at most 15. The data must be exactly 3 plus that count:
    // 0x23 means 3 bytes, so 6 bytes in all. The whole frame is kept.
    const std::size_t count = d[2] & 0x0F;
    if (d.size() != 3 + count)
        return c.Refuse();
    c.device.modbusCodes.push_back(d);
    c.Reply({REPLY_OK});
}

// 0x11 [0]: every sequence slot cleared (stopped, all its space free); the answer carries the
// device's maximum. 0x11 [n]: table n (slot n at a controller) emptied; the answer carries its
// maximum.
void ClearTable(Context& c)
{
    // Number 0 clears every sequence slot, even on a bus controller, and answers the device's
    // sequence maximum; any other number clears one table or slot and answers its space.
    if (c.Byte(0) == 0) {
        for (TableSlot& s : c.device.sequences) {
            s.state = 0;
            s.available = s.space;
            s.entries.clear();
        }
        return c.Reply({REPLY_OK, c.device.sequenceMaximum});
    }
    TableSlot* slot = TableOf(c, c.Byte(0));
    if (!slot)
        return c.Refuse();
    slot->state = 0;
    slot->available = slot->space;
    slot->entries.clear();
    c.Reply({REPLY_OK, slot->space});
}

using Handler = void (*)(Context&);

const std::map<std::uint8_t, Handler>& Handlers()
{
    // Built once; a command with no entry here gets no answer at all from Handle.
    static const std::map<std::uint8_t, Handler> table = {
        {CMD_GATEWAY_SETUP, GatewaySetup},
        {CMD_WIFI_MAC_FILTER, WifiMacFilter},
        {CMD_READ_GEAR_REGISTERS, ReadGearRegisters},
        {CMD_FORWARD_DALI_FRAME, ForwardDaliFrame},
        {CMD_DALI_COMMAND, DaliCommand},
        {CMD_WRITE_GEAR_REGISTERS, WriteGearRegisters},
        {CMD_CLEAR_TABLE, ClearTable},
        {CMD_WRITE_TABLE_ENTRIES, WriteTableEntries},
        {CMD_QUERY_TABLE, QueryTable},
        {CMD_WRITE_CALENDAR_MONTH, WriteCalendarMonth},
        {CMD_TIMING_CONTROL_STATE, TimingControlState},
        {CMD_OUTPUT_CONTROL, OutputControl},
        {CMD_MASTER_SCAN, MasterScan},
        {CMD_WRITE_SERIAL_NUMBER, WriteSerialNumber},
        {CMD_SET_ADDRESS_BY_SERIAL, SetAddressBySerial},
        {CMD_RESET_DEVICE, ResetDevice},
        {CMD_RESTORE_DEFAULTS, RestoreDefaults},
        {CMD_READ_DEVICE_TYPE, ReadDeviceType},
        {CMD_READ_VERSION, ReadVersion},
        {CMD_READ_STATUS, ReadStatus},
        {CMD_SET_CLOCK, SetClock},
        {CMD_READ_CLOCK, ReadClock},
        {CMD_READ_GEAR_INFO, ReadGearInfo},
        {CMD_UPGRADE_START, UpgradeStart},
        {CMD_UPGRADE_DATA, UpgradeData},
        {CMD_UPGRADE_CHECK, UpgradeCheck},
        {CMD_UPGRADE_REBOOT, UpgradeReboot},
        {CMD_STATUS_POLL, StatusPoll},
        {CMD_READ_RESOURCE_VALUE, ReadResourceValue},
        {CMD_INPUT_PARAMETERS, InputParameters},
        {CMD_READ_INPUT_PARAMETERS, ReadInputParameters},
        {CMD_READ_GEAR_SCAN_RESULTS, ReadGearScanResults},
        {CMD_CHANGE_GEAR_ADDRESS, ChangeGearAddress},
        {CMD_WRITE_LINK, WriteLink},
        {CMD_DELETE_LINK, DeleteLink},
        {CMD_QUERY_LINK_STORE, QueryLinkStore},
        {CMD_WRITE_MODBUS_SERIAL, WriteModbusSerial},
        {CMD_READ_MODBUS_SERIAL, ReadModbusSerial},
        {CMD_MODBUS_MASTER_CODES, ModbusMasterCodes},
        {CMD_SET_REMOTE_PASSWORD, SetRemotePassword},
        {CMD_READ_REMOTE_PASSWORD, ReadRemotePassword},
    };
    return table;
}

// The commands whose refusal is the device's own answer (see Installation::RefusesItself).
const std::map<std::uint8_t, Handler>& Refusals()
{
    // Used in place of Handlers only when Handle is asked to refuse and the command is listed
    // here.
    static const std::map<std::uint8_t, Handler> table = {
        {CMD_WRITE_TABLE_ENTRIES, RefuseTableEntries},
    };
    return table;
}

// The catalogue row of a request whose data have that row's request layout, or null.
const CommandInfo* MatchingRow(const SimFrame& frame)
{
    // Returns the first request row with the frame's command whose layouts are unknown or whose
    // request layout fits the data, or null when none does.
    const CommandInfo* any = nullptr;
    for (const CommandInfo& row : CommandCatalogue()) {
        if (row.code != frame.command || row.kind != CommandKind::Request)
            continue;
        any = &row;
        if (!row.layoutsKnown || LayoutMatches(row.request, frame.data.data(), frame.data.size()))
            return &row;
    }
    (void)any;
    return nullptr;
}

} // namespace

bool Installation::RefusesItself(std::uint8_t command)
{
    return Refusals().count(command) != 0;
}

// Ignores an unknown gateway or command. It takes the reach from the destination and drops set-ups
// received by broadcast and frames for another bus. It then runs the handler for the bus
// controller and/or each controller in list order, so the answers come back in that order. With
// refuse set, a command listed in Refusals runs its refusal handler instead.
std::vector<Answer> Installation::Handle(int gatewayIndex, const SimFrame& frame, bool viaBroadcast, bool refuse)
{
    std::vector<Answer> out;
    if (gatewayIndex < 0 || gatewayIndex >= static_cast<int>(gateways_.size()))
        return out;
    GatewayState& gw = gateways_[gatewayIndex];
    const auto& handlers = refuse && RefusesItself(frame.command) ? Refusals() : Handlers();
    auto handler = handlers.find(frame.command);
    if (handler == handlers.end())
        return out;  // a command these devices do not know: no answer

    const std::uint8_t bus = AddressBus(frame.destination);
    const std::uint8_t device = AddressDevice(frame.destination);
    Reach reach = Reach::One;
    // The set-up address is checked before the bus, so a set-up reaches the gateway whatever bus
    // it is on.
    if (frame.destination == ADDRESS_GATEWAY_SETUP) {
        if (viaBroadcast)
            return out;  // a set-up names one gateway: only its own address is answered
        reach = Reach::Setup;
    } else if (frame.destination == ADDRESS_ALL) {
        reach = Reach::AllBuses;
    } else if (bus != gw.bus) {
        return out;  // another bus's frame: not for this line
    } else if (device == DEVICE_ALL_MASTERS) {
        reach = Reach::AllMasters;
    }

    const CommandInfo* row = MatchingRow(frame);
    auto run = [&](ControllerState* controller) {
        DeviceCommon& d = controller ? controller->spec.device : gw.spec.device;
        Context c{*this, gatewayIndex, gw, controller, d, frame, row, reach, out};
        // With no matching row, no handler runs; only a device addressed on its own refuses, and
        // broadcasts stay silent.
        if (!row) {
            // Data that fit no layout of the command: refused by the device addressed.
            if (reach == Reach::One)
                c.Refuse();
            return;
        }
        handler->second(c);
    };

    switch (reach) {
    case Reach::Setup:
        run(nullptr);
        break;
    // The bus controller runs first, then each controller; MayAnswer lets only the bus
    // controller's reply through, while reports from all of them pass.
    case Reach::AllBuses:
        run(nullptr);
        for (ControllerState& c : gw.controllers)
            run(&c);
        break;
    case Reach::AllMasters:
        for (ControllerState& c : gw.controllers)
            run(&c);
        break;
    case Reach::One:
        // A device address with no controller behind it gives no answer.
        if (device == DEVICE_BUS_CONTROLLER)
            run(nullptr);
        else if (ControllerState* c = FindController(gatewayIndex, bus, device))
            run(c);
        break;
    }
    return out;
}

} // namespace devsim
