#!/usr/bin/env python3
"""The log-in of the real program, with a password set, on an X display of its own.

Under a window manager (openbox) the user tries every way out of the log-in that the window
manager offers: Alt+F4, the close request a task list sends, a client's WM_DELETE_WINDOW, and
destroying the dialog's window; it cannot minimise it either. None of them may let the main
window open; the dialog offers the window manager nothing but moving it (no close button, no
close or un/decorate in its window menu), and its own caption still drags it. Then the right password opens the main window
(which shows that the checks above would have seen it). Without a window manager, Alt+F4 in
the password box reaches the program and ends it with exit code 0; and a killed X client never
opens its main window.

Usage: login_walkpast.py PROGRAM_FOLDER
"""
import subprocess
import sys

from xdesk import (LOGIN_TITLE, caught_up, check, display_of, geometry, holds, keys, log_in, login_window,
                   on_desktop, program_folder, run, start_program, stop, visible_windows, wait_for)


def only_login(env, proc):
    names = visible_windows(env, proc.pid).values()
    return any(n.startswith(LOGIN_TITLE) for n in names) and all(n.startswith(LOGIN_TITLE) for n in names)


def only_login_shown(env, proc, what):
    """After an attempt: the process may have ended with 0, else only the log-in shows (once the
    window manager has passed the attempt on, for the time a main window takes to show)."""
    caught_up(env)
    if not holds(lambda: proc.poll() is None and only_login(env, proc), 1.5) and proc.poll() is None:
        # The log-in left the screen: the process may be ending.
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            pass
    if proc.poll() is not None:
        check(proc.returncode == 0, what + ": the process ended with exit code 0 (%s)" % proc.returncode)
        return False
    names = visible_windows(env, proc.pid)
    others = [n for n in names.values() if not n.startswith(LOGIN_TITLE)]
    check(not others, what + ": no window but the log-in (%s)" % list(names.values()))
    login = any(n.startswith(LOGIN_TITLE) for n in names.values())
    check(login, what + ": the log-in is still there")
    return login and not others


def position(env, window):
    return (geometry(env, window) or (None, None))[:2]


def moved_by_caption(env, w):
    """The log-in's own caption still drags it; it is put back where it was."""
    x, y = position(env, w)
    cmd = ["xdotool", "mousemove", "--sync", str(x + 60), str(y + 8), "mousedown", "1"]
    for step in range(1, 6):
        cmd += ["mousemove", "--sync", str(x + 60 + 12 * step), str(y + 8 + 8 * step), "sleep", "0.1"]
    run(cmd + ["mouseup", "1"], env)
    after = wait_for(lambda: (lambda p: p[0] - x >= 40 and p[1] - y >= 25 and p)(position(env, w)), 30) or \
        position(env, w)
    check(bool(after) and after[0] - x >= 40 and after[1] - y >= 25,
          "the log-in's caption drags it: %s -> %s" % ((x, y), after))
    run(["xdotool", "windowmove", "--sync", str(w), str(x), str(y)], env)


def with_window_manager(source, tmp, env, display):
    proc, w = start_program(program_folder(source, tmp, "wm"), env, tmp)
    try:
        # No title bar of the window manager, so none of its buttons: the caption is the
        # program's own.
        extents = display_of(env).numbers(w, "_NET_FRAME_EXTENTS")
        check(extents is not None and len(extents) == 4 and extents[2] == 0,
              "the window manager gives the log-in no title bar: %s" % extents)

        # It has no system menu: the window manager offers nothing for it but moving (in its
        # window menu, Alt+Space: no minimise, no close, no un/decorate), and a request to
        # minimise it leaves it on the screen.
        actions = ", ".join(display_of(env).atom_names(w, "_NET_WM_ALLOWED_ACTIONS"))
        for action in ("MINIMIZE", "MAXIMIZE", "CLOSE", "RESIZE", "SHADE", "FULLSCREEN"):
            check("_NET_WM_ACTION_" + action not in actions,
                  "the window manager offers no %s for the log-in: %s" % (action.lower(), actions.strip()))
        check("_NET_WM_ACTION_MOVE" in actions, "the window manager lets the log-in move: " + actions.strip())
        moved_by_caption(env, w)
        run(["xdotool", "windowminimize", str(w)], env)
        caught_up(env)
        iconic = 3  # WM_STATE's IconicState
        shown = holds(lambda: (display_of(env).numbers(w, "WM_STATE") or [0])[0] != iconic and
                      w in visible_windows(env, proc.pid), 1.0)
        check(shown, "a request to minimise leaves the log-in shown: WM_STATE %s" % display_of(env).numbers(w, "WM_STATE"))

        run(["xdotool", "windowactivate", "--sync", str(w)], env)
        keys(env, "alt+F4")
        if not only_login_shown(env, proc, "Alt+F4"):
            return
        x = display_of(env)
        x.net_close_window(w)
        if not only_login_shown(env, proc, "the close request of a task list"):
            return
        x.delete_window(w)
        if not only_login_shown(env, proc, "WM_DELETE_WINDOW"):
            return
        run(["xdotool", "windowclose", str(w)], env)
        # The program makes the destroyed window again (a new one), or ends.
        wait_for(lambda: proc.poll() is not None or login_window(env, proc.pid) not in (None, w), 60)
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
        check(bool(log_in(env, proc, w)), "the right password opens the main window")
    finally:
        stop(proc)


def without_window_manager(source, tmp, env):
    proc, w = start_program(program_folder(source, tmp, "bare"), env, tmp)
    try:
        run(["xdotool", "windowfocus", "--sync", str(w)], env)
        keys(env, "alt+F4")
        try:
            code = proc.wait(timeout=60)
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
            proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            pass
        check(proc.poll() is not None, "a killed client ends")
    finally:
        stop(proc)


def main():
    source = sys.argv[1]

    def body(tmp, env, display, wm):
        with_window_manager(source, tmp, env, display)
        wm.terminate()
        wm.wait()
        without_window_manager(source, tmp, env)

    return on_desktop("zv-login-", body)


if __name__ == "__main__":
    sys.exit(main())
