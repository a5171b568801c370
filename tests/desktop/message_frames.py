#!/usr/bin/env python3
"""The frame a window manager (openbox) gives the real program's message boxes.

A message box never has a minimise or maximise button, and it has the keyboard. The box asked
here is the one closing the main window shows ("모든작업을 종료하시겠습니까?"), Yes and No: as
the system's boxes without a Cancel button, its close box shows disabled (the box draws its
title bar itself, and openbox, which would add an active close box, draws none), and Escape, a
click on that close box and the window manager's close request leave it open; its letter N
answers No and the main window stays.

Usage: message_frames.py PROGRAM_FOLDER
"""
import sys
import time

from xdesk import (check, Display, main_window_after_log_in, on_desktop, program_folder, run, screen_pixels,
                   start_program, stop, visible_windows, wait_for)

BOX_TITLE = "reveded"


def xprop(env, window, name):
    """The value of a window property as xprop prints it (after "= "), "" when it has none."""
    out = run(["xprop", "-id", str(window), name], env).stdout.strip()
    return out.split("= ", 1)[1] if "= " in out else ""


def geometry(env, window):
    out = run(["xwininfo", "-id", str(window)], env).stdout
    g = {k.strip(): v.strip() for k, v in (line.split(":", 1) for line in out.splitlines() if ":" in line)}
    return (int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"]), int(g["Width"]), int(g["Height"]))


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
        check("_NET_WM_ACTION_MINIMIZE" not in actions, "the box cannot be minimised: " + actions)
        check("_NET_WM_ACTION_MAXIMIZE" not in actions, "the box cannot be maximised: " + actions)
        check("_NET_WM_ACTION_RESIZE" not in actions, "the box cannot be sized: " + actions)
        extents = [int(v) for v in xprop(env, box, "_NET_FRAME_EXTENTS").split(",") if v.strip()]
        check(not extents or extents[2] == 0, "the window manager draws no title bar with its close box: %s" % extents)
        x, y, w, h = geometry(env, box)
        band, body = screen_pixels(env, (x + 8, y + 10), (1, 1)), screen_pixels(env, (x + 8, y + h // 2), (1, 1))
        check(band != body, "the box draws its own title bar")
        active = wait_for(lambda: run(["xdotool", "getactivewindow"], env).stdout.strip() == str(box), 5)
        check(active, "the box has the keyboard")

        run(["xdotool", "key", "Escape"], env)
        # The drawn close box at the band's right end, then the window manager's request.
        run(["xdotool", "mousemove", "--sync", str(x + w - 13), str(y + 11), "click", "1"], env)
        Display(display).net_close_window(box)
        time.sleep(1.5)
        check(box in boxes(env, proc), "Escape and the close box leave a box without a cancel button")
        run(["xdotool", "windowactivate", "--sync", str(box)], env)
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
