#!/usr/bin/env python3
"""The frame a window manager (openbox) gives the real program's message boxes.

A message box has the dialog frame: a title bar with a close box, never a minimise or maximise
button, and it has the keyboard. The box asked here is the one closing the main window shows
("모든작업을 종료하시겠습니까?"), Yes and No: as the system's boxes without a Cancel button,
Escape and its close box leave it open; its letter N answers No and the main window stays.

Usage: message_frames.py PROGRAM_FOLDER
"""
import sys
import time

from xdesk import (check, Display, main_window_after_log_in, on_desktop, program_folder, run, start_program, stop,
                   visible_windows, wait_for)

BOX_TITLE = "reveded"


def xprop(env, window, name):
    """The value of a window property as xprop prints it (after "= "), "" when it has none."""
    out = run(["xprop", "-id", str(window), name], env).stdout.strip()
    return out.split("= ", 1)[1] if "= " in out else ""


def boxes(env, proc):
    return [w for w, n in visible_windows(env, proc.pid).items() if n == BOX_TITLE]


def try_message_box(source, tmp, env, display):
    proc, login = start_program(program_folder(source, tmp, "frames"), env, tmp)
    try:
        main_window = main_window_after_log_in(env, proc, login)
        if not main_window:
            return
        Display(display).net_close_window(main_window)
        shown = wait_for(lambda: boxes(env, proc), 10)
        check(bool(shown), "closing the main window asks first")
        if not shown:
            return
        box = shown[0]
        actions = xprop(env, box, "_NET_WM_ALLOWED_ACTIONS")
        check("_NET_WM_ACTION_CLOSE" in actions, "the box can be closed: " + actions)
        check("_NET_WM_ACTION_MINIMIZE" not in actions, "the box cannot be minimised: " + actions)
        check("_NET_WM_ACTION_MAXIMIZE" not in actions, "the box cannot be maximised: " + actions)
        check("_NET_WM_ACTION_RESIZE" not in actions, "the box cannot be sized: " + actions)
        extents = [int(v) for v in xprop(env, box, "_NET_FRAME_EXTENTS").split(",") if v.strip()]
        check(len(extents) == 4 and extents[2] > 0, "the window manager gives the box a title bar: %s" % extents)
        active = wait_for(lambda: run(["xdotool", "getactivewindow"], env).stdout.strip() == str(box), 5)
        check(active, "the box has the keyboard")

        run(["xdotool", "key", "Escape"], env)
        Display(display).net_close_window(box)
        time.sleep(1.5)
        check(box in boxes(env, proc), "Escape and the close box leave a box without a cancel button")
        run(["xdotool", "key", "n"], env)
        gone = wait_for(lambda: not boxes(env, proc), 5)
        check(gone, "its letter N answers the box")
        check(proc.poll() is None and main_window in visible_windows(env, proc.pid),
              "the main window stays after the answer No")
    finally:
        stop(proc)


def main():
    source = sys.argv[1]
    return on_desktop("zv-frames-", lambda tmp, env, display, wm: try_message_box(source, tmp, env, display))


if __name__ == "__main__":
    sys.exit(main())
