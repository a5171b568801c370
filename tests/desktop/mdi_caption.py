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

With the register and the import open, Ctrl+F6 goes from one to the other and Ctrl+F4 closes
the import; the register, which has no close box, stays open.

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


def keys_on_children(env, main_window, caption):
    """Ctrl+F6 goes to the next child, Ctrl+F4 closes the active one when it has a close box:
    the import has one, the student register (closed only by its own button) has none."""
    register, imported = CHILDREN[0], CHILDREN[1]
    titles = {c[2]: "%s - [%s]" % (caption, c[2]) for c in (register, imported)}
    # The import first: while a child is open only the first menu can be chosen. Beside a
    # maximised child's icon in the menu bar that menu is clicked as a user does, pressed and
    # released a moment later.
    open_menu_item(env, main_window, imported[0], imported[1])
    check(wait_for(lambda: window_name(env, main_window) == titles[imported[2]], 15), "opened: " + imported[2])
    x, y = window_client(env, main_window)["origin"]
    run(["xdotool", "mousemove", "--sync", str(x + 45), str(y + MENU_BAR // 2)], env)
    time.sleep(0.3)
    run(["xdotool", "mousedown", "1"], env)
    time.sleep(0.3)
    run(["xdotool", "mouseup", "1"], env)
    time.sleep(0.5)
    for k in ["Down"] * register[1] + ["Return"]:
        run(["xdotool", "key", k], env)
        time.sleep(0.15)
    check(wait_for(lambda: window_name(env, main_window) == titles[register[2]], 15), "opened: " + register[2])
    time.sleep(0.5)
    for expected in (imported, register, imported):
        run(["xdotool", "key", "ctrl+F6"], env)
        shown = wait_for(lambda: window_name(env, main_window) == titles[expected[2]], 10)
        check(shown, "Ctrl+F6 activates the next child: " + window_name(env, main_window))
    time.sleep(0.5)
    run(["xdotool", "key", "ctrl+F4"], env)
    shown = wait_for(lambda: window_name(env, main_window) == titles[register[2]], 10)
    check(shown, "Ctrl+F4 closes the import, the register is active: " + window_name(env, main_window))
    time.sleep(0.5)
    run(["xdotool", "key", "ctrl+F4"], env)
    time.sleep(1.5)
    check(window_name(env, main_window) == titles[register[2]],
          "Ctrl+F4 leaves the register open: " + window_name(env, main_window))
    area = window_client(env, main_window)["area"]
    close = register[3]
    run(["xdotool", "mousemove", "--sync", str(area[0] + close[0]), str(area[1] + close[1]), "click", "1"], env)
    check(wait_for(lambda: window_name(env, main_window) == caption, 10),
          "the register's own button closes it, no child is left: " + window_name(env, main_window))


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
        keys_on_children(env, main_window, caption)
        restore_import(env, main_window, caption)
    finally:
        stop(proc)


def main():
    source = sys.argv[1]
    return on_desktop("zv-caption-", lambda tmp, env, display, wm: try_children(source, tmp, env))


if __name__ == "__main__":
    sys.exit(main())
