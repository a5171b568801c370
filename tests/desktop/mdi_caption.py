#!/usr/bin/env python3
"""The main window's title with a maximised child, as the window manager (openbox) shows it.

While a maximised child is active the frame's title is "frame caption - [child caption]": the
only place where a maximised form's caption (an import's file name) can be read. When the child
closes the title is the frame's own caption again. Tried with the student register and with the
student-record import, each opened from the menu and closed with its own close button.

Usage: mdi_caption.py PROGRAM_FOLDER
"""
import sys
import time

from xdesk import (check, log_in, on_desktop, open_menu_item, program_folder, run, start_program, stop,
                   wait_for, window_client, window_name)

CHILDREN = [
    # menu, item, the child's caption, its close button in the MDI area
    (0, 2, "학생기본자료", (224 + 35, 6 + 14)),
    (1, 2, "나이스  출력파일 읽어오기 => 학적인적사항 읽어오기", (8 + 35, 4 + 14)),
]


def try_children(source, tmp, env):
    proc, login = start_program(program_folder(source, tmp, "caption"), env, tmp)
    try:
        main_window = log_in(env, proc, login)
        check(main_window is not None, "the main window opens")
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
    finally:
        stop(proc)


def main():
    source = sys.argv[1]
    return on_desktop("zv-caption-", lambda tmp, env, display, wm: try_children(source, tmp, env))


if __name__ == "__main__":
    sys.exit(main())
