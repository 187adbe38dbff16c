#pragma once
// The device resource a settings page of the resource sheet works on, as the properties pane
// hands it over when the page is made, and the ID text of the pane's anchor row.
#include <QString>

#include <cstdint>

struct ResourcePageTarget {
    std::uint8_t bus = 0;
    std::uint8_t master = 0;
    std::uint8_t address = 0;
    std::uint8_t resource = 0;
    QString idText;  // the anchor row's ID text, e.g. "B0M0R2"

    std::uint32_t Destination() const { return (static_cast<std::uint32_t>(bus) << 8) | master; }
};
