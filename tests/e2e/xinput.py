"""Real mouse and keyboard input through the X server's XTEST extension, as xdotool
gives it, but from inside the test process: no program to start for each event."""
import ctypes


class XInput:
    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open X display {display}")

    def close(self):
        self.x11.XCloseDisplay(self.display)

    def _sync(self):
        # The server has taken every event when this returns.
        self.x11.XSync(self.display, 0)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self._sync()

    def click(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self._sync()

    def _keycode(self, name):
        aliases = {"alt": "Alt_L", "shift": "Shift_L", "ctrl": "Control_L", " ": "space"}
        keysym = self.x11.XStringToKeysym(aliases.get(name, name).encode())
        code = self.x11.XKeysymToKeycode(self.display, keysym) if keysym else 0
        if not code:
            raise ValueError(f"no key for {name!r}")
        return code

    def key(self, *combos):
        """Presses each combination in turn: 'Return', 'alt+F4', 'shift+Tab'."""
        for combo in combos:
            codes = [self._keycode(name) for name in combo.split("+")]
            for code in codes:
                self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
            for code in reversed(codes):
                self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self._sync()

    def type(self, text):
        """Types lower-case letters, digits and spaces."""
        self.key(*text)
