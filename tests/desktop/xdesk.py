"""What the desktop tests share: an X display of their own (Xvfb) with a window manager
(openbox), the client messages a window manager or a task list sends, and a tally of checks."""
import ctypes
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


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)


# ---- X -------------------------------------------------------------------------------------
class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessage), ("pad", ctypes.c_long * 24)]


class Display:
    """Sends the client messages a window manager or a task list sends."""

    def __init__(self, name):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.POINTER(XEvent)]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                         ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_void_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        # A window gone meanwhile is an error to note, not a reason for Xlib to end the test.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self._handler = handler_type(lambda d, e: 0)
        x.XSetErrorHandler.argtypes = [handler_type]
        x.XSetErrorHandler(self._handler)
        self.x = x
        self.d = x.XOpenDisplay(name.encode())
        if not self.d:
            raise RuntimeError("cannot open display " + name)

    def atom(self, name):
        return self.x.XInternAtom(self.d, name.encode(), 0)

    def _send(self, target, mask, window, message_type, data):
        e = XEvent()
        e.xclient.type = 33  # ClientMessage
        e.xclient.send_event = 1
        e.xclient.window = window
        e.xclient.message_type = message_type
        e.xclient.format = 32
        for i, v in enumerate(data):
            e.xclient.l[i] = v
        self.x.XSendEvent(self.d, target, 0, mask, ctypes.byref(e))
        self.x.XFlush(self.d)

    def text_property(self, window, name, kind):
        """The window's property name of type kind as text (UTF-8), or None when it has none."""
        actual, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.d, window, self.atom(name), 0, 4096, 0, self.atom(kind),
                                     ctypes.byref(actual), ctypes.byref(fmt), ctypes.byref(count),
                                     ctypes.byref(after), ctypes.byref(data)) != 0 or not data.value:
            return None
        try:
            if actual.value != self.atom(kind) or fmt.value != 8:
                return None
            return ctypes.string_at(data.value, count.value).decode("utf-8", "replace")
        finally:
            self.x.XFree(data)

    def window_name(self, window):
        """The title a task list shows: _NET_WM_NAME, else WM_NAME (as xdotool getwindowname)."""
        name = self.text_property(window, "_NET_WM_NAME", "UTF8_STRING")
        if name is None:
            name = self.text_property(window, "WM_NAME", "STRING")
        return name or ""

    def delete_window(self, window):
        """WM_DELETE_WINDOW, as a window manager asks a client to close a window."""
        self._send(window, 0, window, self.atom("WM_PROTOCOLS"), [self.atom("WM_DELETE_WINDOW"), 0])

    def net_close_window(self, window):
        """_NET_CLOSE_WINDOW to the window manager, as a task list asks it."""
        root = self.x.XDefaultRootWindow(self.d)
        self._send(root, 0x180000, window, self.atom("_NET_CLOSE_WINDOW"), [0, 2])


def run(cmd, env, timeout=30):
    """Runs an X tool. One that does not answer in time (a machine busy with other work, an X
    server slow to reply) failed as a look that found nothing does (returncode None, no output):
    the polls around it look again rather than the whole check ending."""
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


def start_openbox(env, looks=100, starts=3):
    """openbox on the display, once it answers. Bounded by looks, not by the clock: on a busy
    machine one look may take seconds (or time out, a look that failed). One that ends as it
    starts (seen once on a busy machine) is started again."""
    for _ in range(starts):
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        for _ in range(looks):
            if wm.poll() is not None:
                break
            if run(["xdotool", "get_num_desktops"], env).returncode == 0:
                return wm
            time.sleep(0.1)
        else:
            wm.kill()
            wm.wait()
            raise RuntimeError("openbox did not start")
        time.sleep(0.5)
    raise RuntimeError("openbox ended as it started (exit code %s)" % wm.returncode)


def visible_windows(env, pid):
    """The names of the mapped windows of the process."""
    r = run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "."], env)
    d = display_of(env)
    return {int(w): d.window_name(int(w)).strip() for w in r.stdout.split()}


def screen_pixels(env, point, size=(12, 6)):
    """The screen's pixels (RGB bytes) in a small box centred on point."""
    w, h = size
    box = "%dx%d+%d+%d" % (w, h, point[0] - w // 2, point[1] - h // 2)
    try:
        return subprocess.run(["import", "-window", "root", "-crop", box, "rgb:-"], env=env,
                              capture_output=True, timeout=30).stdout
    except subprocess.TimeoutExpired:
        return b""


def click_and_wait(env, point, seconds=10, size=(12, 6)):
    """Clicks at point and waits, as a user watches the screen, until the box of size around it
    looks different (a clicked cell shows itself current, an edit its focus frame): a window
    manager that holds the pointer for a moment before it passes the click on would otherwise
    let the keys typed next overtake the click. True when it changed."""
    run(["xdotool", "mousemove", "--sync", str(point[0]), str(point[1])], env)
    before = screen_pixels(env, point, size)
    run(["xdotool", "click", "1"], env)
    return bool(wait_for(lambda: screen_pixels(env, point, size) != before, seconds))


def wait_for(pred, seconds):
    """pred's first true value, looked for every 0.2 s for about seconds; on a busy machine,
    where each look takes long, at least as many looks as an idle machine makes in that time."""
    deadline = time.time() + seconds
    looks = int(seconds / 0.2)
    while time.time() < deadline or looks > 0:
        value = pred()
        if value:
            return value
        looks -= 1
        time.sleep(0.2)
    return pred()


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
    run(["xdotool", "key", "Return"], env)
    shown = wait_for(lambda: [w for w, n in visible_windows(env, proc.pid).items() if n.startswith(MAIN_TITLE)], 20)
    return shown[0] if shown else None


def main_window_after_log_in(env, proc, login):
    """log_in, counted as a failure when the main window does not show; its id or None."""
    main_window = log_in(env, proc, login)
    check(main_window is not None, "the main window opens")
    return main_window


def window_name(env, window):
    return run(["xdotool", "getwindowname", str(window)], env).stdout.strip()


# The main window's client: its menu bar, then the tool bar panel (58 pixels), then the MDI
# area where the children live.
MENU_BAR = 18
TOOL_PANEL = 58


def window_client(env, window):
    """The client's origin on the screen, and the MDI area's origin."""
    out = run(["xwininfo", "-id", str(window)], env).stdout
    g = {k.strip(): v.strip() for k, v in (line.split(":", 1) for line in out.splitlines() if ":" in line)}
    x, y = int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"])
    return {"origin": (x, y), "area": (x, y + MENU_BAR + TOOL_PANEL)}


def open_menu_item(env, window, menu, item):
    """Runs item (counted from 1 among the shown items) of the menu bar's menu (from 0) with the
    keyboard, the first menu opened with a click on it."""
    x, y = window_client(env, window)["origin"]
    run(["xdotool", "windowactivate", "--sync", str(window)], env)
    run(["xdotool", "mousemove", "--sync", str(x + 25), str(y + MENU_BAR // 2), "click", "1"], env)
    time.sleep(0.5)
    # A menu reached with Right opens with its first item selected; the clicked one with none.
    keys = ["Right"] * menu + ["Down"] * (item - 1 if menu else item) + ["Return"]
    for k in keys:
        run(["xdotool", "key", k], env)
        time.sleep(0.15)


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
        wm = start_openbox(env)
        body(tmp, env, display, wm)
    finally:
        code = finish(tmp, wm, xvfb)
    return code
