// The link: open, identify, detect, switch speed, send, purge and close.
#include <vexlink/Vexlink.h>

#include "Protocol.h"
#include "ReadTiming.h"
#include "platform/CommApi.h"

#include <cstring>

using namespace vexlink;
using namespace vexlink::platform;

namespace {

// Sends the tracker its speed command, then sets the port to `to` bit/s, 8N1. Acts only when
// currentSpeed is exactly `from`.
int switchSpeed(Vexlink& link, int from, int to, const char* command) {
    // Anything other than exactly `from` counts as already switched and returns 1 with nothing
    // sent, so Set9600 at 9600 or Set19200 at 19200 is harmless.
    if (link.currentSpeed != from) return 1;
    link.SendToPort(command);
    link.GetDCB();
    link.dcb.BaudRate = static_cast<DWORD>(to);
    link.dcb.ByteSize = 8;
    link.dcb.Parity = NOPARITY;
    link.dcb.StopBits = ONESTOPBIT;
    // SetCommState applies the speed only once the command byte has left the port.
    if (!SetCommState(link.comHandle, &link.dcb)) {
        link.errMsgBox(protocol::kMsgInitFailed);
        return 0;
    }
    link.currentSpeed = to;
    return 1;
}

}  // namespace

int Vexlink::OpenCom(const char* portName) {
    comHandle = CreateFileA(portName);
    if (comHandle == INVALID_HANDLE_VALUE) return 0;

    const COMMTIMEOUTS timeouts = timing::linkTimeouts();
    SetCommTimeouts(comHandle, &timeouts);

    Set9600();
    if (checkForKorvisor()) {
        // ifBusy at 1 makes AutoDetectComPort refuse to scan while a port is held.
        ifBusy = 1;
        return 1;
    }
    CloseCom(comHandle);
    currentSpeed = 19200;
    return 0;
}

int Vexlink::checkForKorvisor() {
    SendToPort(protocol::kUponRequest);
    Sleep(timing::kAfterModeMs);
    ResetFIFO();
    std::memset(dataBuffer, 0, sizeof dataBuffer);
    if (!SendToPort(protocol::kIdentify)) return 0;
    Sleep(timing::kAfterIdentifyMs);
    // strcmp relies on the zeroing of dataBuffer above to end the reply text.
    if (!ReadFile(comHandle, dataBuffer, protocol::kIdReplyLength, &bytesRead)) return 0;
    return std::strcmp(reinterpret_cast<const char*>(dataBuffer), protocol::kIdReply) == 0 ? 1 : 0;
}

int Vexlink::AutoDetectComPort() {
    static const char* const kPorts[] = {"COM1", "COM2", "COM3", "COM4"};
    if (ifBusy == 1) {
        errMsgBox(protocol::kMsgBusy);
        return 0;
    }
    // COM1 to COM4 are tried in order, and the first port whose tracker identifies wins.
    for (int n = 1; n <= 4; ++n) {
        if (OpenCom(kPorts[n - 1]) == 1) {
            portId = n;
            return n;
        }
    }
    errMsgBox(protocol::kMsgNotFound);
    return 0;
}

int Vexlink::CloseCom(HANDLE port) {
    // The reset byte's write result is ignored. ifBusy and portId are cleared only when the handle
    // really closes.
    WriteFile(port, protocol::kReset, 1, &bytesRead);
    if (!CloseHandle(port)) return 0;
    ifBusy = 0;
    portId = 0;
    return 1;
}

void Vexlink::CloseCom() {
    // This overload sends no reset byte and leaves ifBusy set. With portId at 0 it does nothing,
    // even if a handle is open.
    if (portId == 0) return;
    if (!CloseHandle(comHandle)) errMsgBox(protocol::kMsgCantClose);
}

int Vexlink::Set9600() { return switchSpeed(*this, 19200, 9600, protocol::kSpeed9600); }

int Vexlink::Set19200() { return switchSpeed(*this, 9600, 19200, protocol::kSpeed19200); }

int Vexlink::GetDCB() { return GetCommState(comHandle, &dcb) ? 1 : 0; }

int Vexlink::SendToPort(const char* text) {
    if (text == nullptr) return 0;
    // Only the first character of `text` goes out. bytesRead takes the written count, which
    // callers check after SetSamplingRate.
    return WriteFile(comHandle, text, 1, &bytesRead) ? 1 : 0;
}

void Vexlink::ResetFIFO() {
    PurgeComm(comHandle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
}
