#!/usr/bin/env python3
"""Korean typed into the student register's grid as key symbols the keymap lacks.

A remote-desktop server, like xdotool here, types a character the keyboard map has no key for
by giving a spare key code that symbol for the one key press. The register's in-place editor
takes such input as the form edits do: an address typed into a 주소 cell, Enter, a click on
the same row's 보호자 and a guardian's name typed there are saved into that row, whole, and no
other row gets any of it.

Each remapping tells every client that the keyboard map changed, and openbox reads its input
method's tables again on each (about 0.1 s of processor per syllable, whatever window has the
focus): it falls seconds behind a long run of such typing, and the click it holds (its
click-to-focus grab) reaches the program only then, while the keys typed meanwhile go straight
to the focused window. So the test, like a user, waits until the clicked cell shows itself
current before it types.

A client reads the changed map from the server when the notice of the change reaches it, not
the map as it was at the press: one that gets too little of the processor reads it after the
spare key was given the next syllable's symbol, or none again, and takes the press for that
(xdotool's typing takes the symbol back some 40 ms after the press). On a machine at load 25
the school form's edits lost syllables so as well as the register's grid, the yardstick that
shows the whole program read the map late, not the grid's editor dropping keys. So the test
gives the spare key each syllable's symbol itself and keeps it, as a user watching the screen
types the next syllable only once the last one shows: the key keeps its symbol until the
program has read it.

Usage: register_keysyms.py PROGRAM_FOLDER
"""
import ctypes
import glob
import os
import sys
import time

from xdesk import (caught_up, check, click_and_wait, main_window_after_log_in, on_desktop, open_menu_item, popups,
                   program_folder, run, screen_pixels, set_class_counts, shot, start_program, stop, wait_for,
                   window_client, window_name)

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

# The school form: its 저장 button, and its group of edits with the 주소 and 교감 edits (left,
# top, width; 21 high) and the 지역 list that saving asks for.
SAVE_BUTTON = (96 + 40, 8 + 15)
SCHOOL_GROUP = (10, 46)
ADDRESS_EDIT, VICE_PRINCIPAL_EDIT = (100, 104, 470), (100, 200, 200)
REGION_LIST = (100 + 75, 72 + 10)


def cell_centre(area, column, row):
    x = area[0] + sum(w + 1 for w in COLUMN_WIDTHS[:column] if w) + COLUMN_WIDTHS[column] // 2
    y = area[1] + TOP_PANEL + row * ROW_HEIGHT + ROW_HEIGHT // 2
    return x, y


def click(env, point):
    caught_up(env)  # else the window manager may hold the click while it reads the key maps
    run(["xdotool", "mousemove", "--sync", str(point[0]), str(point[1]), "click", "1"], env)


def year_table(folder, name):
    """The records of the year's table name, as saved (none when it is missing)."""
    import dbfread  # Debian's python3-dbfread
    # The latest year folder: the one the log-in chose (the start-up seeds the settings year too).
    files = sorted(glob.glob(os.path.join(folder, "*data", name)))[-1:]
    return list(dbfread.DBF(files[0], encoding="cp949", char_decode_errors="replace")) if files else []


def read_register(folder):
    """{(grade, class, number): (JUSO, BOHOJA)} of the year's register, as saved."""
    return {(int(r["HAK"]), int(r["BAN"]), int(r["BUN"])): (r["JUSO"].strip(), r["BOHOJA"].strip())
            for r in year_table(folder, "student.dbf")}


def read_school(folder):
    """(JUSO, GAM) of the year's school record, as saved."""
    return next(((r["JUSO"].strip(), r["GAM"].strip()) for r in year_table(folder, "school.dbf")), None)


def open_form(env, main_window, item, caption, drawn_at):
    """Opens the item of the 기초작업 menu; the MDI area's origin once the form shows maximised
    and has drawn itself at drawn_at (a point of the area that shows the workspace before), else
    None."""
    area = window_client(env, main_window)["area"]
    point = (area[0] + drawn_at[0], area[1] + drawn_at[1])
    workspace = screen_pixels(env, point)
    open_menu_item(env, main_window, 0, item)
    opened = wait_for(lambda: "[%s]" % caption in window_name(env, main_window), 60)
    check(opened, "the form opens maximised: " + window_name(env, main_window))
    if not opened:
        return None
    wait_for(lambda: screen_pixels(env, point) != workspace, 30)
    return area


