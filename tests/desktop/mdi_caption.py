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

from xdesk import (MENU_BAR, caught_up, check, geometry, holds, keys, main_window_after_log_in, on_desktop,
                   open_menu_item, popups, program_folder, run, screen_pixels, start_program, stop, wait_for,
                   window_client, window_name)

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


def menu_bar_point(env, window, from_right):
    x, y, width, _ = geometry(env, window)
    return x + width - from_right, y + MENU_BAR // 2


def click_menu_bar_button(env, window, from_right):
    x, y = menu_bar_point(env, window, from_right)
    run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env)


def menu_bar_buttons_shown(env, window):
    """True when the maximised child's buttons show in the menu bar (where its restore button
    is, the bar looks other than at its empty middle)."""
    x, y, width, _ = geometry(env, window)
    return screen_pixels(env, menu_bar_point(env, window, RESTORE_BUTTON)) != \
        screen_pixels(env, (x + width // 2, y + MENU_BAR // 2))


def pixel(env, x, y):
    """The screen's colour at x, y as (r, g, b)."""
    return tuple(screen_pixels(env, (x, y), (1, 1)))


def child_opens(env, main_window, title, drawn=None, seconds=60):
    """True once the title is the frame's; then waits until drawn() (by default: the maximised
    child's buttons show in the menu bar)."""
    shown = wait_for(lambda: window_name(env, main_window) == title, seconds)
    if shown:
        wait_for(drawn or (lambda: menu_bar_buttons_shown(env, main_window)), 30)
    return shown


def restore_import(env, main_window, caption):
    """The import closed and restored by the buttons in the menu bar."""
    menu, item, child, _ = IMPORT
    merged = "%s - [%s]" % (caption, child)
    area = window_client(env, main_window)["area"]
    for button, what, again in ((CLOSE_BUTTON, "close button closes", ""), (RESTORE_BUTTON, "restore button restores",
                                                                            " again")):
        open_menu_item(env, main_window, menu, item)
        check(child_opens(env, main_window, merged), "the import opens maximised" + again)
        click_menu_bar_button(env, main_window, button)
        back = wait_for(lambda: window_name(env, main_window) == caption, 60)
        check(back, "the menu bar's %s it: %s" % (what, window_name(env, main_window)))
    # Restored, not closed: its own caption bar is at the top of the MDI area, where a closed
    # child leaves the workspace's colour (as right of the restored form).
    wait_for(lambda: pixel(env, area[0] + 300, area[1] + 10) != pixel(env, area[0] + 1200, area[1] + 10), 30)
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
    check(child_opens(env, main_window, titles[imported[2]]), "opened: " + imported[2])
    x, y = window_client(env, main_window)["origin"]
    shown = popups(env, main_window)
    run(["xdotool", "mousemove", "--sync", str(x + 45), str(y + MENU_BAR // 2), "sleep", "0.3", "mousedown", "1",
         "sleep", "0.3", "mouseup", "1"], env)
    wait_for(lambda: (lambda now: now != shown and now)(popups(env, main_window)), 30)
    keys(env, *(["Down"] * register[1] + ["Return"]))
    check(wait_for(lambda: window_name(env, main_window) == titles[register[2]], 60), "opened: " + register[2])
    for expected in (imported, register, imported):
        keys(env, "ctrl+F6")
        shown = wait_for(lambda: window_name(env, main_window) == titles[expected[2]], 60)
        check(shown, "Ctrl+F6 activates the next child: " + window_name(env, main_window))
    keys(env, "ctrl+F4")
    shown = wait_for(lambda: window_name(env, main_window) == titles[register[2]], 60)
    check(shown, "Ctrl+F4 closes the import, the register is active: " + window_name(env, main_window))
    keys(env, "ctrl+F4")
    caught_up(env)
    check(holds(lambda: window_name(env, main_window) == titles[register[2]], 1.5),
          "Ctrl+F4 leaves the register open: " + window_name(env, main_window))
    area = window_client(env, main_window)["area"]
    close = register[3]
    run(["xdotool", "mousemove", "--sync", str(area[0] + close[0]), str(area[1] + close[1]), "click", "1"], env)
    check(wait_for(lambda: window_name(env, main_window) == caption, 60),
          "the register's own button closes it, no child is left: " + window_name(env, main_window))


def try_children(source, tmp, env):
    proc, login = start_program(program_folder(source, tmp, "caption"), env, tmp)
    try:
        main_window = main_window_after_log_in(env, proc, login)
        if not main_window:
            return
        caption = window_name(env, main_window)
        check("[" not in caption, "without a child the title is the caption: " + caption)
        for menu, item, child, close in CHILDREN:
            merged = "%s - [%s]" % (caption, child)
            area = window_client(env, main_window)["area"]
            # The child's own close button is clicked once it shows there (the workspace before).
            button = (area[0] + close[0], area[1] + close[1])
            workspace = screen_pixels(env, button)
            open_menu_item(env, main_window, menu, item)
            shown = child_opens(env, main_window, merged, lambda: screen_pixels(env, button) != workspace)
            check(shown, "the maximised child's caption is in the title: " + window_name(env, main_window))
            run(["xdotool", "mousemove", "--sync", str(area[0] + close[0]), str(area[1] + close[1]), "click", "1"],
                env)
            back = wait_for(lambda: window_name(env, main_window) == caption, 60)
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
