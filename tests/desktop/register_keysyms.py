#!/usr/bin/env python3
"""Korean typed into the student register's grid as key symbols the keymap lacks.

A remote-desktop server, like xdotool here, types a character the keyboard map has no key for
by giving a spare key code that symbol for the one key press. The register's in-place editor
takes such input as the form edits do: an address typed into a 주소 cell, Enter, a click on
the same row's 보호자 and a guardian's name typed there are saved into that row, whole, and no
other row gets any of it.

Each remapping tells every client that the keyboard map changed, and openbox reads its input
method's tables again on each: it lags up to a second behind such typing, and the click it
holds (its click-to-focus grab) reaches the program only then, while the keys typed meanwhile
go straight to the focused window. So the test, like a user, waits until the clicked cell shows
itself current before it types.

Usage: register_keysyms.py PROGRAM_FOLDER
"""
import glob
import os
import sys
import time

from xdesk import (check, click_and_wait, main_window_after_log_in, on_desktop, open_menu_item, program_folder, run,
                   set_class_counts, start_program, stop, wait_for, window_client, window_name)

ADDRESS = "서울시 종로구"
GUARDIAN = "박엄마"
ROWS = [1, 3, 5]  # the register rows tried, one after the other

# The register form's layout inside the MDI area (pixels, from the form's own layout): the top
# panel with its buttons, then the grid with its title row and its column widths.
TOP_PANEL = 41
CLOSE_BUTTON = (224 + 35, 6 + 14)  # "닫기"
ROW_HEIGHT = 17 + 1  # with the grid line
COLUMN_WIDTHS = [35, 65, 70, 0, 35, 90, 65, 95, 65, 290, 65]  # column 3 is hidden
ADDRESS_COLUMN, GUARDIAN_COLUMN = 9, 10


def cell_centre(area, column, row):
    x = area[0] + sum(w + 1 for w in COLUMN_WIDTHS[:column] if w) + COLUMN_WIDTHS[column] // 2
    y = area[1] + TOP_PANEL + row * ROW_HEIGHT + ROW_HEIGHT // 2
    return x, y


def click(env, point):
    run(["xdotool", "mousemove", "--sync", str(point[0]), str(point[1]), "click", "1"], env)
    time.sleep(0.4)


def read_register(folder):
    """{(grade, class, number): (JUSO, BOHOJA)} of the year's register, as saved."""
    import dbfread  # Debian's python3-dbfread
    # The latest year folder: the one the log-in chose (the start-up seeds the settings year too).
    files = sorted(glob.glob(os.path.join(folder, "*data", "student.dbf")))[-1:]
    if not files:
        return {}
    table = dbfread.DBF(files[0], encoding="cp949", char_decode_errors="replace")
    return {(int(r["HAK"]), int(r["BAN"]), int(r["BUN"])): (r["JUSO"].strip(), r["BOHOJA"].strip())
            for r in table}


def try_typing(source, tmp, env):
    folder = program_folder(source, tmp, "keysyms")
    set_class_counts(folder, 2, 1, 1)
    proc, login = start_program(folder, env, tmp)
    try:
        main_window = main_window_after_log_in(env, proc, login)
        if not main_window:
            return
        open_menu_item(env, main_window, 0, 2)  # 기초작업 > 학생기본자료
        opened = wait_for(lambda: "[학생기본자료]" in window_name(env, main_window), 15)
        check(opened, "the register form opens maximised: " + window_name(env, main_window))
        if not opened:
            return
        time.sleep(1.0)
        area = window_client(env, main_window)["area"]
        for row in ROWS:
            for column, text in ((ADDRESS_COLUMN, ADDRESS), (GUARDIAN_COLUMN, GUARDIAN)):
                shown = click_and_wait(env, cell_centre(area, column, row))
                check(shown, "the clicked cell (%d, %d) shows itself current" % (column, row))
                time.sleep(0.3)  # a user's moment between seeing the cell and typing
                run(["xdotool", "type", "--delay", "150", text], env, timeout=30)
                run(["xdotool", "key", "Return"], env)
        run(["import", "-window", "root", os.path.join(tmp, "register.png")], env, timeout=30)
        click(env, (area[0] + CLOSE_BUTTON[0], area[1] + CLOSE_BUTTON[1]))  # saves and closes
        closed = wait_for(lambda: "[" not in window_name(env, main_window), 10)
        check(closed, "the close button closes the form: " + window_name(env, main_window))
        register = read_register(folder)
        for row in ROWS:
            check(register.get((1, 1, row)) == (ADDRESS, GUARDIAN),
                  "row %d holds the address and the guardian: %s" % (row, register.get((1, 1, row))))
        others = {k: v for k, v in register.items() if k[2] not in ROWS and any(v)}
        check(not others, "no other row got any of it: %s" % others)
    finally:
        stop(proc)


def main():
    source = sys.argv[1]
    return on_desktop("zv-keysyms-", lambda tmp, env, display, wm: try_typing(source, tmp, env))


if __name__ == "__main__":
    sys.exit(main())