class SpareKey:
    """A key code without symbols on the display, given the symbol of one character at a time
    and pressed (XTest), as a remote-desktop server types what the keyboard map lacks; the
    symbol stays until the next character's."""

    def __init__(self, display):
        x = ctypes.CDLL("libX11.so.6")
        xt = ctypes.CDLL("libXtst.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        x.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        x.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
        x.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                             ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xt.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x, self.xt = x, xt
        self.d = x.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError("cannot open display " + display)
        low, high, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        x.XDisplayKeycodes(self.d, ctypes.byref(low), ctypes.byref(high))
        syms = x.XGetKeyboardMapping(self.d, low.value, high.value - low.value + 1, ctypes.byref(per))
        self.code = next(k for k in range(high.value, low.value - 1, -1)
                         if not any(syms[(k - low.value) * per.value + i] for i in range(per.value)))
        x.XFree(syms)

    def _map(self, keysym):
        self.x.XChangeKeyboardMapping(self.d, self.code, 1, (ctypes.c_ulong * 1)(keysym), 1)
        self.x.XSync(self.d, 0)

    def press(self, ch):
        self._map(ord(ch) if ord(ch) < 0x100 else 0x1000000 + ord(ch))
        for down in (1, 0):
            self.xt.XTestFakeKeyEvent(self.d, self.code, down, 0)
        self.x.XSync(self.d, 0)

    def close(self):
        self._map(0)
        self.x.XCloseDisplay(self.d)


def looks(env, point, size, seconds=0.6):
    """The looks of the box around point over a moment: a caret blinks in it (half a second
    on, half off), so the moment ends once it showed both."""
    seen, deadline = set(), time.time() + seconds
    while time.time() < deadline and len(seen) < 2:
        seen.add(screen_pixels(env, point, size))
        time.sleep(0.02)
    return seen


def type_watching(env, keys, point, size, text):
    """Types text a character at a time, each once the box around point shows the last one
    (it looks as it never did before the press). True when every character showed."""
    shown = True
    for ch in text:
        before = looks(env, point, size)
        if ch == " ":
            run(["xdotool", "key", "space"], env)
        else:
            keys.press(ch)
        shown = wait_for(lambda: screen_pixels(env, point, size) not in before, 60) and shown
    return shown


def click_and_type(env, keys, point, text, what, size=(12, 6), watched=None):
    """Clicks, waits until what was clicked shows it (size: the box that shows it), types
    watching the box watched (point, size; the clicked box when None)."""
    check(click_and_wait(env, point, size=size), what + " shows itself current")
    at, box = watched or (point, size)
    check(type_watching(env, keys, at, box, text), "every character typed into %s showed" % what)


def type_into_school_form(env, keys, main_window, folder, tmp):
    """The same texts into the school form's 주소 and 교감 edits, saved."""
    area = open_form(env, main_window, 1, "학교자료입력", SAVE_BUTTON)  # 기초작업 > 학교기본자료
    if not area:
        return
    group = (area[0] + SCHOOL_GROUP[0], area[1] + SCHOOL_GROUP[1])
    for (left, top, width), text in ((ADDRESS_EDIT, ADDRESS), (VICE_PRINCIPAL_EDIT, GUARDIAN)):
        # The edit's whole frame is watched: it shows the focus there.
        click_and_type(env, keys, (group[0] + left + width // 2, group[1] + top + 10), text,
                       "the clicked edit at %d" % top, size=(width + 6, 27))
    # Saving asks for a region: the list opens at the click, the first region is taken.
    list_shown = click_and_wait(env, (group[0] + REGION_LIST[0], group[1] + REGION_LIST[1]), size=(156, 27))
    check(list_shown, "the region list opens")
    run(["xdotool", "key", "--delay", "20", "Down", "Return"], env)
    wait_for(lambda: not popups(env, main_window), 60)
    shot(env, tmp, "school")
    click(env, (area[0] + SAVE_BUTTON[0], area[1] + SAVE_BUTTON[1]))
    saved = wait_for(lambda: read_school(folder) == (ADDRESS, GUARDIAN), 60)
    check(saved, "the school form saved the address and the name whole: %s" % (read_school(folder),))


def try_typing(source, tmp, env):
    folder = program_folder(source, tmp, "keysyms")
    set_class_counts(folder, 2, 1, 1)
    proc, login = start_program(folder, env, tmp)
    keys = SpareKey(env["DISPLAY"])
    try:
        main_window = main_window_after_log_in(env, proc, login)
        if not main_window:
            return
        area = open_form(env, main_window, 2, "학생기본자료", CLOSE_BUTTON)  # 기초작업 > 학생기본자료
        if not area:
            return
        for row in ROWS:
            for column, text in ((ADDRESS_COLUMN, ADDRESS), (GUARDIAN_COLUMN, GUARDIAN)):
                # The cell is watched whole: the text grows from its left edge.
                click_and_type(env, keys, cell_centre(area, column, row), text,
                               "the clicked cell (%d, %d)" % (column, row),
                               watched=(cell_centre(area, column, row), (COLUMN_WIDTHS[column] - 2, ROW_HEIGHT - 3)))
                run(["xdotool", "key", "Return"], env)
        shot(env, tmp, "register")
        click(env, (area[0] + CLOSE_BUTTON[0], area[1] + CLOSE_BUTTON[1]))  # saves and closes
        closed = wait_for(lambda: "[" not in window_name(env, main_window), 60)
        check(closed, "the close button closes the form: " + window_name(env, main_window))
        register = read_register(folder)
        for row in ROWS:
            check(register.get((1, 1, row)) == (ADDRESS, GUARDIAN),
                  "row %d holds the address and the guardian: %s" % (row, register.get((1, 1, row))))
        others = {k: v for k, v in register.items() if k[2] not in ROWS and any(v)}
        check(not others, "no other row got any of it: %s" % others)
        type_into_school_form(env, keys, main_window, folder, tmp)
    finally:
        keys.close()
        stop(proc)


def main():
    source = sys.argv[1]
    return on_desktop("zv-keysyms-", lambda tmp, env, display, wm: try_typing(source, tmp, env))


if __name__ == "__main__":
    sys.exit(main())
