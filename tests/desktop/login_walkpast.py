#!/usr/bin/env python3
"""The log-in of the real program, with a password set, on an X display of its own.

Under a window manager (openbox) the user tries every way out of the log-in that the window
manager offers: Alt+F4, the close request a task list sends, a client's WM_DELETE_WINDOW, and
destroying the dialog's window. None of them may let the main window open; the dialog offers
no close button to the window manager at all. Then the right password opens the main window
(which shows that the checks above would have seen it). Without a window manager, Alt+F4 in
the password box reaches the program and ends it with exit code 0; and a killed X client never
opens its main window.

Usage: login_walkpast.py PROGRAM_FOLDER
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

PASSWORD = "abc"
STORED_PASSWORD = "pqr"  # how the settings file keeps "abc"
LOGIN_TITLE = "reveded"  # "reveded - [사용자 권한 검사]"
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

    def delete_window(self, window):
        """WM_DELETE_WINDOW, as a window manager asks a client to close a window."""
        self._send(window, 0, window, self.atom("WM_PROTOCOLS"), [self.atom("WM_DELETE_WINDOW"), 0])

    def net_close_window(self, window):
        """_NET_CLOSE_WINDOW to the window manager, as a task list asks it."""
        root = self.x.XDefaultRootWindow(self.d)
        self._send(root, 0x180000, window, self.atom("_NET_CLOSE_WINDOW"), [0, 2])


def run(cmd, env, timeout=10):
    return subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=timeout)


def start_xvfb(tmp):
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten",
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


def start_openbox(env):
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    for _ in range(100):
        if run(["xdotool", "get_num_desktops"], env).returncode == 0:
            return wm
        time.sleep(0.1)
    raise RuntimeError("openbox did not start")


def visible_windows(env, pid):
    """The names of the mapped windows of the process."""
    r = run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "."], env)
    names = {}
    for w in r.stdout.split():
        n = run(["xdotool", "getwindowname", w], env)
        names[int(w)] = n.stdout.strip()
    return names


def wait_for(pred, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = pred()
        if value:
            return value
        time.sleep(0.2)
    return pred()


def login_window(env, pid):
    for w, name in visible_windows(env, pid).items():
        if name.startswith(LOGIN_TITLE):
            return w
    return None


def only_login_shown(env, proc, what):
    """After an attempt: the process may have ended with 0, else only the log-in shows."""
    time.sleep(1.5)
    if proc.poll() is not None:
        check(proc.returncode == 0, what + ": the process ended with exit code 0 (%s)" % proc.returncode)
        return False
    names = visible_windows(env, proc.pid)
    others = [n for n in names.values() if not n.startswith(LOGIN_TITLE)]
    check(not others, what + ": no window but the log-in (%s)" % list(names.values()))
    login = any(n.startswith(LOGIN_TITLE) for n in names.values())
    check(login, what + ": the log-in is still there")
    return login and not others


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


def with_window_manager(source, tmp, env, display):
    proc, w = start_program(program_folder(source, tmp, "wm"), env, tmp)
    try:
        # No title bar of the window manager, so none of its buttons: the caption is the
        # program's own.
        extents = run(["xprop", "-id", str(w), "_NET_FRAME_EXTENTS"], env).stdout.strip()
        top = extents.split("=")[-1].split(",")[2].strip() if "=" in extents else "?"
        check(top == "0", "the window manager gives the log-in no title bar: " + extents)

        run(["xdotool", "windowactivate", "--sync", str(w)], env)
        run(["xdotool", "key", "alt+F4"], env)
        if not only_login_shown(env, proc, "Alt+F4"):
            return
        x = Display(display)
        x.net_close_window(w)
        if not only_login_shown(env, proc, "the close request of a task list"):
            return
        x.delete_window(w)
        if not only_login_shown(env, proc, "WM_DELETE_WINDOW"):
            return
        run(["xdotool", "windowclose", str(w)], env)
        time.sleep(1.5)
        if proc.poll() is not None:
            check(proc.returncode == 0, "window destroyed: the process ended with exit code 0")
            return
        names = visible_windows(env, proc.pid)
        check(not [n for n in names.values() if not n.startswith(LOGIN_TITLE)],
              "window destroyed: no window but the log-in (%s)" % list(names.values()))
        w = login_window(env, proc.pid)
        check(w is not None, "window destroyed: the log-in comes back")
        if not w:
            return

        # The right password opens the main window: the checks above would have seen it.
        run(["xdotool", "windowactivate", "--sync", str(w)], env)
        run(["xdotool", "type", "--delay", "50", PASSWORD], env)
        run(["xdotool", "key", "Return"], env)
        shown = wait_for(lambda: [n for n in visible_windows(env, proc.pid).values()
                                  if n.startswith("dovidazu")], 20)
        check(bool(shown), "the right password opens the main window")
    finally:
        stop(proc)


def without_window_manager(source, tmp, env):
    proc, w = start_program(program_folder(source, tmp, "bare"), env, tmp)
    try:
        run(["xdotool", "windowfocus", "--sync", str(w)], env)
        run(["xdotool", "key", "alt+F4"], env)
        try:
            code = proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            code = None
        check(code == 0, "without a window manager Alt+F4 in the password box ends the program with 0 (%s)"
              % code)
    finally:
        stop(proc)

    proc, w = start_program(program_folder(source, tmp, "killed"), env, tmp)
    try:
        run(["xdotool", "windowkill", str(w)], env)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass
        check(proc.poll() is not None, "a killed client ends")
    finally:
        stop(proc)


def main():
    source = sys.argv[1]
    tmp = tempfile.mkdtemp(prefix="zv-login-")
    xvfb = wm = None
    try:
        xvfb, display = start_xvfb(tmp)
        # A runtime folder of its own: the single-instance lock lives there, so a copy of the
        # program running elsewhere on the machine does not stop this one.
        runtime = os.path.join(tmp, "runtime")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", HOME=tmp, LC_ALL="C.UTF-8",
                   XDG_RUNTIME_DIR=runtime)
        wm = start_openbox(env)
        with_window_manager(source, tmp, env, display)
        wm.terminate()
        wm.wait()
        wm = None
        without_window_manager(source, tmp, env)
    finally:
        for p in (wm, xvfb):
            if p and p.poll() is None:
                p.terminate()
                p.wait()
        if not failures:
            shutil.rmtree(tmp, ignore_errors=True)
        else:
            print("program logs kept in " + tmp)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
