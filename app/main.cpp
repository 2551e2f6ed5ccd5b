#include <windows.h>

#include <time.h>

#include "pick_dialog.h"
#include "random.h"
#include "resource.h"

HINSTANCE AppInstance;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // Seeded before the dialog exists: its set-up already draws the first pick.
    // The full 64-bit clock, taken modulo 2^32: a 32-bit build's plain time()
    // is the runtime's 32-bit one, which fails from 2038-01-19 on.
    SeedRandom(static_cast<std::uint32_t>(_time64(nullptr)));
    AppInstance = instance;
    // A dialog that could not be created must not end like a normal close.
    const INT_PTR result = DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PICK), nullptr, PickDialogProc, 0);
    return result == -1 ? 1 : 0;
}
