// Looks at the running program from outside, for the end-to-end tests: reads
// commands on stdin, one per line, and answers each with one line on stdout.
//
//   find MS          wait up to MS ms for a dialog not found before, shown and ready for
//                    input, which becomes the current one; answers "HWND PID EXE" or "none"
//   use HWND         makes an earlier found dialog the current one again; answers "1"
//   move X Y         moves the current dialog's top left corner to X, Y on the screen
//   numbers          the five boxes' texts, separated by '|'
//   focus            the identifier of the control with the focus, or 0
//   rects            "ID LEFT TOP RIGHT BOTTOM" for the dialog (ID 0) and each control
//   logo             1 if the logo control holds a bitmap, else 0
//   command ID       sends WM_COMMAND with that identifier to the dialog
//   close            sends WM_CLOSE to the dialog
//   alive            "1" while the dialog exists and is visible, else "0"
//   activate         makes the dialog the foreground window anew; "1" if it is then
//   handled          "1" once the dialog has handled all input before a Pause key that the
//                    harness sent after it, "0" if not within the answer timeout
//   menu             "1" while the dialog's thread shows a menu, else "0"
//   xwindow          the X window that Wine shows the dialog in, in decimal, or 0
//   foreground       "1" while the dialog is the foreground window, else "0"
//   desktop MS       "1" once Wine's desktop process serves messages, "0" if not in MS ms
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "resource.h"

namespace {

const wchar_t kTitle[] = L"Tessavro\u6570\u5B57\u9078\u3073";
const int kControls[] = {IDC_LOGO, IDC_NUMBER1, IDC_NUMBER2, IDC_NUMBER3, IDC_NUMBER4, IDC_NUMBER5, IDC_CHANGE};
// How long to wait for an answer from the program; TESSAVRO_TIME_SCALE stretches it
// for an emulated machine, as it does every wait of the harness.
UINT timeoutMs = 5000;

HWND dialog;

// The driver's thread has a message queue like any other, and a program that
// ends sends to every such queue; it must never wait on one that is not being
// served. So the main thread keeps serving messages while another reads stdin.
HANDLE lineReady;
HANDLE lineTaken;
char line[256];
bool endOfInput;

DWORD WINAPI ReadLines(void*)
{
    while (std::fgets(line, sizeof line, stdin)) {
        SetEvent(lineReady);
        WaitForSingleObject(lineTaken, INFINITE);
    }
    endOfInput = true;
    SetEvent(lineReady);
    return 0;
}

// Serves messages until the event is set, or for ms milliseconds if there is none.
void ServeMessages(HANDLE event, DWORD ms)
{
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD waited = GetTickCount() - start;
        if (!event && waited >= ms)
            return;
        const DWORD result = MsgWaitForMultipleObjects(event ? 1 : 0, &event, FALSE, event ? INFINITE : ms - waited,
                                                       QS_ALLINPUT);
        if (event && result == WAIT_OBJECT_0)
            return;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
}

std::string Utf8(const wchar_t* text)
{
    char buffer[512];
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n - 1)) : std::string();
}

std::string ProcessImage(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    wchar_t path[MAX_PATH] = L"?";
    DWORD size = MAX_PATH;
    if (process) {
        QueryFullProcessImageNameW(process, 0, path, &size);
        CloseHandle(process);
    }
    return Utf8(path);
}

// The dialogs already found: a second program's dialog has the same title, and "find"
// must answer with the new one.
std::vector<HWND> found;

BOOL CALLBACK TakeNewDialog(HWND window, LPARAM)
{
    wchar_t title[64] = L"";
    GetWindowTextW(window, title, 64);
    if (std::wcscmp(title, kTitle) != 0 || !IsWindowVisible(window) ||
        std::find(found.begin(), found.end(), window) != found.end())
        return TRUE;
    dialog = window;
    return FALSE;
}

// Whether the dialog's thread has finished showing it: the dialog active, the focus on one
// of its controls (if it has one that takes it), and the thread back at its messages,
// answering one sent to the dialog. A dialog is visible from the middle of being shown on:
// a click taken while the showing goes on, within milliseconds, was lost on Wine about one
// time in five.
bool ReadyForInput(HWND window)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) || info.hwndActive != window)
        return false;
    if (GetNextDlgTabItem(window, nullptr, FALSE) && !(info.hwndFocus && IsChild(window, info.hwndFocus)))
        return false;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, nullptr) != 0;
}

