// gyrodesk-probe: looks at and works the windows of a running gyrodesk.exe from outside, as a
// user's eyes and keyboard would: scripts/test-windows.sh runs it under Wine beside the program.
// Windows are found by caption among the dialogs on the screen, controls by id.
//
//   wait CAPTION [SECONDS]       until a visible dialog (or other top-level window) has that
//                                caption (default 10 s)
//   gone CAPTION [SECONDS]       until none has
//   text CAPTION ID              prints the control's text
//   state CAPTION [ID]           prints "checked" or "unchecked", then "enabled" or "disabled"
//                                (the control's, else the window's)
//   rect CAPTION [ID]            prints the screen rectangle: left top width height (the
//                                control's, else the whole window's)
//   click CAPTION ID             clicks the button (BM_CLICK, queued: a click that opens a box
//                                does not hold the probe)
//   key CAPTION VK               presses and releases virtual key VK (decimal) in the control
//                                that has the focus
//   menu CAPTION ID              picks system-menu item ID, as the system menu does
// Exits 0 when done, 1 when the window or control is not there, 2 on a usage error.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::wstring Widen(const char* text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length > 0 ? length - 1 : 0));
    return wide;
}

std::string Narrow(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), narrow.data(),
                        size, nullptr, nullptr);
    return narrow;
}

// A visible dialog with that caption, else any visible top-level window with it (the live plot).
HWND FindDialog(const std::wstring& caption) {
    HWND window = FindWindowW(L"#32770", caption.c_str());
    if (!window || !IsWindowVisible(window)) window = FindWindowW(nullptr, caption.c_str());
    return window && IsWindowVisible(window) ? window : nullptr;
}

bool WaitFor(const std::wstring& caption, double seconds, bool present) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        if ((FindDialog(caption) != nullptr) == present) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::wstring WindowText(HWND window) {
    wchar_t buffer[512] = {};
    // Across processes WM_GETTEXT is answered by the control's own thread.
    SendMessageW(window, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

int Usage() {
    std::fputs("usage: gyrodesk-probe wait|gone|text|state|rect|click|key|menu CAPTION [ARG]\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    const std::wstring caption = Widen(argv[2]);
    const char* arg = argc > 3 ? argv[3] : nullptr;

    if (command == "wait" || command == "gone")
        return WaitFor(caption, arg ? std::atof(arg) : 10.0, command == "wait") ? 0 : 1;

    HWND dialog = FindDialog(caption);
    if (!dialog) {
        std::fprintf(stderr, "no window '%s'\n", argv[2]);
        return 1;
    }
    if (command == "menu" && arg) {
        PostMessageW(dialog, WM_SYSCOMMAND, static_cast<WPARAM>(std::strtoul(arg, nullptr, 0)), 0);
        return 0;
    }
    if (command == "key" && arg) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        const DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
        HWND target = GetGUIThreadInfo(thread, &info) && info.hwndFocus ? info.hwndFocus : dialog;
        const WPARAM key = static_cast<WPARAM>(std::atoi(arg));
        PostMessageW(target, WM_KEYDOWN, key, 1);
        PostMessageW(target, WM_KEYUP, key, 0xC0000001);
        return 0;
    }
    HWND target = dialog;
    if ((command != "rect" && command != "state") || arg) {
        if (!arg) return Usage();
        target = GetDlgItem(dialog, std::atoi(arg));
        if (!target) {
            std::fprintf(stderr, "no control %s in '%s'\n", arg, argv[2]);
            return 1;
        }
    }
    if (command == "text") {
        std::printf("%s\n", Narrow(WindowText(target)).c_str());
    } else if (command == "state") {
        const LRESULT check = SendMessageW(target, BM_GETCHECK, 0, 0);
        std::printf("%s %s\n", check == BST_CHECKED ? "checked" : "unchecked",
                    IsWindowEnabled(target) ? "enabled" : "disabled");
    } else if (command == "rect") {
        RECT rect{};
        GetWindowRect(target, &rect);
        std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top);
    } else if (command == "click") {
        PostMessageW(target, BM_CLICK, 0, 0);
    } else {
        return Usage();
    }
    return 0;
}
