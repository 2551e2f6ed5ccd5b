// Runs the real dialog template with the real PickDialogProc on the system's
// dialog manager, modally, and checks it from inside the modal loop.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "draw.h"
#include "pick_dialog.h"
#include "random.h"
#include "resource.h"

HINSTANCE AppInstance;

namespace {

int failures = 0;

#define CHECK(condition, ...) Check((condition), __LINE__, #condition, __VA_ARGS__)

void Check(bool ok, int line, const char* condition, const char* what)
{
    if (ok)
        return;
    ++failures;
    std::printf("dialog_test.cpp:%d: %s: failed: %s\n", line, what, condition);
}

constexpr UINT_PTR kChecksTimer = 1;
constexpr std::uint32_t kSeed = 1000000000;

struct Observed {
    INT_PTR initDialogResult = -1;
    int nonZeroResults = 0;  // answers other than to WM_INITDIALOG that were not FALSE
    UINT lastNonZeroMessage = 0;
};

Observed observed;
void (*checks)(HWND) = nullptr;

// Stands between the dialog manager and PickDialogProc to see what it answers,
// and runs the checks once the modal loop has shown the dialog (or given up
// waiting for that after some 5 s, so that the checks report it).
INT_PTR CALLBACK Recorder(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    static int ticks;
    if (message == WM_TIMER && wParam == kChecksTimer) {
        if (!IsWindowVisible(dialog) && ++ticks < 500)
            return TRUE;
        KillTimer(dialog, kChecksTimer);
        ticks = 0;
        checks(dialog);
        return TRUE;
    }
    const INT_PTR result = PickDialogProc(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG) {
        observed.initDialogResult = result;
        SetTimer(dialog, kChecksTimer, 10, nullptr);
    } else if (result != FALSE) {
        ++observed.nonZeroResults;
        observed.lastNonZeroMessage = message;
    }
    return result;
}

INT_PTR RunDialog(void (*run)(HWND))
{
    observed = Observed();
    checks = run;
    return DialogBoxParamW(AppInstance, MAKEINTRESOURCEW(IDD_PICK), nullptr, Recorder, 0);
}

using Shown = std::vector<std::wstring>;

Shown ShownNumbers(HWND dialog)
{
    Shown shown;
    for (int k = 0; k < kNumberCount; ++k) {
        wchar_t text[16] = L"";
        GetDlgItemTextW(dialog, IDC_NUMBER1 + k, text, 16);
        shown.push_back(text);
    }
    return shown;
}

Shown AsText(const PickedNumbers& picked)
{
    Shown shown;
    for (int k = 0; k < kNumberCount; ++k)
        shown.push_back(std::to_wstring(picked[k]));
    return shown;
}

// The picks that a run seeded with kSeed shows, from the draw library itself.
std::vector<Shown> expected;

void ExpectPicks(int count)
{
    SeedRandom(kSeed);
    for (int i = 0; i < count; ++i) {
        PickedNumbers picked;
        DrawNumbers(picked);
        expected.push_back(AsText(picked));
    }
}

// A close that did not end the dialog would hang the test; end it with a result
// that the caller's check rejects.
void EndIfStillOpen(HWND dialog)
{
    if (IsWindowVisible(dialog))
        EndDialog(dialog, -2);
}

void CheckSetUpAndCommands(HWND dialog)
{
    CHECK(IsWindowVisible(dialog), "the dialog is shown");
    CHECK(expected[0] == (Shown{L"3", L"8", L"9", L"11", L"19"}), "the draw library gives the known first pick");
    CHECK(observed.initDialogResult == TRUE, "WM_INITDIALOG answers TRUE");
    CHECK(GetFocus() == GetDlgItem(dialog, IDC_CHANGE), "the button has the focus");

    const LRESULT big = SendMessageW(dialog, WM_GETICON, ICON_BIG, 0);
    const LRESULT small = SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0);
    CHECK(big != 0, "the window has a big icon");
    CHECK(big == small, "big and small icon are one handle");

