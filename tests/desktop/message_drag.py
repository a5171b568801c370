#!/usr/bin/env python3
"""The real program's message boxes dragged by their title bar under openbox, at a hand's speed.

Each box draws its title bar itself, a box with a cancel button (the log-in's "접근권한이
없습니다!", OK alone) as a box without one (closing the main window asks "모든작업을
종료하시겠습니까?", Yes and No): the two bars look alike. A drag of the bar moves the box by
exactly the drag, from the first drag of a fresh box on (ten fresh boxes, two drags each), and
the box keeps the focus, so its letter N still answers it.

Usage: message_drag.py PROGRAM_FOLDER
"""
import sys

from xdesk import (active_window, check, geometry, keys, log_in, on_desktop, program_folder, run, screen_pixels,
                   start_program, stop, visible_windows, wait_for)

QUESTION_TITLE = "reveded"
REFUSAL_TITLE = "사용자권한검사"
FRESH_BOXES = 10


def place(env, window):
    return (geometry(env, window) or (None, None))[:2]


def boxes(env, proc, title):
    return [w for w, n in visible_windows(env, proc.pid).items() if n == title]


def hand_drag(env, start, delta, steps=10):
    """Presses at start, moves by delta in steps some 30 ms apart, as a hand does, releases: one
    run of xdotool, so that a busy machine, slow to start programs, neither stretches the drag
    nor the check."""
    x, y = start
    cmd = ["xdotool", "mousemove", "--sync", str(x), str(y), "mousedown", "1"]
    for i in range(1, steps + 1):
        cmd += ["mousemove", str(x + delta[0] * i // steps), str(y + delta[1] * i // steps), "sleep", "0.03"]
    run(cmd + ["mouseup", "1"], env)


def band_colour(env, window):
    x, y = place(env, window)
    return screen_pixels(env, (x + 4, y + 4), (1, 1))  # the band's left end, above its caption


def drawn_band_colour(env, window):
    """band_colour once the box has drawn its band (it looks other than the box's middle)."""
    def drawn():
        x, y, w, h = geometry(env, window)
        band = screen_pixels(env, (x + 4, y + 4), (1, 1))
        return band != screen_pixels(env, (x + 4, y + h // 2), (1, 1)) and band
    return wait_for(drawn, 30) or band_colour(env, window)


def drags_as_dragged(env, box, what):
    """Two drags of the box's band; True when each moved it by exactly the drag."""
    exact = True
    for delta, grip in (((150, 90), (60, 10)), ((-60, 40), (40, 8))):
        before = place(env, box)
        hand_drag(env, (before[0] + grip[0], before[1] + grip[1]), delta)
        want = (before[0] + delta[0], before[1] + delta[1])
        after = wait_for(lambda: place(env, box) == want and want, 30) or place(env, box)
        moved = (after[0] - before[0], after[1] - before[1])
        exact = exact and moved == delta
        check(moved == delta, "%s moved by %s when dragged by %s" % (what, moved, delta))
    return exact


def try_boxes(source, tmp, env):
    proc, login = start_program(program_folder(source, tmp, "drag"), env, tmp)
    try:
        # A box with a cancel button: the log-in refuses a wrong password.
        run(["xdotool", "windowactivate", "--sync", str(login)], env)
        run(["xdotool", "type", "--delay", "50", "xyz"], env)
        keys(env, "Return")
        refusal = wait_for(lambda: boxes(env, proc, REFUSAL_TITLE), 60)
        check(bool(refusal), "a wrong password is refused in a box")
        if not refusal:
            return
        wait_for(lambda: active_window(env) == refusal[0], 60)
        drags_as_dragged(env, refusal[0], "the refusal")
        # Its band as it looks with the keyboard (it may show the band of a box without it first).
        refusal_band = drawn_band_colour(env, refusal[0])
        keys(env, "Return")
        check(bool(wait_for(lambda: not boxes(env, proc, REFUSAL_TITLE), 60)), "Enter answers the refusal")
        keys(env, *["ctrl+a", "BackSpace"] * 3)

        main_window = log_in(env, proc, login)
        check(main_window is not None, "the main window opens")
        if not main_window:
            return
        exact = 0
        for fresh in range(FRESH_BOXES):
            run(["xdotool", "windowactivate", "--sync", str(main_window)], env)
            keys(env, "alt+F4")
            shown = wait_for(lambda: boxes(env, proc, QUESTION_TITLE), 60)
            check(bool(shown), "closing the main window asks first (box %d)" % (fresh + 1))
            if not shown:
                return
            box = shown[0]
            wait_for(lambda: active_window(env) == box, 60)
            if fresh == 0:
                alike = wait_for(lambda: band_colour(env, box) == refusal_band, 30)
                check(alike, "the question's title bar looks as the refusal's (one family): %s and %s"
                      % (band_colour(env, box).hex(), refusal_band.hex()))
            exact += drags_as_dragged(env, box, "box %d" % (fresh + 1))
            active = active_window(env) == box
            check(active, "box %d keeps the keyboard after the drags" % (fresh + 1))
            keys(env, "n")
            gone = wait_for(lambda: not boxes(env, proc, QUESTION_TITLE), 60)
            check(bool(gone), "its letter N answers box %d" % (fresh + 1))
            if not gone:
                return
        check(exact == FRESH_BOXES, "%d of %d fresh boxes moved by exactly each drag" % (exact, FRESH_BOXES))
        check(proc.poll() is None and main_window in visible_windows(env, proc.pid), "the main window stays")
    finally:
        stop(proc)


def main():
    source = sys.argv[1]
    return on_desktop("zv-drag-", lambda tmp, env, display, wm: try_boxes(source, tmp, env), screen="1024x768x24")


if __name__ == "__main__":
    sys.exit(main())
