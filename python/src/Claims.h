// The ports this process holds, by device: a second Tracker on one of them (by any of its
// names) is refused as open already in this process, not as held by another program.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vexlink_python {

class PortClaim {
public:
    PortClaim() = default;
    // Claims the device that port stands for. False when this process holds it already; true
    // without a claim when the name stands for no device (the open then says why).
    bool claim(const std::string& port);
    // Gives the device up again, if claimed.
    void release();
    ~PortClaim() { release(); }
    PortClaim(const PortClaim&) = delete;
    PortClaim& operator=(const PortClaim&) = delete;

private:
    std::optional<std::pair<unsigned long long, unsigned long long>> device_;
};

}  // namespace vexlink_python
