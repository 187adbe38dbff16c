// An installation sending resource event reports (0x3A) faster than the receiver takes them,
// with LOGDISPLAYINPUTLOG 1 and the Capture tab shown, through the real port, receiver,
// reply path, device model and main frame logs.
//
// Reports: datagrams sent by the gateway, dropped by the kernel, taken by the receiver (sent
// less dropped), reaching the reply path and dispatched to the model, the largest gap
// of a 5 ms timer on the user-interface thread beyond its period (event-loop latency),
// resident memory at the start, at the end of the flood and after the log lists were
// flushed, and whether a request sent 5 s after the flood was answered. Run time: the flood
// lasts 60 s (first argument: other seconds).
#include "app/LightingApp.h"
#include "app/Wiring.h"
#include "app/mainframe/AppRegistry.h"
#include "app/mainframe/MainFrame.h"
#include "app/output/OutputWnd.h"
#include "link/Link.h"
#include "link/core/SixBitText.h"
#include "link/model/DeviceModel.h"
#include "link/model/DeviceModelEvents.h"
#include "platform/Dispatcher.h"
#include "tests/support/FakeMainFrameShell.h"
#include "platform/ProfileFile.h"
#include "tests/support/FakeLinkShell.h"
#include "tools/bench/BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the kernel dropped for the UDP socket bound to 127.0.0.1:port (its receive buffer was
// full), from /proc/net/udp; -1 when the socket is not listed.
struct SocketCounts {
    long drops = -1;     // datagrams the kernel dropped (its receive buffer was full)
    long queued = -1;    // bytes still waiting in the receive buffer
};

// The kernel's counts for the UDP socket bound to 127.0.0.1:port, from /proc/net/udp.
SocketCounts KernelCounts(std::uint16_t port)
{
    std::ifstream udp("/proc/net/udp");
    std::string line;
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    std::getline(udp, line);  // the heading
    while (std::getline(udp, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, field, last;
        fields >> slot >> local >> remote >> state >> queues;
        if (local != wanted)
            continue;
        while (fields >> field)
            last = field;
        SocketCounts c;
        c.drops = std::atol(last.c_str());
        const auto colon = queues.find(':');
        if (colon != std::string::npos)
            c.queued = std::strtol(queues.c_str() + colon + 1, nullptr, 16);
        return c;
    }
    return {};
}

// Resident memory in MB, whole and by kind (anonymous: the heap and the like; file: pages of
// the program's and libraries' files, code among them).
struct Resident {
    double total = 0, anon = 0, file = 0;
};

Resident ResidentParts()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    Resident r;
    while (status >> key) {
        double kb = 0;
        if (key == "VmRSS:" && status >> kb)
            r.total = kb / 1024.0;
        else if (key == "RssAnon:" && status >> kb)
            r.anon = kb / 1024.0;
        else if (key == "RssFile:" && status >> kb)
            r.file = kb / 1024.0;
        std::getline(status, key);
    }
    return r;
}

void PrintResident(const char* when, const Resident& r, const Resident& start)
{
    std::printf("resident memory %s: %.1f MB (delta %+.1f MB; anonymous %+.1f MB, file pages %+.1f MB)\n", when,
                r.total, r.total - start.total, r.anon - start.anon, r.file - start.file);
}

// A datagram as a gateway sends it: start, frame text, end, six trailer bytes.
std::vector<std::uint8_t> Datagram(std::uint16_t source, std::uint8_t command, std::vector<std::uint8_t> data)
{
    CommandRecord r;
    r.destination = ADDRESS_PC;
    r.source = source;
    r.command = command;
    r.length = static_cast<std::uint8_t>(data.size());
    r.data = data.data();
    std::vector<std::uint8_t> frame = BuildFrame(r);
    std::vector<std::uint8_t> out(2 + SixBitTextLength(frame.size()) + MAC_TRAILER, 0);
    out[0] = FRAME_START;
    const std::size_t n = EncodePayloadText(frame.data(), static_cast<std::uint8_t>(frame.size()), out.data() + 1,
                                            out.size() - 2 - MAC_TRAILER);
    out[1 + n] = FRAME_END;
    out.resize(2 + n + MAC_TRAILER);
    return out;
}

