"""A skinned form in a window of its own under openbox, maximised, restored and minimised from the
window manager's menu (Alt+Space opens openbox's menu of the window; a letter picks the entry):
maximised, the window fills the screen and the form draws all of it, its frame's right and bottom
edges at the screen's edges and its client between, no band left undrawn; restored, it is back
where it was; the form hears one maximize and, minimised from the menu, one minimize. A form
with size limits (its own or its OnConstrainedResize's), maximised and sized from the menu
(with the keyboard, as openbox's Resize does), stays within them, draws its whole frame at
each size, and is restored to where it was.

    skin_wmmenu.py ZV_SKINFORM SKINFILE"""
import os
import shutil
import subprocess
import sys

from skin_drag import events, settled
from xdesk import (caught_up, check, geometry, keys, on_desktop, run, screen_pixels, shot, visible_windows, wait_for,
                   window_menu)

START = (300, 250, 420, 300)
SCREEN = (0, 0, 1280, 1024)
# openbox's menu of a window: the underlined letters of its entries.
MAXIMIZE, RESTORE, ICONIFY, RESIZE = "x", "e", "n", "z"
LIMITS = (250, 180, 600, 450)  # least width and height, most width and height


def start_form(tmp, env, exe, skin, *args):
    log_path = os.path.join(tmp, "skinform.log")
    log = open(log_path, "w")
    proc = subprocess.Popen([exe, skin, "--at"] + [str(v) for v in START] + list(args), env=env, stdout=log,
                            stderr=subprocess.STDOUT)
    shown = wait_for(lambda: [w for w, n in visible_windows(env, proc.pid).items() if n == "Skinned form"], 120)
    if not shown:
        proc.kill()
        raise RuntimeError("the skinned form did not show")
    window = shown[0]
    wait_for(lambda: geometry(env, window) == START, 30)
    # Looked at once it has drawn itself: the later looks are held against this one.
    wait_for(lambda: all(v and v != b"\0\0\0" for v in looks(env, START).values()), 30)
    return proc, window, log_path


def keyboard_resize(env, window, arrows):
    """Sizes the window from the window manager's menu: Resize, then the arrow keys (the first
    picks the edge to move), then Return; the window manager holds the keyboard from the pick on."""
    window_menu(env, window, RESIZE)
    keys(env, *arrows, "Return")
    caught_up(env)


def looks(env, g):
    """The colours where the frame's right and bottom edges and the client's far corner are, for a
    window at g: the form draws them all or leaves them black."""
    x, y, w, h = g
    spots = {"right edge": (x + w - 2, y + h // 2), "bottom edge": (x + w // 2, y + h - 2),
             "client": (x + w - 40, y + h - 40)}
    return {k: screen_pixels(env, p, (1, 1)) for k, p in spots.items()}


def drawn_as(env, g, normal):
    """looks(g) once it is normal (the form draws a new size a moment after it has it), else
    what it is after a while."""
    return wait_for(lambda: looks(env, g) == normal and normal, 30) or looks(env, g)


def within_limits(env, tmp, exe, skin, handler):
    """handler: the limits come from the form's OnConstrainedResize, else from its Constraints."""
    least_w, least_h, most_w, most_h = LIMITS
    way = "the handler's limits" if handler else "limits"
    proc, window, log_path = start_form(tmp, env, exe, skin, "--limits", *[str(v) for v in LIMITS],
                                        *(["--handler"] if handler else []))
    try:
        normal = looks(env, START)
        x, y = START[:2]
        cases = [
            ("maximised from the menu", lambda: window_menu(env, window, MAXIMIZE), (0, 0, most_w, most_h)),
            ("restored from the menu", lambda: window_menu(env, window, RESTORE), START),
            ("grown from the menu", lambda: keyboard_resize(env, window, ["Right"] * 40 + ["Down"] * 40),
             (x, y, most_w, most_h)),
            ("shrunk from the menu", lambda: keyboard_resize(env, window, ["Right"] + ["Left"] * 60 + ["Down"] +
                                                             ["Up"] * 60), (x, y, least_w, least_h)),
        ]
        for what, act, want in cases:
            act()
            got = settled(env, window, want)
            check(got == want, "with %s, %s: %s (want %s)" % (way, what, got, want))
            check(drawn_as(env, got, normal) == normal, "with %s, %s, the frame and client are drawn whole" % (way, what))
            shot(env, tmp, "%s-%s" % ("handler" if handler else "limits", what.split()[0]))
        check(events(log_path) == ["maximize"], "with %s, the form hears one maximize (%s)" % (way, events(log_path)))
    finally:
        proc.terminate()
        proc.wait()


def main():
    exe, skin = sys.argv[1], sys.argv[2]

    def body(tmp, env, display, wm):
        within_limits(env, tmp, exe, skin, False)
        within_limits(env, tmp, exe, skin, True)
        proc, window, log_path = start_form(tmp, env, exe, skin)
        try:
            normal = looks(env, START)
            check(all(v and v != b"\0\0\0" for v in normal.values()), "the form draws its frame and client (%s)" % normal)
            shot(env, tmp, "normal")

            window_menu(env, window, MAXIMIZE)
            got = settled(env, window, SCREEN)
            check(got == SCREEN, "Maximize from the window menu fills the screen (%s)" % (got,))
            big = drawn_as(env, got, normal)
            shot(env, tmp, "maximized")
            for part in ("right edge", "bottom edge", "client"):
                check(big[part] == normal[part], "maximised, the %s is drawn as before (%s; before %s)"
                      % (part, big[part].hex(), normal[part].hex()))
            heard = events(log_path)
            check(heard == ["maximize"], "the form hears one maximize (%s)" % heard)

            window_menu(env, window, RESTORE)
            got = settled(env, window, START)
            check(got == START, "Restore from the window menu puts it back (%s)" % (got,))
            check(drawn_as(env, got, normal) == normal, "restored, the form is drawn as before")
            shot(env, tmp, "restored")
            check(events(log_path) == ["maximize"], "the restore is no maximize (%s)" % events(log_path))

            window_menu(env, window, ICONIFY)
            gone = wait_for(lambda: window not in visible_windows(env, proc.pid), 30)
            check(bool(gone), "Iconify from the window menu minimises the window")
            wait_for(lambda: len(events(log_path)) > 1, 30)
            heard = events(log_path)[1:]
            check(heard == ["minimize"], "the form hears one minimize (%s)" % heard)
            run(["xdotool", "windowactivate", str(window)], env)
            back = wait_for(lambda: window in visible_windows(env, proc.pid), 30)
            check(bool(back) and settled(env, window, START) == START, "it comes back where it was")
        finally:
            # The screenshots to look at: copied where ZV_KEEP_SHOTS names.
            if os.environ.get("ZV_KEEP_SHOTS"):
                shutil.copytree(tmp, os.environ["ZV_KEEP_SHOTS"], dirs_exist_ok=True)
            proc.terminate()
            proc.wait()

    return on_desktop("zv-skinwmmenu-", body)


if __name__ == "__main__":
    sys.exit(main())
