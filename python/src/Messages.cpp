/*
 * Collects the library's message texts in a queue guarded by a mutex, so that a handler running on
 * any thread only appends. flushMessages takes the whole queue out under the lock and logs outside
 * it.
 */
#include "Messages.h"

#include <vexlink/Vexlink.h>

#include <pybind11/pybind11.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace vexlink_python {

namespace {

std::mutex queueMutex;
std::vector<std::string>& queue() {
    static auto* texts = new std::vector<std::string>();  // outlives every port worker
    return *texts;
}

void queueText(const char* text, void*) {
    std::lock_guard lock(queueMutex);
    // A null text is queued as an empty string.
    queue().emplace_back(text ? text : "");
}

std::vector<std::string> takeQueue() {
    std::lock_guard lock(queueMutex);
    // The queue is swapped for an empty one, so the lock is held only for the swap and never while
    // logging.
    return std::exchange(queue(), {});
}

}  // namespace

void queueMessage(const std::string& text) { queueText(text.c_str(), nullptr); }

void installMessageHandler() { Vexlink::SetMessageHandler(&queueText); }

void flushMessages() {
    const auto texts = takeQueue();
    if (texts.empty()) return;
    py::object logger = py::module_::import("logging").attr("getLogger")("vexlink");
    // With "%s", a percent sign in the text is not taken as a format directive.
    for (const auto& text : texts) logger.attr("warning")("%s", text);
}

void discardMessages() { takeQueue(); }

}  // namespace vexlink_python
