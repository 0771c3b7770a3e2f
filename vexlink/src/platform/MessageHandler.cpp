/*
 * Keeps one process-wide handler and its context, which passToMessageHandler forwards text to when
 * set, returning false otherwise.
 */
#include "platform/MessageHandler.h"

#include "platform/CommApi.h"

namespace vexlink::platform {

namespace {

void (*messageHandler)(const char*, void*) = nullptr;
void* messageContext = nullptr;

}  // namespace

void SetMessageHandler(void (*handler)(const char*, void*), void* context) {
    messageHandler = handler;
    // Removing the handler also drops its context, so no stale context outlives it.
    messageContext = handler ? context : nullptr;
}

bool passToMessageHandler(const char* text) {
    if (!messageHandler) return false;
    messageHandler(text, messageContext);
    return true;
}

}  // namespace vexlink::platform
