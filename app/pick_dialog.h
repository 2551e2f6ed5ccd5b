#ifndef TESSAVRO_APP_PICK_DIALOG_H
#define TESSAVRO_APP_PICK_DIALOG_H

#include <windows.h>

// The program's own module, which holds the icon and the logo.
extern HINSTANCE AppInstance;

INT_PTR CALLBACK PickDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Draws a fresh pick and shows it in the five boxes, smallest first.
void RefreshNumbers(HWND dialog);

#endif
