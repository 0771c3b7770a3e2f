/*
 * Keeps a process-wide set of claimed devices, each keyed by the pair that stat reports for it, so
 * that two names for one device collide. A device node's key is (0, st_rdev); any other file's key
 * is (st_dev + 1, st_ino). The mutex guards the set across threads, and each PortClaim holds at
 * most one key.
 */
#include "Claims.h"

#include <vexlink/Ports.h>

#include <sys/stat.h>

#include <mutex>
#include <set>

namespace vexlink_python {

namespace {

std::mutex claimsMutex;
// The set is never deleted, so a release run from a destructor during exit still finds it.
std::set<std::pair<unsigned long long, unsigned long long>>& claims() {
    static auto* held = new std::set<std::pair<unsigned long long, unsigned long long>>();
    return *held;
}

}  // namespace

bool PortClaim::claim(const std::string& port) {
    // Drops any earlier claim first, so a claim that fails leaves the object holding nothing.
    release();
    const vexlink::ResolvedPort resolved = vexlink::resolvePort(port);
    struct stat info {};
    if (resolved.path.empty() || ::stat(resolved.path.c_str(), &info) != 0) return true;
    // A device node by the device it stands for; anything else by its file.
    const auto device = S_ISCHR(info.st_mode)
                            ? std::pair<unsigned long long, unsigned long long>(0, info.st_rdev)
                            : std::pair<unsigned long long, unsigned long long>(info.st_dev + 1,
                                                                                 info.st_ino);
    std::lock_guard lock(claimsMutex);
    // A duplicate key means another claim in this process holds the device.
    if (!claims().insert(device).second) return false;
    device_ = device;
    return true;
}

void PortClaim::release() {
    if (!device_) return;
    std::lock_guard lock(claimsMutex);
    claims().erase(*device_);
    device_.reset();
}

}  // namespace vexlink_python
