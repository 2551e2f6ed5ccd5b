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
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong),
                                            ctypes.POINTER(ctypes.c_int)]
        self.x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.POINTER(ctypes.c_ulong)] * 2 + \
            [ctypes.POINTER(ctypes.c_int)] * 4 + [ctypes.POINTER(ctypes.c_uint)]
        self.x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.POINTER(ctypes.c_ulong)] * 2 + \
            [ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open X display {display}")
        self.root = self.x11.XDefaultRootWindow(self.display)

    def _top_level(self, window):
        while window not in (0, 1, self.root):
            root, parent, children, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), \
                ctypes.c_uint()
            if not self.x11.XQueryTree(self.display, window, root, parent, children, count):
                return 0
            if children:
                self.x11.XFree(children)
            if parent.value == self.root:
                return window
            window = parent.value
        return window

    def keyboard_window(self):
        """The top-level window that a key goes to now: the one that holds the keyboard focus, or
        the one under the pointer while the root (or the pointer itself) has it; 0 for none."""
        focus, revert = ctypes.c_ulong(), ctypes.c_int()
        self.x11.XGetInputFocus(self.display, focus, revert)
        if focus.value not in (1, self.root):  # PointerRoot is 1
            return self._top_level(focus.value)
        root, child, ints, mask = ctypes.c_ulong(), ctypes.c_ulong(), [ctypes.c_int() for _ in range(4)], \
            ctypes.c_uint()
        self.x11.XQueryPointer(self.display, self.root, root, child, *ints, mask)
        return child.value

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
