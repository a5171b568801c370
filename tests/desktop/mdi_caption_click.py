#!/usr/bin/env python3
"""A restored MDI child's caption buttons answer the first click after the child was dragged.

The student-record import is opened (it comes maximised) and restored with the restore button
in the frame's menu bar. It is dragged 50 pixels by its caption as a hand drags it, and its
maximise button clicked once, the pointer going straight there from where the drag ended: the
import is maximised (the frame's title carries its caption). Restored again, it is sized by its
bottom-right corner and its close button clicked once: it is gone.

Usage: mdi_caption_click.py PROGRAM_FOLDER
"""
import sys

from mdi_caption import IMPORT, RESTORE_BUTTON, click_menu_bar_button, menu_bar_buttons_shown
from xdesk import (check, main_window_after_log_in, on_desktop, open_menu_item, program_folder, run, screen_line,
                   start_program, stop, wait_for, window_client, window_name)

# The caption bar's row below the top of the MDI area, and the middles of its maximise and close
# buttons counted from the sub-window's right edge.
CAPTION_Y = 10
MAXIMISE_FROM_RIGHT = 35
CLOSE_FROM_RIGHT = 15
SPAN = 1200  # pixels of the area looked at, from its left; the last one shows the workspace
EDGE = 10  # the area's own sunken edge at its left, passed over


def child_right(env, area):
    """The screen x of the restored child's right edge on its caption row (the last pixel unlike
    the workspace), or None when the row shows the workspace only (past the area's edge)."""
    row = screen_line(env, area[0], area[1] + CAPTION_Y, SPAN, 1)
    if not row:
        return None
    shown = [i for i, p in enumerate(row) if i >= EDGE and p != row[-1]]
    return area[0] + shown[-1] if shown else None


def child_bottom(env, area, x):
    """The screen y of the child's lowest row at column x (the last pixel unlike the workspace)."""
    reference = screen_line(env, area[0] + SPAN - 1, area[1] + CAPTION_Y, 1, 1)
    column = screen_line(env, x, area[1] + CAPTION_Y, 1, 700)
    if not column or not reference:
        return None
    shown = [i for i, p in enumerate(column) if p != reference[0]]
    return area[1] + CAPTION_Y + shown[-1] if shown else None


def drag(env, start, dx, dy, steps=10):
    """A left-button drag from start by (dx, dy), in steps as a hand moves: one run of xdotool,
    so that a busy machine, slow to start programs, does not stretch the drag."""
    x, y = start
    cmd = ["xdotool", "mousemove", "--sync", str(x), str(y), "sleep", "0.2", "mousedown", "1"]
    for i in range(1, steps + 1):
        cmd += ["mousemove", "--sync", str(x + dx * i // steps), str(y + dy * i // steps), "sleep", "0.03"]
    run(cmd + ["sleep", "0.2", "mouseup", "1"], env)


def click_once(env, point):
    """The pointer straight to point (one motion), one click."""
    run(["xdotool", "mousemove", "--sync", str(point[0]), str(point[1]), "click", "1"], env)


def restored_import(env, main_window, caption, again):
    menu, item, child, _ = IMPORT
    merged = "%s - [%s]" % (caption, child)
    if window_name(env, main_window) != merged:
        open_menu_item(env, main_window, menu, item)
    check(wait_for(lambda: window_name(env, main_window) == merged, 60), "the import is maximised" + again)
    wait_for(lambda: menu_bar_buttons_shown(env, main_window), 30)
    click_menu_bar_button(env, main_window, RESTORE_BUTTON)
    check(wait_for(lambda: window_name(env, main_window) == caption, 60), "the import is restored" + again)
    area = window_client(env, main_window)["area"]
    wait_for(lambda: child_right(env, area) is not None, 30)


def try_clicks(source, tmp, env):
    proc, login = start_program(program_folder(source, tmp, "click"), env, tmp)
    try:
        main_window = main_window_after_log_in(env, proc, login)
        if not main_window:
            return
        caption = window_name(env, main_window)
        merged = "%s - [%s]" % (caption, IMPORT[2])
        area = window_client(env, main_window)["area"]
        y = area[1] + CAPTION_Y

        restored_import(env, main_window, caption, "")
        right = child_right(env, area)
        check(right is not None, "the restored import shows its caption bar")
        if right is None:
            return
        drag(env, (right - 150, y), 50, 0)
        moved = wait_for(lambda: child_right(env, area) == right + 50 and right + 50, 30) or child_right(env, area)
        check(moved == right + 50, "the caption drag moved it 50 px: right edge %s -> %s" % (right, moved))
        click_once(env, ((moved or right) - MAXIMISE_FROM_RIGHT, y))
        shown = wait_for(lambda: window_name(env, main_window) == merged, 60)
        check(shown, "one click on the maximise button after the drag maximises it: " + window_name(env, main_window))

        restored_import(env, main_window, caption, " again")
        right = child_right(env, area)
        bottom = child_bottom(env, area, right - 5) if right else None
        check(right is not None and bottom is not None, "the restored import's corner is found")
        if right is None or bottom is None:
            return
        drag(env, (right - 1, bottom - 1), 40, 30)
        sized = wait_for(lambda: child_right(env, area) == right + 40 and right + 40, 30) or child_right(env, area)
        check(sized == right + 40, "the corner drag widened it 40 px: right edge %s -> %s" % (right, sized))
        click_once(env, ((sized or right) - CLOSE_FROM_RIGHT, y))
        gone = wait_for(lambda: child_right(env, area) is None, 60)
        check(gone, "one click on the close button after the corner drag closes it")
    finally:
        stop(proc)


def main():
    source = sys.argv[1]
    return on_desktop("zv-click-", lambda tmp, env, display, wm: try_clicks(source, tmp, env))


if __name__ == "__main__":
    sys.exit(main())
