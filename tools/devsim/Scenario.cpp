/*
 * Turns a JSON scenario text into a Scenario: ports, pace, the PC address, the gateways with their
 * controllers and gear, the faults and the timed reports. Each helper reads an optional key and
 * falls back to a default when the key is missing or null. Numbers may be JSON integers, strings
 * or booleans. A bad or out-of-range value throws std::runtime_error, and ParseScenario catches
 * every exception, passes its message back through error and returns nullopt. LoadScenarioFile
 * reads a whole file and hands the text to ParseScenario.
 */
#include "tools/devsim/Scenario.h"

#include "platform/UdpSocket.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>

namespace devsim {
namespace {

using nlohmann::json;

// Accepts an unsigned or non-negative integer, a boolean (1 or 0) or a numeric string. Floats,
// negatives, arrays and objects throw, with `what` naming the key in the message.
std::uint64_t NumberOf(const json& v, const char* what)
{
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>();
    if (v.is_number_integer()) {
        auto n = v.get<std::int64_t>();
        if (n < 0)
            throw std::runtime_error(std::string("negative number for ") + what);
        return static_cast<std::uint64_t>(n);
    }
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        std::size_t used = 0;
        std::uint64_t n = 0;
        try {
            // Base 0 lets a string pick its own base: "0x10" reads as 16 and "010" as 8.
            n = std::stoull(s, &used, 0);
        } catch (const std::exception&) {
            used = 0;
        }
        // used == 0 covers both a string that stoull rejects and an empty one. Any leftover
        // characters, as in "12a", are refused as well.
        if (used == 0 || used != s.size())
            throw std::runtime_error(std::string("not a number for ") + what + ": " + s);
        return n;
    }
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    throw std::runtime_error(std::string("not a number for ") + what);
}

// Reads an optional unsigned field and checks it against T's maximum, so Num<std::uint8_t> with
// 300 throws while 255 passes.
template <typename T>
T Num(const json& j, const char* key, T def)
{
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return def;
    const std::uint64_t n = NumberOf(*it, key);
    if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        throw std::runtime_error(std::string("number out of range for ") + key);
    return static_cast<T>(n);
}

// A JSON integer is read directly, so negative values such as secondPort -1 or count -1 get
// through. Strings and booleans go through NumberOf, which allows no negatives.
int Int(const json& j, const char* key, int def)
{
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return def;
    if (it->is_number_integer())
        return it->get<int>();
    return static_cast<int>(NumberOf(*it, key));
}

bool Bool(const json& j, const char* key, bool def)
{
    auto it = j.find(key);
    // get<bool> throws nlohmann's type_error for a value that is not a boolean, and ParseScenario
    // turns that into a failed parse.
    return it == j.end() || it->is_null() ? def : it->get<bool>();
}

std::string Text(const json& j, const char* key, const std::string& def = {})
{
    auto it = j.find(key);
    return it == j.end() || it->is_null() ? def : it->get<std::string>();
}

// Each element must come out in 0..255. A missing or null key gives an empty vector, which several
// callers then pad out to a fixed size.
std::vector<std::uint8_t> Bytes(const json& j, const char* key)
{
    std::vector<std::uint8_t> out;
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return out;
    for (const json& b : *it) {
        const std::uint64_t n = NumberOf(b, key);
        if (n > 255)
            throw std::runtime_error(std::string("byte out of range in ") + key);
        out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

// Each slot's space, available and state fields default to 0 when missing.
std::vector<TableSlot> Slots(const json& j, const char* key)
{
    std::vector<TableSlot> out;
    auto it = j.find(key);
    if (it == j.end())
        return out;
    for (const json& s : *it)
        out.push_back({Num<std::uint8_t>(s, "space", 0), Num<std::uint8_t>(s, "available", 0),
                       Num<std::uint8_t>(s, "state", 0)});
    return out;
}

// The caller supplies the default device type: 0xA0 for a gateway and 0xA1 for a controller.
DeviceCommon Device(const json& j, std::uint8_t defaultType)
{
    DeviceCommon d;
    d.deviceType = Num<std::uint8_t>(j, "deviceType", defaultType);
    d.version = Num<std::uint8_t>(j, "version", 1);
    // The serial keeps only its low 24 bits, so 0x12345678 becomes 0x345678.
    d.serial = Num<std::uint32_t>(j, "serial", 0) & 0xFFFFFF;
    d.status = Num<std::uint8_t>(j, "status", 0);
    d.timingState = Num<std::uint8_t>(j, "timingState", 0);
    if (auto it = j.find("linkStore"); it != j.end()) {
        // The link store's maximum defaults to 200 only when a "linkStore" object is present;
        // without one, DeviceCommon's own defaults stay.
        d.linkStore.maximum = Num<std::uint8_t>(*it, "maximum", 200);
        d.linkStore.used = Num<std::uint8_t>(*it, "used", 0);
    }
    d.tables = Slots(j, "tables");
    d.sequences = Slots(j, "sequences");
    d.sequenceMaximum = Num<std::uint8_t>(j, "sequenceMaximum", 0);
    if (auto it = j.find("resources"); it != j.end())
        for (const json& r : *it)
            d.resources.push_back({Num<std::uint8_t>(r, "number", 0), Num<std::uint16_t>(r, "value", 0),
                                   r.contains("event") ? static_cast<int>(Num<std::uint8_t>(r, "event", 0)) : -1});
    if (auto it = j.find("modbus"); it != j.end())
        for (const json& m : *it) {
            const ModbusSerial defaults;
            // Entries are keyed by resource number, so a later entry for the same resource
            // replaces an earlier one. Fields left out take ModbusSerial's defaults.
            d.modbus[Num<std::uint8_t>(m, "resource", 0)] = {
                Num<std::uint8_t>(m, "baudRate", defaults.baudRate), Num<std::uint8_t>(m, "dataBits", defaults.dataBits),
                Num<std::uint8_t>(m, "parity", defaults.parity), Num<std::uint8_t>(m, "stopBits", defaults.stopBits)};
        }
    d.upgradeVersion = Num<std::uint8_t>(j, "upgradeVersion", 0);
    if (j.contains("inputParameterDefault")) {
        d.inputParameterDefault = Bytes(j, "inputParameterDefault");
        // When the key is given it must hold exactly 7 bytes; when it is absent the field stays as
        // DeviceCommon leaves it.
        if (d.inputParameterDefault.size() != 7)
            throw std::runtime_error("inputParameterDefault needs 7 bytes");
    }
    return d;
}

KeySettings Key(const json& j)
{
    // Every field left out keeps KeySettings' own initial value, because that value is passed in
    // as the default.
    KeySettings k;
    k.target = Num<std::uint8_t>(j, "target", k.target);
    k.onValue = Num<std::uint8_t>(j, "onValue", k.onValue);
    k.shortPress = Num<std::uint8_t>(j, "shortPress", k.shortPress);
    k.longPress = Num<std::uint8_t>(j, "longPress", k.longPress);
    k.report = Num<std::uint8_t>(j, "report", k.report);
    k.coolest = Num<std::uint16_t>(j, "coolest", k.coolest);
    k.warmest = Num<std::uint16_t>(j, "warmest", k.warmest);
    return k;
}

// A signed word: a number -32768..65535 (65535 and -1 are the same word).
std::int16_t Word(const json& j, const char* key, std::int16_t def)
{
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return def;
    if (!it->is_number_integer())
        throw std::runtime_error(std::string("not a number: ") + key);
    const long long v = it->get<long long>();
    if (v < -32768 || v > 65535)
        throw std::runtime_error(std::string("number out of range for ") + key);
    // The value is reduced to its 16-bit pattern and read as signed: 65535 becomes -1 and 40000
    // becomes -25536. Unlike Num, numeric strings are refused here.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF));
}

SensorSettings Sensor(const json& j)
{
    SensorSettings s;
    // mode keeps its low 3 bits and report its low bit, so a mode of 9 becomes 1.
    s.mode = Num<std::uint8_t>(j, "mode", s.mode) & 7;
    s.report = Num<std::uint8_t>(j, "report", s.report) & 1;
    s.luxMin = Word(j, "luxMin", s.luxMin);
    s.luxMax = Word(j, "luxMax", s.luxMax);
    s.trigger = Word(j, "trigger", s.trigger);
    s.timingReport = Num<std::uint8_t>(j, "timingReport", s.timingReport);
    s.luxDeviation = Num<std::uint8_t>(j, "luxDeviation", s.luxDeviation);
    s.controlAddress = Num<std::uint8_t>(j, "controlAddress", s.controlAddress);
    s.pirLevel = Num<std::uint8_t>(j, "pirLevel", s.pirLevel);
    s.delay1 = Word(j, "delay1", s.delay1);
    s.level1 = Num<std::uint8_t>(j, "level1", s.level1);
    s.delay2 = Word(j, "delay2", s.delay2);
    s.level2 = Num<std::uint8_t>(j, "level2", s.level2);
    s.k = Num<std::uint16_t>(j, "k", s.k);
    s.b = Word(j, "b", s.b);
    return s;
}

InputDeviceSpec Input(const json& j, std::uint8_t deviceType)
{
    InputDeviceSpec in;
    if (auto it = j.find("keys"); it != j.end())
        for (const json& k : *it)
            in.keys.push_back(Key(k));
    // Only when no keys are listed does a device of type 0xE4 get 4 default keys and one of type
    // 0xE0 get 16.
    if (in.keys.empty() && (deviceType == 0xE0 || deviceType == 0xE4))
        in.keys.resize(deviceType == 0xE4 ? 4 : 16);
    // Fade time and fade rate keep their low 4 bits.
    in.fadeTime = Num<std::uint8_t>(j, "fadeTime", in.fadeTime) & 0x0F;
    in.fadeRate = Num<std::uint8_t>(j, "fadeRate", in.fadeRate) & 0x0F;
    in.report = Num<std::uint8_t>(j, "report", in.report);
    if (auto it = j.find("sensor"); it != j.end())
        in.sensor = Sensor(*it);
    in.silent = Bool(j, "silent", false);
    in.silentTo = Bytes(j, "silentTo");
    in.waitingTo = Bytes(j, "waitingTo");
    in.answerWrites = Bytes(j, "answerWrites");
    return in;
}

GearSpec Gear(const json& j)
{
    GearSpec g;
    g.shortAddress = Num<std::uint8_t>(j, "shortAddress", 0);
    // A short address must be 0..63, or 255 for gear that has none yet.
    if (g.shortAddress > 63 && g.shortAddress != 255)
        throw std::runtime_error("gear short address above 63 (255: none yet)");
    // The random address keeps its low 24 bits.
    g.randomAddress = Num<std::uint32_t>(j, "randomAddress", 0) & 0xFFFFFF;
    g.deviceType = Num<std::uint8_t>(j, "deviceType", 6);
    g.groups = Num<std::uint16_t>(j, "groups", 0);
    g.level = Num<std::uint8_t>(j, "level", 0);
    g.minLevel = Num<std::uint8_t>(j, "minLevel", 1);
    g.maxLevel = Num<std::uint8_t>(j, "maxLevel", 254);
    g.failure = Num<std::uint8_t>(j, "failure", 0) & 3;
    // status is written only when given, so GearSpec's default survives otherwise.
    if (j.contains("status"))
        g.status = Num<std::uint8_t>(j, "status", 0);
    g.scenes = Bytes(j, "scenes");
    // The scenes are padded to 16 with 255, and a longer list is cut to 16.
    g.scenes.resize(16, 255);
    g.gearInfo = Bytes(j, "gearInfo");
    // gearInfo is padded with 0 or cut to exactly 7 bytes.
    g.gearInfo.resize(7, 0);
    if (auto it = j.find("registers"); it != j.end())
        for (auto r = it->begin(); r != it->end(); ++r) {
            // JSON object keys are strings, so they go through NumberOf's string path: "112" and
            // "0x70" name the same register.
            const std::uint64_t reg = NumberOf(json(r.key()), "register");
            if (reg > 255)
                throw std::runtime_error("register number above 255");
            // The register value is cast to 16 bits without a range check.
            g.registers[static_cast<std::uint8_t>(reg)] = static_cast<std::uint16_t>(NumberOf(r.value(), "register value"));
        }
    if (auto it = j.find("dt8Variables"); it != j.end())
        for (auto v = it->begin(); v != it->end(); ++v) {
            const std::uint64_t selector = NumberOf(json(v.key()), "DT8 variable");
            if (selector > 0xFFFF)
                throw std::runtime_error("DT8 variable selector above 65535");
            g.dt8Variables[static_cast<std::uint16_t>(selector)] =
                static_cast<std::uint16_t>(NumberOf(v.value(), "DT8 variable value"));
        }
    g.present = Bool(j, "present", true);
    // Gear gets input settings when it has an "input" object, or default ones when its device type
    // counts as an input device.
    if (auto it = j.find("input"); it != j.end())
        g.input = Input(*it, g.deviceType);
    else if (IsInputDeviceType(g.deviceType))
        g.input = Input(json::object(), g.deviceType);
    return g;
}

} // namespace

// Only these exact, case-sensitive names are recognised; anything else gives nullopt.
std::optional<FaultMode> ParseFaultMode(const std::string& name)
{
    static const std::map<std::string, FaultMode> modes = {
        {"silent", FaultMode::Silent},           {"refuse", FaultMode::Refuse},
        {"late", FaultMode::Late},               {"twice", FaultMode::Twice},
        {"fromGateway", FaultMode::FromGateway}, {"fromPort", FaultMode::FromPort},
        {"fromAddress", FaultMode::FromAddress}, {"wrongSource", FaultMode::WrongSource},
        {"wrongLength", FaultMode::WrongLength}, {"badCrc", FaultMode::BadCrc},
    };
    auto it = modes.find(name);
    if (it == modes.end())
        return std::nullopt;
    return it->second;
}

std::optional<Scenario> ParseScenario(const std::string& text, std::string* error)
{
    try {
        const json j = json::parse(text);
        Scenario s;
        s.name = Text(j, "name");
        s.port = Num<std::uint16_t>(j, "port", 0);
        // The default is -1, and the range check allows -1..65535.
        s.secondPort = Int(j, "secondPort", -1);
        if (s.secondPort < -1 || s.secondPort > 65535)
            throw std::runtime_error("second port out of range");
        // The pace defaults to 12 ms.
        s.paceMs = Int(j, "paceMs", 12);
        s.pcAddress = Text(j, "pc");
        // j.at throws when "gateways" is missing, and the whole parse then fails; the same holds
        // for each gateway's "address".
        for (const json& g : j.at("gateways")) {
            GatewaySpec gs;
            gs.address = g.at("address").get<std::string>();
            gs.bus = Num<std::uint8_t>(g, "bus", 0);
            if (gs.bus > 31)
                throw std::runtime_error("gateway bus above 31");
            gs.hearsBroadcast = Bool(g, "hearsBroadcast", true);
            if (g.contains("mac")) {
                gs.mac = Bytes(g, "mac");
                // A MAC that is given is padded with 0 or cut to 6 bytes.
                gs.mac.resize(6, 0);
            }
            gs.password = Text(g, "password", "000000");
            // The password is padded with '0' or cut to 6 characters, so "12" becomes "120000".
            gs.password.resize(6, '0');
            gs.name = Text(g, "name");
            if (g.contains("mask")) {
                // The mask must parse as a dotted IPv4 address; without the key, GatewaySpec's
                // default stays.
                auto mask = platform::ParseIpv4(Text(g, "mask"));
                if (!mask)
                    throw std::runtime_error("gateway mask is no dotted address");
                gs.mask = *mask;
            }
            gs.defaultGateway = Text(g, "defaultGateway");
            // An empty defaultGateway is allowed; any other value must be a dotted IPv4 address.
            if (!gs.defaultGateway.empty() && !platform::ParseIpv4(gs.defaultGateway))
                throw std::runtime_error("gateway defaultGateway is no dotted address");
            gs.device = Device(g, 0xA0);
            if (auto it = g.find("controllers"); it != g.end())
                for (const json& c : *it) {
                    ControllerSpec cs;
                    cs.address = Num<std::uint8_t>(c, "address", 0);
                    // The controller's bus is written only when given, and likewise its
                    // projectAddress below; otherwise ControllerSpec's defaults stay.
                    if (c.contains("bus"))
                        cs.bus = Num<std::uint8_t>(c, "bus", 0);
                    cs.configPin = Bool(c, "configPin", false);
                    cs.device = Device(c, 0xA1);
                    // A gear search takes 300 ms unless the scenario says otherwise.
                    cs.gearScanMs = Num<std::uint32_t>(c, "gearScanMs", 300);
                    cs.scanAnswerMs = Num<std::uint32_t>(c, "scanAnswerMs", 0);
                    cs.inProject = Bool(c, "inProject", true);
                    if (c.contains("projectAddress"))
                        cs.projectAddress = Num<std::uint8_t>(c, "projectAddress", 0);
                    if (auto gi = c.find("gear"); gi != c.end())
                        for (const json& gear : *gi)
                            cs.gear.push_back(Gear(gear));
                    gs.controllers.push_back(std::move(cs));
                }
            s.gateways.push_back(std::move(gs));
        }
        if (auto it = j.find("faults"); it != j.end())
            for (const json& f : *it) {
                FaultSpec fs;
                fs.command = Num<std::uint8_t>(f, "command", 0);
                if (f.contains("device"))
                    fs.device = Num<std::uint16_t>(f, "device", 0);
                // A fault with no mode is "silent". The error message shows the raw mode text.
                auto mode = ParseFaultMode(Text(f, "mode", "silent"));
                if (!mode)
                    throw std::runtime_error("unknown fault mode " + Text(f, "mode"));
                fs.mode = *mode;
                fs.delayMs = Int(f, "delayMs", 0);
                fs.gateway = Int(f, "gateway", 0);
                fs.port = Num<std::uint16_t>(f, "port", 0);
                fs.address = Text(f, "address");
                fs.source = Num<std::uint16_t>(f, "source", 0);
                fs.length = Int(f, "length", 0);
                // The count defaults to -1.
                fs.count = Int(f, "count", -1);
                // leadingData is written only when the key is present, so an empty list given
                // explicitly is still stored.
                if (f.contains("leadingData"))
                    fs.leadingData = Bytes(f, "leadingData");
                s.faults.push_back(fs);
            }
        if (auto it = j.find("reports"); it != j.end())
            for (const json& r : *it) {
                ReportSpec rs;
                rs.gateway = Int(r, "gateway", 0);
                rs.source = Num<std::uint16_t>(r, "source", 0);
                rs.command = Num<std::uint8_t>(r, "command", 0);
                rs.data = Bytes(r, "data");
                rs.afterMs = Int(r, "afterMs", 0);
                // everyMs of 0 or less makes a one-shot report, which ReportSchedule::TakeDue
                // sends once and then drops.
                rs.everyMs = Int(r, "everyMs", 0);
                s.reports.push_back(std::move(rs));
            }
        return s;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return std::nullopt;
    }
}

std::optional<Scenario> LoadScenarioFile(const std::string& path, std::string* error)
{
    // Binary mode hands the bytes to the parser unchanged. A file that cannot be opened fails
    // before any parsing.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot read " + path;
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseScenario(ss.str(), error);
}

} // namespace devsim
