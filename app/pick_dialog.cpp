#include "pick_dialog.h"

#include "draw.h"
#include "resource.h"

void RefreshNumbers(HWND dialog)
{
    PickedNumbers picked;
    DrawNumbers(picked);
    for (int k = 0; k < kNumberCount; ++k)
        SetDlgItemInt(dialog, IDC_NUMBER1 + k, static_cast<UINT>(picked[k]), FALSE);
}

// The loaded icon and bitmap belong to the system and live as long as the
// process, so they are neither kept nor freed. A missing one is passed on as
// null and the dialog just lacks that picture.
INT_PTR CALLBACK PickDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        HICON icon = LoadIconW(AppInstance, MAKEINTRESOURCEW(IDI_APP));
        SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        HBITMAP logo = LoadBitmapW(AppInstance, MAKEINTRESOURCEW(IDB_LOGO));
        SendDlgItemMessageW(dialog, IDC_LOGO, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo));
        RefreshNumbers(dialog);
        return TRUE;  // the system focuses the first tab stop, the button
    }
    case WM_COMMAND:
        // Any command from the button draws again; Escape's IDCANCEL, IDOK and
        // the boxes' notifications do nothing, so only closing ends the dialog.
        if (LOWORD(wParam) == IDC_CHANGE)
            RefreshNumbers(dialog);
        return FALSE;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are the system's own.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            EndDialog(dialog, IDCLOSE);
        return FALSE;
    default:
        return FALSE;
    }
}