// Waits for a new dialog that is ready for input; "none" if there is none in waitMs.
void Find(DWORD waitMs)
{
    found.erase(std::remove_if(found.begin(), found.end(), [](HWND w) { return !IsWindow(w); }), found.end());
    dialog = nullptr;
    // Measured, not counted in rounds: on a busy or emulated machine one round of looking
    // and serving takes far longer than the pause in it.
    const DWORD start = GetTickCount();
    for (;;) {
        EnumWindows(TakeNewDialog, 0);
        if (dialog && ReadyForInput(dialog))
            break;
        dialog = nullptr;
        if (GetTickCount() - start >= waitMs)
            break;
        ServeMessages(nullptr, 5);
    }
    if (!dialog) {
        std::printf("none\n");
        return;
    }
    found.push_back(dialog);
    DWORD pid = 0;
    GetWindowThreadProcessId(dialog, &pid);
    std::printf("%p %lu %s\n", static_cast<void*>(dialog), pid, ProcessImage(pid).c_str());
}

std::string BoxText(int id)
{
    wchar_t text[256] = L"";
    DWORD_PTR length = 0;
    SendMessageTimeoutW(GetDlgItem(dialog, id), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        timeoutMs, &length);
    return Utf8(text);
}

void Numbers()
{
    std::string line;
    for (int k = 0; k < 5; ++k)
        line += (k ? "|" : "") + BoxText(IDC_NUMBER1 + k);
    std::printf("%s\n", line.c_str());
}

void Focus()
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
    std::printf("%d\n", info.hwndFocus ? GetDlgCtrlID(info.hwndFocus) : 0);
}

void PrintRect(int id, HWND window)
{
    RECT r = {};
    GetWindowRect(window, &r);
    std::printf("%d %ld %ld %ld %ld;", id, r.left, r.top, r.right, r.bottom);
}

void Rects()
{
    PrintRect(0, dialog);
    for (int id : kControls)
        PrintRect(id, GetDlgItem(dialog, id));
    std::printf("\n");
}

LRESULT Ask(HWND window, UINT message, WPARAM wParam)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, 0, SMTO_ABORTIFHUNG, timeoutMs, &result);
    return static_cast<LRESULT>(result);
}

// The active window of the dialog's thread, as that thread last took it.
HWND ActiveWindowOfDialogThread()
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
    return info.hwndActive;
}

// Serves messages until the dialog's thread has (or has not) the dialog active, for up to
// the answer timeout; says whether it came to that.
bool WaitForDialogActive(bool active)
{
    const DWORD start = GetTickCount();
    while ((ActiveWindowOfDialogThread() == dialog) != active) {
        if (GetTickCount() - start >= timeoutMs)
            return false;
        ServeMessages(nullptr, 5);
    }
    return true;
}

// A dialog that became the active window before it was the foreground one keeps an
// inactive caption on Wine without a window manager, until it is activated anew: made the
// foreground (if it is not), then the foreground goes to the desktop and back. Only the
// foreground's owner is told to let go, and each step waits for the dialog's thread to
// take it, since a thread that finds both requests in its queue at once ignores the first.
bool Activate()
{
    SetForegroundWindow(dialog);
    SetForegroundWindow(GetDesktopWindow());
    return WaitForDialogActive(false) && SetForegroundWindow(dialog) && WaitForDialogActive(true);
}

// GetAsyncKeyState answers from a copy of the key states that its thread keeps for 50 ms
// after it last asked the server: each look is a thread of its own.
DWORD WINAPI ReadPausePressed(void*)
{
    return (GetAsyncKeyState(VK_PAUSE) & 1) != 0;
}

// Whether Pause was pressed since the last look.
bool PausePressed()
{
    HANDLE thread = CreateThread(nullptr, 0, ReadPausePressed, nullptr, 0, nullptr);
    DWORD pressed = 0;
    WaitForSingleObject(thread, INFINITE);
    GetExitCodeThread(thread, &pressed);
    CloseHandle(thread);
    return pressed != 0;
}

// Whether the dialog has handled all input sent before a Pause that followed it. Wine takes
// the X server's events in order and counts the Pause as pressed once it has taken it; a
// spot of the dialog marked for painting is then painted only once the dialog's thread has
// nothing else to take, no message and no input. An ended dialog has handled all it will.
bool Handled()
{
    const DWORD start = GetTickCount();
    while (!PausePressed()) {
        if (GetTickCount() - start >= timeoutMs)
            return false;
        ServeMessages(nullptr, 1);
    }
    RECT client = {};
    GetClientRect(dialog, &client);
    const RECT spot = {0, client.bottom - 1, 1, client.bottom};
    if (!InvalidateRect(dialog, &spot, FALSE))
        return !IsWindow(dialog);
    while (IsWindow(dialog) && GetUpdateRect(dialog, nullptr, FALSE)) {
        if (GetTickCount() - start >= timeoutMs)
            return false;
        ServeMessages(nullptr, 1);
    }
    return true;
}