    HWND logo = GetDlgItem(dialog, IDC_LOGO);
    HANDLE bitmap = reinterpret_cast<HANDLE>(SendMessageW(logo, STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP info = {};
    CHECK(GetObjectW(bitmap, sizeof info, &info) == sizeof info, "the logo control holds a bitmap");
    CHECK(info.bmWidth == 100 && info.bmHeight == 60, "the logo bitmap is 100x60");
    RECT rect = {};
    GetClientRect(logo, &rect);
    CHECK(rect.right == 100 && rect.bottom == 60, "the logo control is sized to its bitmap");

    // The set-up drew once: the boxes show the first pick of the seed.
    CHECK(ShownNumbers(dialog) == expected[0], "the first pick is shown when the dialog opens");

    HWND button = GetDlgItem(dialog, IDC_CHANGE);
    const WORD notifications[] = {BN_CLICKED, BN_DOUBLECLICKED, BN_SETFOCUS, 0xFFFF};
    for (std::size_t i = 0; i < sizeof notifications / sizeof notifications[0]; ++i) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_CHANGE, notifications[i]), reinterpret_cast<LPARAM>(button));
        CHECK(ShownNumbers(dialog) == expected[i + 1], "a command from the button shows the next pick");
    }

    // Commands that must change nothing: no draw, no generator step.
    struct Ignored {
        WPARAM wParam;
        const char* name;
    };
    const Ignored ignored[] = {
        {MAKEWPARAM(IDOK, BN_CLICKED), "IDOK"},
        {MAKEWPARAM(IDCANCEL, BN_CLICKED), "IDCANCEL"},
        {MAKEWPARAM(IDC_NUMBER1, EN_CHANGE), "EN_CHANGE of box 1"},
        {MAKEWPARAM(IDC_NUMBER3, EN_UPDATE), "EN_UPDATE of box 3"},
        {MAKEWPARAM(IDC_NUMBER5, EN_SETFOCUS), "EN_SETFOCUS of box 5"},
        {MAKEWPARAM(IDC_LOGO, STN_CLICKED), "a click on the logo"},
    };
    const Shown before = ShownNumbers(dialog);
    const std::uint32_t state = RandomState;
    for (const Ignored& command : ignored) {
        SendMessageW(dialog, WM_COMMAND, command.wParam, 0);
        if (ShownNumbers(dialog) != before || RandomState != state || !IsWindowVisible(dialog)) {
            ++failures;
            std::printf("dialog_test.cpp:%d: %s changed the dialog\n", __LINE__, command.name);
        }
    }

    // Something the program does not handle is left to the system.
    CHECK(PickDialogProc(dialog, WM_NULL, 0, 0) == FALSE, "WM_NULL answers FALSE");
    CHECK(PickDialogProc(dialog, WM_SYSCOMMAND, SC_RESTORE, 0) == FALSE, "other system commands answer FALSE");
    CHECK(IsWindowVisible(dialog), "another system command leaves the dialog open");

    SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EndIfStillOpen(dialog);
}

void CloseWithLowBitsSet(HWND dialog)
{
    CHECK(PickDialogProc(dialog, WM_SYSCOMMAND, SC_CLOSE | 0x0002, 0) == FALSE, "SC_CLOSE answers FALSE");
    EndIfStillOpen(dialog);
}

}  // namespace

int main()
{
    AppInstance = GetModuleHandleW(nullptr);

    ExpectPicks(5);
    SeedRandom(kSeed);
    const INT_PTR first = RunDialog(CheckSetUpAndCommands);
    CHECK(first == IDCLOSE, "SC_CLOSE ends the dialog with 8");
    CHECK(observed.nonZeroResults == 0, "every message but WM_INITDIALOG answers FALSE");
    if (observed.nonZeroResults != 0)
        std::printf("  last such message: 0x%04X\n", observed.lastNonZeroMessage);

    const INT_PTR second = RunDialog(CloseWithLowBitsSet);
    CHECK(second == IDCLOSE, "SC_CLOSE with its low bits set ends the dialog with 8");

    std::printf("%s: %d failed\n", failures ? "FAIL" : "PASS", failures);
    return failures ? 1 : 0;
}
