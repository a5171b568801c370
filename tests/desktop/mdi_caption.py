#!/usr/bin/env python3
"""The main window's title with a maximised child, as the window manager (openbox) shows it.

While a maximised child is active the frame's title is "frame caption - [child caption]": the
only place where a maximised form's caption (an import's file name) can be read. When the child
closes the title is the frame's own caption again. Tried with the student register and with the
student-record import, each opened from the menu and closed with its own close button.

A maximised child has no caption bar: its minimise, restore and close buttons sit at the right
end of the frame's menu bar. The import is closed with that close button, opened again and
restored with the restore button: it shows its own caption bar then, and the title is the
caption again.

Usage: mdi_caption.py PROGRAM_FOLDER
"""
import sys
import time

from xdesk import (MENU_BAR, check, main_window_after_log_in, on_desktop, open_menu_item, program_folder, run,
                   start_program, stop, wait_for, window_client, window_name)

CHILDREN = [
    # menu, item, the child's caption, its close button in the MDI area
    (0, 2, "학생기본자료", (224 + 35, 6 + 14)),
    (1, 2, "나이스  출력파일 읽어오기 => 학적인적사항 읽어오기", (8 + 35, 4 + 14)),
]
IMPORT = CHILDREN[1]

# The maximised child's buttons at the right end of the menu bar, counted from the client's
# right edge: minimise, restore, then close after a gap, 16 pixels each, 2 from the edge.
RESTORE_BUTTON = 18 + 2 + 8
CLOSE_BUTTON = 2 + 8


def width_of(env, window):
    out = run(["xwininfo", "-id", str(window)], env).stdout
    return int([line for line in out.splitlines() if "Width:" in line][0].split(":")[1])


def click_menu_bar_button(env, window, from_right):
    x, y = window_client(env, window)["origin"]
    run(["xdotool", "mousemove", "--sync", str(x + width_of(env, window) - from_right), str(y + MENU_BAR // 2),
         "click", "1"], env)


def pixel(env, x, y):
    """The screen's colour at x, y as (r, g, b)."""
    out = run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"], env).stdout
    rgb = out.splitlines()[-1].split("(")[1].split(")")[0].split(",")
    return tuple(int(float(v)) for v in rgb[:3])


def restore_import(env, main_window, caption):
    """The import closed and restored by the buttons in the menu bar."""
    menu, item, child, _ = IMPORT
    merged = "%s - [%s]" % (caption, child)
    area = window_client(env, main_window)["area"]
    for button, what, again in ((CLOSE_BUTTON, "close button closes", ""), (RESTORE_BUTTON, "restore button restores",
                                                                            " again")):
        open_menu_item(env, main_window, menu, item)
        check(wait_for(lambda: window_name(env, main_window) == merged, 15), "the import opens maximised" + again)
        time.sleep(0.5)
        click_menu_bar_button(env, main_window, button)
        back = wait_for(lambda: window_name(env, main_window) == caption, 10)
        check(back, "the menu bar's %s it: %s" % (what, window_name(env, main_window)))
    # Restored, not closed: its own caption bar is at the top of the MDI area, where a closed
    # child leaves the workspace's colour (as right of the restored form).
    time.sleep(0.5)
    bar, workspace = pixel(env, area[0] + 300, area[1] + 10), pixel(env, area[0] + 1200, area[1] + 10)
    check(bar != workspace, "the restored import shows its caption bar: %s (workspace %s)" % (bar, workspace))


def try_children(source, tmp, env):
    proc, login = start_program(program_folder(source, tmp, "caption"), env, tmp)
    try:
        main_window = main_window_after_log_in(env, proc, login)
        if not main_window:
            return
        time.sleep(1.0)
        caption = window_name(env, main_window)
        check("[" not in caption, "without a child the title is the caption: " + caption)
        for menu, item, child, close in CHILDREN:
            merged = "%s - [%s]" % (caption, child)
            open_menu_item(env, main_window, menu, item)
            shown = wait_for(lambda: window_name(env, main_window) == merged, 15)
            check(shown, "the maximised child's caption is in the title: " + window_name(env, main_window))
            area = window_client(env, main_window)["area"]
            time.sleep(0.5)
            run(["xdotool", "mousemove", "--sync", str(area[0] + close[0]), str(area[1] + close[1]), "click", "1"],
                env)
            back = wait_for(lambda: window_name(env, main_window) == caption, 10)
            check(back, "closed, the title is the caption again: " + window_name(env, main_window))
        restore_import(env, main_window, caption)
    finally:
        stop(proc)


def main():
    source = sys.argv[1]
    return on_desktop("zv-caption-", lambda tmp, env, display, wm: try_children(source, tmp, env))


if __name__ == "__main__":
    sys.exit(main())