void Pump(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        platform::ProcessUiEvents(5);
}

} // namespace

int main(int argc, char** argv)
{
    const int floodSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InitDispatcher();

    QTemporaryDir dir;
    theApp.basePath = dir.path() + QLatin1Char('/');
    g_softsetPath = theApp.basePath + QStringLiteral("softset.ini");
    appreg::SetRegistryFile(dir.path() + QStringLiteral("/user/Ovelta.ini"));
    SetMainFrameShell(&ProgramMainFrameShell());  // the program's, as the start-up installs it
    testshell::FakeMainFrameShell frameShell;     // without the application's worker threads
    frameShell.stopWorkerThreads = [] {};
    const std::uint16_t pcPort = bench::FreePort();
    const std::uint16_t gwPort = bench::FreePort();
    const std::string ini = QFile::encodeName(g_softsetPath).toStdString();
    for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
             {"SRCPORT", std::to_string(pcPort)}, {"DESPORT", std::to_string(gwPort)}, {"NETIP", "127.0.0.1"},
             {"NETGATEWAY", "2130706433"}, {"NETMASK", "4278190080"}, {"NETMAC", "00-00-00-00-00-00"},
             {"LOGDISPLAYINPUTLOG", "1"}, {"CAPTUREDISPLAY", "1"}})
        platform::WritePrivateProfileString("SOFTWARE", k.c_str(), v.c_str(), ini);

    auto* frame = new CMainFrame();
    if (!frame->LoadFrame()) {
        std::printf("main frame not created\n");
        return 1;
    }
    g_mainFrame = frame;
    frame->resize(1200, 800);
    frame->show();
    frame->KillTimer(3);  // the port is opened here, once
    InitLinkState();
    StartSenderThread();
    theApp.ResetDeviceModel();
    g_deviceModel.buses[0].flags = FLAG_PRESENT;
    g_deviceModel.buses[0].masters[1].flags = FLAG_PRESENT;
    SetGateway(0, gwPort, "127.0.0.2");
    if (!OpenPort(0)) {
        std::printf("port not opened\n");
        return 1;
    }

    // Datagrams that reached the reply path: each one taken by the receiver writes its
    // Capture line there (no request is sent during the flood).
    std::atomic<long> captured{0};
    testshell::FakeLinkShell shell;
    shell->logCapture = [&captured, &program = shell->Replaced()](const QString& line) {
        ++captured;
        program.LogCapture(line);
    };

    std::atomic<long> dispatched{0};
    QObject counter;  // a window of the resource values
    QObject::connect(&ModelEvents(), &DeviceModelEvents::valueChanged, &counter, [&dispatched] { ++dispatched; });

    // The gateway: floods, then answers requests with 'Y'.
    const int gw = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in gwAddr{};
    gwAddr.sin_family = AF_INET;
    gwAddr.sin_port = htons(gwPort);
    inet_pton(AF_INET, "127.0.0.2", &gwAddr.sin_addr);
    ::bind(gw, reinterpret_cast<sockaddr*>(&gwAddr), sizeof gwAddr);
    sockaddr_in pc{};
    pc.sin_family = AF_INET;
    pc.sin_port = htons(pcPort);
    inet_pton(AF_INET, "127.0.0.1", &pc.sin_addr);
    std::atomic<bool> flooding{true}, running{true};
    std::atomic<long> sent{0};
    std::thread gateway([&] {
        std::uint16_t value = 0;
        while (flooding) {
            const auto d = Datagram(MakeDeviceAddress(0, 1), CMD_RESOURCE_EVENT_REPORT,
                                    {3, 1, 2, std::uint8_t(value >> 8), std::uint8_t(value)});
            ++value;
            if (::sendto(gw, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&pc), sizeof pc) > 0)
                ++sent;
        }
        timeval tv{0, 100000};
        ::setsockopt(gw, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::uint8_t buf[256];
        while (running) {
            if (::recv(gw, buf, sizeof buf, 0) > 0) {
                const auto reply = Datagram(MakeDeviceAddress(0, 1), CMD_READ_STATUS, {'Y', 0});
                ::sendto(gw, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&pc), sizeof pc);
            }
        }
    });

    // Event-loop latency.
    QElapsedTimer gapClock;
    double maxGap = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        maxGap = std::max(maxGap, gapClock.nsecsElapsed() / 1e6 - 5.0);
        gapClock.restart();
    });
    // The start is the program with its window shown and painted: the window's first paint
    // (its backing store, fonts, glyph caches) is no part of the flood.
    const Resident rssBeforePaint = ResidentParts();
    Pump(500);
    const Resident rssStart = ResidentParts();
    gapClock.start();
    probe.start();
    Pump(floodSeconds * 1000);
    flooding = false;
    const auto floodEnd = std::chrono::steady_clock::now();
    const Resident rssFlood = ResidentParts();
    // What the socket still holds is taken and dispatched before the counts are read.
    while (std::chrono::steady_clock::now() - floodEnd < std::chrono::milliseconds(4500) &&
           KernelCounts(pcPort).queued != 0)
        Pump(20);
    Pump(200);
    const long dispatchedAtEnd = dispatched.load();
    const long capturedAtEnd = captured.load();
    const SocketCounts counts = KernelCounts(pcPort);
    const long drops = counts.drops;

    // 5 s after the flood: one request, answered?
    while (std::chrono::steady_clock::now() - floodEnd < std::chrono::seconds(5))
        platform::ProcessUiEvents(5);
    bool answered = false;
    PurposeRegistration reg = RegisterPurpose(999, [&](ReplyRecord*) { answered = true; });
    std::uint8_t none = 0;
    CommandRecord rec;
    rec.bus = 0;
    rec.destination = MakeDeviceAddress(0, 1);
    rec.command = CMD_READ_STATUS;
    rec.length = 0;
    rec.data = &none;
    SendRequest req;
    req.requestKind = CMD_READ_STATUS;
    req.purposeId = 999;
    req.command = &rec;
    req.timeoutMs = 1500;
    SendCommand(req);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!answered && std::chrono::steady_clock::now() < deadline)
        platform::ProcessUiEvents(5);
    probe.stop();

    frame->outputWnd->FlushEventLog(0);
    frame->outputWnd->FlushOutputLog(0);
    frame->outputWnd->FlushCaptureLog(0);
    Pump(200);
    const Resident rssFlushed = ResidentParts();
    // Freed heap that the allocator still holds is given back before the second reading.
    malloc_trim(0);
    const Resident rssTrimmed = ResidentParts();

    const long taken = drops >= 0 ? sent.load() - drops : -1;
    std::printf("flood %d s: sent %ld datagrams, dropped by the kernel (receive buffer full) %ld\n", floodSeconds,
                sent.load(), drops);
    std::printf("taken by the receiver %ld, reached the reply path %ld, dispatched to the model %ld (%.1f/s)\n",
                taken, capturedAtEnd, dispatchedAtEnd, dispatchedAtEnd / double(floodSeconds));
    std::printf("every datagram taken dispatched: %s\n",
                taken == capturedAtEnd && capturedAtEnd == dispatchedAtEnd ? "yes" : "no");
    std::printf("max event-loop latency %.1f ms\n", maxGap);
    std::printf("resident memory before the window's first paint: %.1f MB; the paint added %.1f MB\n",
                rssBeforePaint.total, rssStart.total - rssBeforePaint.total);
    std::printf("resident memory at the start: %.1f MB (anonymous %.1f MB, file pages %.1f MB)\n", rssStart.total,
                rssStart.anon, rssStart.file);
    PrintResident("at the end of the flood", rssFlood, rssStart);
    PrintResident("after the log lists flushed", rssFlushed, rssStart);
    PrintResident("after the flush, freed heap returned", rssTrimmed, rssStart);
    std::printf("socket receive buffer still holding %ld bytes when counted\n", counts.queued);
    std::printf("request 5 s after the flood answered: %s\n", answered ? "yes" : "no");

    running = false;
    gateway.join();
    ::close(gw);
    ClosePort();
    g_linkStopping = 1;
    StopLinkThreads();
    g_mainFrame = nullptr;
    delete frame;
    return 0;
}
