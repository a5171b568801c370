"""What the desktop tests share: an X display of their own (Xvfb) with a window manager
(openbox), the client messages a window manager or a task list sends, and a tally of checks."""
import ctypes
import inspect
import os
import shutil
import subprocess
import tempfile
import time

PASSWORD = "abc"
STORED_PASSWORD = "pqr"  # how the settings file keeps "abc"
LOGIN_TITLE = "reveded"  # "reveded - [사용자 권한 검사]"
MAIN_TITLE = "dovidazu"  # "dovidazu--2026년도"
failures = []


# Where a failed check leaves a screenshot of the display: (env, folder), set by on_desktop.
_shots_of_failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)
        for env, folder in _shots_of_failures:
            run(["import", "-window", "root", os.path.join(folder, "failure-%d.png" % len(failures))], env)


# ---- X -------------------------------------------------------------------------------------
# Every look at the display (a window's place, name, properties, the screen's pixels) is asked
# of the X server on one connection of the test's own: a program started for each look costs
# more than the look on a machine busy with other work, and polls made of them fall behind.
class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessage), ("pad", ctypes.c_long * 24)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    """The head of Xlib's XImage, as far as the bytes of a box need it."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


IS_VIEWABLE = 2
CLIENT_MESSAGE = 33
SUBSTRUCTURE_NOTIFY, SUBSTRUCTURE_REDIRECT = 0x80000, 0x100000


def _xlib():
    x = ctypes.CDLL("libX11.so.6")
    P, W, I, U = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint
    signatures = {
        "XOpenDisplay": (P, [ctypes.c_char_p]),
        "XInternAtom": (W, [P, ctypes.c_char_p, I]),
        "XGetAtomName": (P, [P, W]),
        "XDefaultRootWindow": (W, [P]),
        "XSendEvent": (I, [P, W, I, ctypes.c_long, ctypes.POINTER(XEvent)]),
        "XFlush": (I, [P]),
        "XGetWindowProperty": (I, [P, W, W, ctypes.c_long, ctypes.c_long, I, W, ctypes.POINTER(W),
                                   ctypes.POINTER(I), ctypes.POINTER(W), ctypes.POINTER(W), ctypes.POINTER(P)]),
        "XDeleteProperty": (I, [P, W, W]),
        "XGetWindowAttributes": (I, [P, W, ctypes.POINTER(XWindowAttributes)]),
        "XTranslateCoordinates": (I, [P, W, W, I, I, ctypes.POINTER(I), ctypes.POINTER(I), ctypes.POINTER(W)]),
        "XQueryTree": (I, [P, W, ctypes.POINTER(W), ctypes.POINTER(W), ctypes.POINTER(ctypes.POINTER(W)),
                           ctypes.POINTER(U)]),
        "XGetImage": (ctypes.POINTER(XImage), [P, W, I, I, U, U, W, I]),
        "XCreateSimpleWindow": (W, [P, W, I, I, U, U, U, W, W]),
        "XGetInputFocus": (I, [P, ctypes.POINTER(W), ctypes.POINTER(I)]),
        "XFree": (I, [P]),
    }
    for name, (restype, argtypes) in signatures.items():
        f = getattr(x, name)
        f.restype, f.argtypes = restype, argtypes
    return x


class Display:
    """The test's own connection to the display: looks at windows and the screen, and sends the
    client messages a window manager or a task list sends."""

    def __init__(self, name):
        x = _xlib()
        # A window gone meanwhile is an error to note, not a reason for Xlib to end the test.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self._handler = handler_type(lambda d, e: 0)
        x.XSetErrorHandler.argtypes = [handler_type]
        x.XSetErrorHandler(self._handler)
        self.x = x
        self.d = x.XOpenDisplay(name.encode())
        if not self.d:
            raise RuntimeError("cannot open display " + name)
        self.root = x.XDefaultRootWindow(self.d)
        self._atoms = {}
        self._marker = None

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = self.x.XInternAtom(self.d, name.encode(), 0)
        return self._atoms[name]

    def atom_name(self, atom):
        p = self.x.XGetAtomName(self.d, atom)
        if not p:
            return ""
        try:
            return ctypes.string_at(p).decode()
        finally:
            self.x.XFree(p)

    def _send(self, target, mask, window, message_type, data):
        e = XEvent()
        e.xclient.type = CLIENT_MESSAGE
        e.xclient.send_event = 1
        e.xclient.window = window
        e.xclient.message_type = message_type
        e.xclient.format = 32
        for i, v in enumerate(data):
            e.xclient.l[i] = v
        self.x.XSendEvent(self.d, target, 0, mask, ctypes.byref(e))
        self.x.XFlush(self.d)

    def _property(self, window, name, kind=0):
        """(type, format, items): items the bytes (format 8) or the numbers (format 32); None
        when the window has no such property (or is gone)."""
        actual, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.d, window, self.atom(name), 0, 65536, 0, kind, ctypes.byref(actual),
                                     ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                                     ctypes.byref(data)) != 0 or not data.value:
            return None
        try:
            if actual.value == 0:
                return None
            if fmt.value == 32:
                items = list((ctypes.c_ulong * count.value).from_address(data.value))
            elif fmt.value == 16:
                items = list((ctypes.c_ushort * count.value).from_address(data.value))
            else:
                items = ctypes.string_at(data.value, count.value)
            return actual.value, fmt.value, items
        finally:
            self.x.XFree(data)

    def text_property(self, window, name, kind):
        """The window's property name of type kind as text (UTF-8), or None when it has none."""
        p = self._property(window, name, self.atom(kind))
        if p is None or p[0] != self.atom(kind) or p[1] != 8:
            return None
        return p[2].decode("utf-8", "replace")

    def numbers(self, window, name):
        """The numbers of a 32-bit property (CARDINAL, WINDOW, ...), None when it has none."""
        p = self._property(window, name)
        return p[2] if p and p[1] == 32 else None

    def atom_names(self, window, name):
        """The names of the atoms a property lists (_NET_WM_STATE, _NET_WM_ALLOWED_ACTIONS)."""
        return [self.atom_name(a) for a in self.numbers(window, name) or []]

    def window_name(self, window):
        """The title a task list shows: _NET_WM_NAME, else WM_NAME (as xdotool getwindowname)."""
        name = self.text_property(window, "_NET_WM_NAME", "UTF8_STRING")
        if name is None:
            name = self.text_property(window, "WM_NAME", "STRING")
        return name or ""

    def attributes(self, window):
        a = XWindowAttributes()
        return a if self.x.XGetWindowAttributes(self.d, window, ctypes.byref(a)) else None

    def geometry(self, window):
        """The window's place on the screen and its size (as xwininfo's absolute upper-left
        corner, width and height), None when it is gone."""
        a = self.attributes(window)
        if a is None:
            return None
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        if not self.x.XTranslateCoordinates(self.d, window, a.root, -a.border_width, -a.border_width,
                                            ctypes.byref(x), ctypes.byref(y), ctypes.byref(child)):
            return None
        return x.value, y.value, a.width, a.height

    def viewable(self, window):
        a = self.attributes(window)
        return a is not None and a.map_state == IS_VIEWABLE

    def _tree(self, window):
        """(parent, children) of the window; (None, []) when it is gone."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        kids, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.d, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(kids),
                                 ctypes.byref(count)):
            return None, []
        try:
            return parent.value, [kids[i] for i in range(count.value)]
        finally:
            if kids:
                self.x.XFree(kids)

    def children(self, window):
        return self._tree(window)[1]

    def has_focus(self, window):
        """True when the keyboard's focus is on the window or inside it."""
        focus, revert = ctypes.c_ulong(), ctypes.c_int()
        self.x.XGetInputFocus(self.d, ctypes.byref(focus), ctypes.byref(revert))
        w = focus.value
        while w and w != self.root:
            if w == window:
                return True
            w = self._tree(w)[0]
        return False

    def windows_of(self, pid):
        """The mapped windows of the process (by _NET_WM_PID), as xdotool's search --onlyvisible
        --pid finds them. A window inside an unmapped one or inside a client's is none of them."""
        found, todo = [], [self.root]
        while todo:
            for kid in self.children(todo.pop(0)):
                if not self.viewable(kid):
                    continue
                owner = self.numbers(kid, "_NET_WM_PID")
                if owner is None:
                    todo.append(kid)
                elif owner == [pid]:
                    found.append(kid)
        return found

    def active_window(self):
        active = self.numbers(self.root, "_NET_ACTIVE_WINDOW")
        return active[0] if active else None

    def pixels(self, x, y, w, h):
        """The screen's pixels (RGB, 8 bits each, rows from the top) in the box at x, y of w by h;
        b"" when the box is not on the screen."""
        image = self.x.XGetImage(self.d, self.root, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return b""
        try:
            im = image.contents
            raw = ctypes.string_at(im.data, im.bytes_per_line * h)
            # 32 bits a pixel, least significant byte first: blue, green, red, unused.
            pixels = b"".join(raw[row * im.bytes_per_line:row * im.bytes_per_line + w * 4] for row in range(h))
            out = bytearray(w * h * 3)
            out[0::3], out[1::3], out[2::3] = pixels[2::4], pixels[1::4], pixels[0::4]
            return bytes(out)
        finally:
            self.x.XFree(image.contents.data)
            self.x.XFree(image)

    def window_manager_caught_up(self, seconds=120):
        """Asks the window manager for the frame extents of a window of the test's own; True once
        it set them: it has dealt with every event that reached it before (keys and clicks it
        grabbed, requests of the clients)."""
        if self._marker is None:
            self._marker = self.x.XCreateSimpleWindow(self.d, self.root, 0, 0, 1, 1, 0, 0, 0)
        extents = "_NET_FRAME_EXTENTS"
        self.x.XDeleteProperty(self.d, self._marker, self.atom(extents))
        self._send(self.root, SUBSTRUCTURE_NOTIFY | SUBSTRUCTURE_REDIRECT, self._marker,
                   self.atom("_NET_REQUEST_FRAME_EXTENTS"), [])
        deadline = time.time() + seconds
        while self.numbers(self._marker, extents) is None:
            if time.time() >= deadline:
                return False
            time.sleep(0.01)
        return True

    def delete_window(self, window):
        """WM_DELETE_WINDOW, as a window manager asks a client to close a window."""
        self._send(window, 0, window, self.atom("WM_PROTOCOLS"), [self.atom("WM_DELETE_WINDOW"), 0])

    def net_close_window(self, window):
        """_NET_CLOSE_WINDOW to the window manager, as a task list asks it."""
        self._send(self.root, SUBSTRUCTURE_NOTIFY | SUBSTRUCTURE_REDIRECT, window, self.atom("_NET_CLOSE_WINDOW"),
                   [0, 2])


def run(cmd, env, timeout=60):
    """Runs an X tool (here only those that act: xdotool's keys, pointer and window requests).
    One that does not answer in time (a machine busy with other work, an X server slow to reply)
    failed as a look that found nothing does (returncode None, no output): the waits around it
    look again rather than the whole check ending."""
    try:
        return subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return subprocess.CompletedProcess(cmd, None, "", "timed out")


_displays = {}


def display_of(env):
    """One connection per display for the looks that need no program of their own."""
    name = env["DISPLAY"]
    if name not in _displays:
        _displays[name] = Display(name)
    return _displays[name]


def start_xvfb(tmp, screen="1280x1024x24"):
    # ZV_DESKTOP_DISPLAY names the display to use (a number), where a machine shares its display
    # numbers out; else the X server takes a free one.
    fixed = os.environ.get("ZV_DESKTOP_DISPLAY", "").lstrip(":")
    if fixed:
        xvfb = subprocess.Popen(["Xvfb", ":" + fixed, "-screen", "0", screen, "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket = "/tmp/.X11-unix/X" + fixed
        deadline = time.time() + 20
        while not os.path.exists(socket) and time.time() < deadline and xvfb.poll() is None:
            time.sleep(0.1)
        if not os.path.exists(socket) or xvfb.poll() is not None:
            xvfb.kill()
            raise RuntimeError("Xvfb did not start on :" + fixed)
        return xvfb, ":" + fixed
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", screen, "-nolisten",
                             "tcp"], pass_fds=[w], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    deadline = time.time() + 20
    while not number.endswith(b"\n") and time.time() < deadline:
        chunk = os.read(r, 16)
        if not chunk:
            break
        number += chunk
    os.close(r)
    if not number.strip():
        xvfb.kill()
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def start_openbox(env, seconds=120, starts=3):
    """openbox on the display, once it has taken the screen (it names its desktops). One that ends
    as it starts (seen once on a busy machine) is started again."""
    d = display_of(env)
    for _ in range(starts):
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        up = wait_for(lambda: wm.poll() is not None or d.numbers(d.root, "_NET_NUMBER_OF_DESKTOPS"), seconds)
        if wm.poll() is None and up:
            return wm
        if wm.poll() is None:
            wm.kill()
            wm.wait()
            raise RuntimeError("openbox did not start")
    raise RuntimeError("openbox ended as it started (exit code %s)" % wm.returncode)


def visible_windows(env, pid):
    """The names of the mapped windows of the process that have one."""
    d = display_of(env)
    names = {w: d.window_name(w).strip() for w in d.windows_of(pid)}
    return {w: n for w, n in names.items() if n}


def geometry(env, window):
    """The window's place on the screen and its size: x, y, width, height (None when it is gone)."""
    return display_of(env).geometry(window)


def window_name(env, window):
    return display_of(env).window_name(window).strip()


def active_window(env):
    return display_of(env).active_window()


def screen_pixels(env, point, size=(12, 6)):
    """The screen's pixels (RGB bytes) in a small box centred on point."""
    w, h = size
    return display_of(env).pixels(point[0] - w // 2, point[1] - h // 2, w, h)


def screen_line(env, x, y, width, height):
    """The screen's pixels as (r, g, b) in a line from x, y (a row when height is 1, a column
    when width is 1)."""
    data = display_of(env).pixels(x, y, width, height)
    return [tuple(data[i:i + 3]) for i in range(0, len(data) - 2, 3)]


def shot(env, tmp, name):
    """A screenshot into tmp to look at, where ZV_KEEP_SHOTS asks for them (a screenshot program
    run costs seconds on a busy machine); a failed check leaves one in any case (see check)."""
    if os.environ.get("ZV_KEEP_SHOTS"):
        run(["import", "-window", "root", os.path.join(tmp, name + ".png")], env)


def caught_up(env):
    """Waits until the window manager has dealt with everything that reached it before (the keys
    and clicks it holds, the clients' requests). True when it answered."""
    return display_of(env).window_manager_caught_up()


def holds(pred, seconds):
    """True when pred stays true for seconds (what must not happen has had the time to)."""
    return not wait_for(lambda: not pred(), seconds, note=False) if pred() else False


def wm_menu(env):
    """The window manager's open menus (mapped windows of the popup menu type)."""
    d = display_of(env)
    kind = d.atom("_NET_WM_WINDOW_TYPE_POPUP_MENU")
    return [w for w in d.children(d.root) if d.viewable(w) and kind in (d.numbers(w, "_NET_WM_WINDOW_TYPE") or [])]


def window_menu(env, window, letter, tries=3):
    """Opens the window manager's menu of the window with Alt+Space once the window has the
    keyboard (the menu is the focused window's) and picks an entry by its letter once the menu
    shows (it has the keyboard then); returns once the window manager has dealt with the pick.
    True when the menu showed."""
    run(["xdotool", "windowactivate", "--sync", str(window)], env)
    wait_for(lambda: display_of(env).has_focus(window), 60)
    shown = False
    for _ in range(tries):
        keys(env, "alt+space")
        shown = wait_for(lambda: wm_menu(env), 20)
        if shown:
            break
    keys(env, letter)
    wait_for(lambda: not wm_menu(env), 60)
    caught_up(env)
    return bool(shown)


def keys(env, *names, delay=20):
    """Presses the keys (xdotool's names) one after the other, in one run."""
    return run(["xdotool", "key", "--delay", str(delay)] + list(names), env)


def click_and_wait(env, point, seconds=30, size=(12, 6)):
    """Clicks at point and waits, as a user watches the screen, until the box of size around it
    looks different (a clicked cell shows itself current, an edit its focus frame): a window
    manager that holds the pointer for a moment before it passes the click on would otherwise
    let the keys typed next overtake the click. True when it changed."""
    # A window manager behind with its events holds the click until it caught up (see caught_up).
    caught_up(env)
    run(["xdotool", "mousemove", "--sync", str(point[0]), str(point[1])], env)
    before = screen_pixels(env, point, size)
    run(["xdotool", "click", "1"], env)
    return bool(wait_for(lambda: screen_pixels(env, point, size) != before, seconds))


def wait_for(pred, seconds, every=0.02, note=True):
    """pred's first true value, looked for every moment until seconds passed (and at least ten
    looks were made, as a busy machine may let one look take long); else its last value, and a
    note of where it waited in vain."""
    deadline = time.time() + seconds
    looks = 0
    while True:
        value = pred()
        looks += 1
        if value or (time.time() >= deadline and looks >= 10):
            break
        time.sleep(every)
    if not value and note:
        caller = inspect.stack()[1]
        print("      waited %g s in vain (%s:%d)" % (seconds, os.path.basename(caller.filename), caller.lineno),
              flush=True)
    return value


def program_env(tmp, display):
    """The environment of the program on the display, with tmp as its home."""
    # A runtime folder of its own: the single-instance lock lives there, so a copy of the
    # program running elsewhere on the machine does not stop this one.
    runtime = os.path.join(tmp, "runtime")
    os.mkdir(runtime, 0o700)
    return dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", HOME=tmp, LC_ALL="C.UTF-8",
                XDG_RUNTIME_DIR=runtime)


# ---- The program ---------------------------------------------------------------------------
def login_window(env, pid):
    for w, name in visible_windows(env, pid).items():
        if name.startswith(LOGIN_TITLE):
            return w
    return None


def program_folder(source, tmp, name):
    folder = os.path.join(tmp, name)
    shutil.copytree(source, folder)
    with open(os.path.join(folder, "ini", "VEDiv.ini"), "w", newline="") as f:
        f.write("[PWD]\r\npwd=%s\r\nusername=tester\r\nuserexplain=desk\r\n" % STORED_PASSWORD)
    return folder


def start_program(folder, env, tmp):
    log = open(os.path.join(tmp, os.path.basename(folder) + ".log"), "w")
    proc = subprocess.Popen([os.path.join(folder, "zevuvirovuv")], cwd=folder, env=env, stdout=log,
                            stderr=subprocess.STDOUT)
    w = wait_for(lambda: login_window(env, proc.pid), 60)
    if not w:
        proc.kill()
        raise RuntimeError("the log-in did not show")
    return proc, w


def stop(proc):
    if proc.poll() is None:
        proc.kill()
        proc.wait()


def log_in(env, proc, w):
    """Types the password into the log-in w; the main window's id once it shows (else None)."""
    run(["xdotool", "windowactivate", "--sync", str(w)], env)
    run(["xdotool", "type", "--delay", "50", PASSWORD], env)
    keys(env, "Return")
    shown = wait_for(lambda: [w for w, n in visible_windows(env, proc.pid).items() if n.startswith(MAIN_TITLE)], 60)
    if not shown:
        return None
    # It opens maximised: its place and its menu bar are where the checks look once it is.
    wait_for(lambda: maximised(env, shown[0]), 60)
    caught_up(env)
    return shown[0]


def maximised(env, window):
    return "_NET_WM_STATE_MAXIMIZED_VERT" in display_of(env).atom_names(window, "_NET_WM_STATE")


def main_window_after_log_in(env, proc, login):
    """log_in, counted as a failure when the main window does not show; its id or None."""
    main_window = log_in(env, proc, login)
    check(main_window is not None, "the main window opens")
    return main_window


# The main window's client: its menu bar, then the tool bar panel (58 pixels), then the MDI
# area where the children live.
MENU_BAR = 18
TOOL_PANEL = 58


def window_client(env, window):
    """The client's origin on the screen, and the MDI area's origin."""
    x, y = geometry(env, window)[:2]
    return {"origin": (x, y), "area": (x, y + MENU_BAR + TOOL_PANEL)}


def popups(env, window):
    """The open menus of window's process (its windows the window manager leaves alone)."""
    d = display_of(env)
    pid = (d.numbers(window, "_NET_WM_PID") or [0])[0]
    return [w for w in d.windows_of(pid) if getattr(d.attributes(w), "override_redirect", 0)]


def open_menu_item(env, window, menu, item, clicks=3):
    """Runs item (counted from 1 among the shown items) of the menu bar's menu (from 0) with the
    keyboard, the first menu opened with a click on it; each key once the menu it is for shows.
    On a busy machine a click just after a child closed was seen to open no menu: a user clicks
    again, once the first click has had its time."""
    x, y = window_client(env, window)["origin"]
    run(["xdotool", "windowactivate", "--sync", str(window)], env)
    shown = popups(env, window)
    for _ in range(clicks):
        run(["xdotool", "mousemove", "--sync", str(x + 25), str(y + MENU_BAR // 2), "click", "1"], env)
        opened = wait_for(lambda: (lambda now: now != shown and now)(popups(env, window)), 20)
        if opened:
            break
    for _ in range(menu):
        keys(env, "Right")
        opened = wait_for(lambda: (lambda now: now != opened and now)(popups(env, window)), 30)
    # A menu reached with Right opens with its first item selected; the clicked one with none.
    keys(env, *(["Down"] * (item - 1 if menu else item) + ["Return"]))


def set_class_counts(folder, *counts):
    """Writes the class counts of grades 1-3 into the school record template of the program
    folder (the year folder is seeded from it)."""
    path = os.path.join(folder, "ini", "school.dbf")
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        header, length = int.from_bytes(data[8:10], "little"), int.from_bytes(data[10:12], "little")
        fields, pos, offset = {}, 32, 1
        while data[pos] != 0x0D:
            name = bytes(data[pos:pos + 11]).split(b"\0")[0].decode()
            size = data[pos + 16]
            fields[name] = (offset, size, chr(data[pos + 11]))
            offset += size
            pos += 32
        if int.from_bytes(data[4:8], "little") == 0:
            raise RuntimeError("the school record template has no record")
        for name, count in zip(("ONEEND", "TWOEND", "THREEEND"), counts):
            at, size, kind = fields[name]
            text = str(count).rjust(size) if kind == "N" else str(count).ljust(size)
            data[header + at:header + at + size] = text.encode()
        f.seek(0)
        f.write(data)


def finish(tmp, *processes):
    """Ends the display's processes, keeps tmp (the program's logs) only after a failure, prints
    the tally; the exit code."""
    for p in processes:
        if p and p.poll() is None:
            p.terminate()
            p.wait()
    if not failures:
        shutil.rmtree(tmp, ignore_errors=True)
    else:
        print("program logs kept in " + tmp)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


def on_desktop(prefix, body, screen="1280x1024x24"):
    """Runs body(tmp, env, display, wm) on a display of its own (a screen of that size) with
    openbox (wm, which body may end) and a temporary home; the exit code."""
    tmp = tempfile.mkdtemp(prefix=prefix)
    xvfb = wm = None
    try:
        xvfb, display = start_xvfb(tmp, screen)
        env = program_env(tmp, display)
        _shots_of_failures[:] = [(env, tmp)]
        wm = start_openbox(env)
        body(tmp, env, display, wm)
    finally:
        code = finish(tmp, wm, xvfb)
    return code
