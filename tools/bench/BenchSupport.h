#pragma once
// What the benchmarks share: a free loopback port, a program folder's softset.ini that points
// the link at the simulator on loopback, and the median of a run's figures.
#include "common/AppSettings.h"
#include "platform/ProfileFile.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bench {

// A UDP port on 127.0.0.1 that was free a moment ago.
inline std::uint16_t FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    socklen_t len = sizeof(sa);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(fd);
    return ntohs(sa.sin_port);
}

// g_softsetPath := folder/softset.ini, with the link's own port free and the simulator's port.
inline void WriteLoopbackSettings(const QString& folder, std::uint16_t simulatorPort)
{
    g_softsetPath = folder + QStringLiteral("/softset.ini");
    const std::string ini = QFile::encodeName(g_softsetPath).toStdString();
    const std::pair<const char*, std::string> settings[] = {
        {"SRCPORT", std::to_string(FreePort())}, {"DESPORT", std::to_string(simulatorPort)},
        {"NETIP", "127.0.0.1"}, {"NETGATEWAY", "2130706433"}, {"NETMASK", "4278190080"},
        {"NETMAC", "00-00-00-00-00-00"}};
    for (const auto& [key, value] : settings)
        platform::WritePrivateProfileString("SOFTWARE", key, value.c_str(), ini);
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace bench
