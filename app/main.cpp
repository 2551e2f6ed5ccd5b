#include <windows.h>

#include <ctime>

#include "pick_dialog.h"
#include "random.h"
#include "resource.h"

HINSTANCE AppInstance;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // Seeded before the dialog exists: its set-up already draws the first pick.
    SeedRandom(static_cast<std::uint32_t>(std::time(nullptr)));
    AppInstance = instance;
    // A dialog that could not be created must not end like a normal close.
    const INT_PTR result = DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PICK), nullptr, PickDialogProc, 0);
    return result == -1 ? 1 : 0;
}