bool ShowsMenu()
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) && (info.flags & GUI_INMENUMODE);
}

// Waits up to waitMs for Wine's desktop process to serve messages. Wine starts it at the
// first call that needs the desktop window and waits 10 s for it; a start slower than that
// (under load) leaves a desktop window that Wine made itself and no thread serves, for as
// long as the desktop lasts. So the driver starts it first, as Wine does, and waits for it
// as long as it chooses; one started where there is a desktop process already ends at once.
bool DesktopServes(DWORD waitMs)
{
    const DWORD start = GetTickCount();
    wchar_t command[] = L"C:\\windows\\system32\\explorer.exe /desktop";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    WaitForInputIdle(process.hProcess, waitMs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const DWORD waited = GetTickCount() - start;
    return waited < waitMs &&
           SendMessageTimeoutW(GetDesktopWindow(), WM_NULL, 0, 0, SMTO_NORMAL, waitMs - waited, nullptr) != 0;
}

}  // namespace

int main()
{
    if (const char* scale = std::getenv("TESSAVRO_TIME_SCALE"))
        timeoutMs = static_cast<UINT>(timeoutMs * std::strtod(scale, nullptr));
    lineReady = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    lineTaken = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(CreateThread(nullptr, 0, ReadLines, nullptr, 0, nullptr));
    for (;;) {
        ServeMessages(lineReady, INFINITE);
        if (endOfInput)
            break;
        // The log's last line names the command a driver that stops answering is on.
        std::fprintf(stderr, "%lu ms: %s", static_cast<unsigned long>(GetTickCount()), line);
        std::fflush(stderr);
        char verb[32] = "";
        int value = 0;
        // NOLINTNEXTLINE(cert-err34-c): only the harness writes here, one well-formed command a line
        std::sscanf(line, "%31s %d", verb, &value);
        if (std::strcmp(verb, "find") == 0)
            Find(static_cast<DWORD>(value));
        else if (std::strcmp(verb, "numbers") == 0)
            Numbers();
        else if (std::strcmp(verb, "focus") == 0)
            Focus();
        else if (std::strcmp(verb, "rects") == 0)
            Rects();
        else if (std::strcmp(verb, "logo") == 0)
            std::printf("%d\n", Ask(GetDlgItem(dialog, IDC_LOGO), STM_GETIMAGE, IMAGE_BITMAP) != 0);
        else if (std::strcmp(verb, "command") == 0)
            std::printf("%ld\n", static_cast<long>(Ask(dialog, WM_COMMAND, MAKEWPARAM(value, 0))));
        else if (std::strcmp(verb, "close") == 0)
            std::printf("%ld\n", static_cast<long>(Ask(dialog, WM_CLOSE, 0)));
        else if (std::strcmp(verb, "desktop") == 0)
            std::printf("%d\n", DesktopServes(static_cast<DWORD>(value)));
        else if (std::strcmp(verb, "use") == 0) {
            void* window = nullptr;
            // NOLINTNEXTLINE(cert-err34-c): the handle comes from this driver's own "find"
            std::sscanf(line, "%*s %p", &window);
            dialog = static_cast<HWND>(window);
            std::printf("1\n");
        } else if (std::strcmp(verb, "move") == 0) {
            int x = 0;
            int y = 0;
            // NOLINTNEXTLINE(cert-err34-c): only the harness writes here
            std::sscanf(line, "%*s %d %d", &x, &y);
            std::printf("%d\n", SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
        } else if (std::strcmp(verb, "activate") == 0)
            std::printf("%d\n", Activate());
        else if (std::strcmp(verb, "handled") == 0)
            std::printf("%d\n", Handled());
        else if (std::strcmp(verb, "menu") == 0)
            std::printf("%d\n", ShowsMenu());
        else if (std::strcmp(verb, "foreground") == 0)
            std::printf("%d\n", GetForegroundWindow() == dialog);
        else if (std::strcmp(verb, "xwindow") == 0)
            std::printf("%llu\n", static_cast<unsigned long long>(
                                      reinterpret_cast<UINT_PTR>(GetPropW(dialog, L"__wine_x11_whole_window"))));
        else if (std::strcmp(verb, "alive") == 0)
            std::printf("%d\n", IsWindow(dialog) && IsWindowVisible(dialog));
        else
            std::printf("unknown command\n");
        std::fflush(stdout);
        SetEvent(lineTaken);
    }
    return 0;
}
