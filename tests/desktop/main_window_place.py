#!/usr/bin/env python3
"""The real program's main window on a 1024x768 screen under openbox.

It opens maximised; restored from the window manager's menu (Alt+Space, Restore), the window
with the frame openbox puts around it lies on the screen: its title bar below the screen's top
and its status bar above the bottom. The window manager knows its least size, and sizing it
smaller from outside leaves it at that size.

Usage: main_window_place.py PROGRAM_FOLDER
"""
import sys

from xdesk import (caught_up, check, display_of, geometry, holds, main_window_after_log_in, maximised, on_desktop,
                   program_folder, run, start_program, stop, wait_for, window_menu)

SCREEN = (1024, 768)
LEAST = (640, 480)


def xprop(env, window, name):
    out = run(["xprop", "-id", str(window), name], env).stdout.strip()
    return out.split("= ", 1)[1] if "= " in out else out


def extents(env, window):
    """openbox's frame around the window: left, right, top, bottom."""
    values = display_of(env).numbers(window, "_NET_FRAME_EXTENTS")
    return values if values and len(values) == 4 else None


def try_main_window(source, tmp, env):
    proc, login = start_program(program_folder(source, tmp, "place"), env, tmp)
    try:
        main = main_window_after_log_in(env, proc, login)
        if not main:
            return
        check(wait_for(lambda: maximised(env, main), 60), "the main window opens maximised")
        window_menu(env, main, "e")
        check(wait_for(lambda: not maximised(env, main), 60), "the window menu restores it")
        caught_up(env)
        x, y, w, h = geometry(env, main)
        frame = extents(env, main)
        check(frame is not None and frame[2] > 0, "openbox gives it a title bar: %s" % frame)
        if frame:
            left, right, top, bottom = frame
            check(x - left >= 0 and y - top >= 0, "restored, its frame starts on the screen: %d,%d" % (x - left, y - top))
            check(x + w + right <= SCREEN[0] and y + h + bottom <= SCREEN[1],
                  "restored, its frame and status bar end on the screen: %d,%d" % (x + w + right, y + h + bottom))
        hints = xprop(env, main, "WM_NORMAL_HINTS")
        check("minimum size: %d by %d" % LEAST in hints, "the window manager knows its least size: " + hints)
        run(["xdotool", "windowsize", str(main), "200", "150"], env)
        caught_up(env)
        kept = holds(lambda: geometry(env, main)[2] >= LEAST[0] and geometry(env, main)[3] >= LEAST[1], 0.5)
        x, y, w, h = geometry(env, main)
        check(kept, "sized smaller from outside it keeps its least size: %dx%d" % (w, h))
    finally:
        stop(proc)


def main():
    source = sys.argv[1]
    return on_desktop("zv-place-", lambda tmp, env, display, wm: try_main_window(source, tmp, env),
                      screen="%dx%dx24" % SCREEN)


if __name__ == "__main__":
    sys.exit(main())
