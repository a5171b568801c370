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

from xdesk import (active_window, caught_up, check, display_of, geometry, holds, keys, main_window_after_log_in,
                   on_desktop, program_folder, run, screen_pixels, start_program, stop, visible_windows, wait_for)

BOX_TITLE = "reveded"


def boxes(env, proc):
    return [w for w, n in visible_windows(env, proc.pid).items() if n == BOX_TITLE]


def try_message_box(source, tmp, env, display):
    proc, login = start_program(program_folder(source, tmp, "frames"), env, tmp)
    try:
        main_window = main_window_after_log_in(env, proc, login)
        if not main_window:
            return
        display_of(env).net_close_window(main_window)
        shown = wait_for(lambda: boxes(env, proc), 60)
        check(bool(shown), "closing the main window asks first")
        if not shown:
            return
        box = shown[0]
        actions = ", ".join(display_of(env).atom_names(box, "_NET_WM_ALLOWED_ACTIONS"))
        check("_NET_WM_ACTION_MINIMIZE" not in actions, "the box cannot be minimised: " + actions)
        check("_NET_WM_ACTION_MAXIMIZE" not in actions, "the box cannot be maximised: " + actions)
        check("_NET_WM_ACTION_RESIZE" not in actions, "the box cannot be sized: " + actions)
        extents = display_of(env).numbers(box, "_NET_FRAME_EXTENTS") or []
        check(not extents or extents[2] == 0, "the window manager draws no title bar with its close box: %s" % extents)
        x, y, w, h = geometry(env, box)
        band_and_body = lambda: (screen_pixels(env, (x + 8, y + 10), (1, 1)),
                                 screen_pixels(env, (x + 8, y + h // 2), (1, 1)))
        wait_for(lambda: (lambda b: b[0] != b[1])(band_and_body()), 30)
        band, body = band_and_body()
        check(band != body, "the box draws its own title bar")
        active = wait_for(lambda: active_window(env) == box, 60)
        check(active, "the box has the keyboard")

        keys(env, "Escape")
        # The drawn close box at the band's right end, then the window manager's request.
        run(["xdotool", "mousemove", "--sync", str(x + w - 13), str(y + 11), "click", "1"], env)
        display_of(env).net_close_window(box)
        caught_up(env)
        check(holds(lambda: box in boxes(env, proc), 0.5), "Escape and the close box leave a box without a cancel button")
        run(["xdotool", "windowactivate", "--sync", str(box)], env)
        keys(env, "n")
        gone = wait_for(lambda: not boxes(env, proc), 60)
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
