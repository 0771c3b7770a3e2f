/*
 * Points a fixed path at a pseudo-terminal's slave device with a symbolic link, and later removes
 * it. pointLink never replaces an existing entry. removeLink deletes the link only while it still
 * points at the target it was given, so a link that another run made or repointed stays.
 */
#include "DeviceLink.h"

#include <vexlink/Ports.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <unistd.h>

namespace korvisor {

namespace {

// readlink does not null-terminate, so the returned length sizes the string. A failure (not a
// link, or missing) or an empty target gives "", which never matches a non-empty target.
std::string linkTarget(const std::string& path) {
    char buf[4096];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

void pointLink(const std::string& path, const std::string& target) {
    // symlink never replaces anything, so the check and the making are one step.
    if (symlink(target.c_str(), path.c_str()) == 0) return;
    const int e = errno;
    if (e == EEXIST)
        throw std::system_error(e, std::generic_category(),
                                "cannot create link " + vexlink::escapeText(path) +
                                    ": it exists, and is not this simulator's "
                                    "(remove it if a run that was killed left it)");
    throw std::system_error(e, std::generic_category(), "cannot create link " + vexlink::escapeText(path));
}

void removeLink(const std::string& path, const std::string& target) {
    if (!path.empty() && !target.empty() && linkTarget(path) == target) unlink(path.c_str());
}

}  // namespace korvisor
