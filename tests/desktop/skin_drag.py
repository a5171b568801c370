"""A skinned form in a window of its own under openbox, moved and sized by its frame with the
pointer at hand speed: a caption drag of 60 quick steps lands on the pixel, every time; two-step
drags of the left and top edges end under the pointer; dragged past the size limits the edge
stops at them and the opposite edge stays; one click on the minimise button minimises once.

    skin_drag.py ZV_SKINFORM SKINFILE"""
import os
import subprocess
import sys

from xdesk import check, geometry, on_desktop, run, visible_windows, wait_for

LIMITS = (250, 180, 600, 450)  # least width and height, most width and height
START = (300, 250, 420, 300)
CAPTION = (150, 12)  # a point of the caption, in the window
EDGE = 1  # how far inside the window its left and top edges are grabbed


def settled(env, window, expected):
    """The window's geometry once it is expected, or what it is after a while."""
    return wait_for(lambda: geometry(env, window) == expected and expected, 30) or geometry(env, window)


def point_at(p):
    """xdotool's words that put the pointer at p and wait until it is there (a move to where the
    pointer already is would wait for ever: it goes beside first)."""
    return ["mousemove", str(p[0] + 1), str(p[1]), "mousemove", "--sync", str(p[0]), str(p[1])]


def drag(env, start, steps, pause=0.01):
    """Presses the left button at start, moves the pointer by each step with a pause between, and
    releases it where the last step left it: one xdotool run, so the pace is the pointer's."""
    cmd = ["xdotool"] + point_at(start) + ["mousedown", "1"]
    for dx, dy in steps:
        cmd += ["sleep", str(pause), "mousemove_relative", "--", str(dx), str(dy)]
    cmd += ["sleep", "0.05", "mouseup", "1"]
    run(cmd, env)


def start_form(tmp, env, exe, skin, *args):
    log_path = os.path.join(tmp, "skinform.log")
    log = open(log_path, "w")
    proc = subprocess.Popen([exe, skin, "--limits"] + [str(v) for v in LIMITS] +
                            ["--at"] + [str(v) for v in START] + list(args),
                            env=env, stdout=log, stderr=subprocess.STDOUT)
    shown = wait_for(lambda: [w for w, n in visible_windows(env, proc.pid).items() if n == "Skinned form"], 120)
    if not shown:
        proc.kill()
        raise RuntimeError("the skinned form did not show")
    window = shown[0]
    wait_for(lambda: (geometry(env, window) or ())[:2] == START[:2], 30)
    return proc, window, log_path


def events(log_path):
    with open(log_path) as f:
        return [line.strip() for line in f if line.strip() in ("minimize", "maximize")]


def caption_drags(env, window):
    landed = 0
    for i in range(10):
        x, y, w, h = geometry(env, window)
        step = (5, 3) if i % 2 == 0 else (-5, -3)
        drag(env, (x + CAPTION[0], y + CAPTION[1]), [step] * 60)
        want = (x + 60 * step[0], y + 60 * step[1], w, h)
        got = settled(env, window, want)
        if got == want:
            landed += 1
        else:
            print("      caption drag %d: %s, not %s" % (i + 1, got[:2], want[:2]), flush=True)
    check(landed == 10, "a caption drag of 60 quick steps lands on the pixel (%d of 10)" % landed)


def two_step_edges(env, window):
    for edge in ("left", "top"):
        ended = 0
        for i in range(8):
            x, y, w, h = geometry(env, window)
            d = 30 if i % 2 == 0 else -30
            if edge == "left":
                drag(env, (x + EDGE, y + h // 2), [(d // 2, 0), (d - d // 2, 0)])
                want = (x + d, y, w - d, h)
            else:
                drag(env, (x + w // 2, y + EDGE), [(0, d // 2), (0, d - d // 2)])
                want = (x, y + d, w, h - d)
            got = settled(env, window, want)
            if got == want:
                ended += 1
            else:
                print("      %s edge drag %d: %s, not %s" % (edge, i + 1, got, want), flush=True)
        check(ended == 8, "a two-step drag of the %s edge ends under the pointer (%d of 8)" % (edge, ended))


def edges_past_the_limits(env, window):
    least_w, least_h, most_w, most_h = LIMITS
    # Each drag goes from the edge to a point of the screen in ten steps.
    cases = [
        ("left", 3, "most"), ("left", 1100, "least"), ("left", 3, "most"),
        ("top", 3, "most"), ("top", 1000, "least"), ("top", 3, "most"),
    ]
    for edge, to, limit in cases:
        x, y, w, h = geometry(env, window)
        right, bottom = x + w, y + h
        if edge == "left":
            start = (x + EDGE, y + h // 2)
            path = [((to - start[0]) // 10, 0)] * 10
            size = most_w if limit == "most" else least_w
            want = (right - size, y, size, h)
        else:
            start = (x + w // 2, y + EDGE)
            path = [(0, (to - start[1]) // 10)] * 10
            size = most_h if limit == "most" else least_h
            want = (x, bottom - size, w, size)
        drag(env, start, path)
        got = settled(env, window, want)
        check(got == want, "the %s edge dragged past the %s size stops there, the opposite edge stays (%s)"
              % (edge, "largest" if limit == "most" else "smallest", got))


def minimise_once(env, proc, window, log_path):
    x, y, w, h = geometry(env, window)
    # The sample skin's buttons from the right: close, maximise or restore, minimise, roll; 18
    # pixels wide each, inside a 4-pixel edge, in the caption band below the top edge.
    button = (x + w - 4 - 18 * 2 - 9, y + 14)
    before = len(events(log_path))
    run(["xdotool"] + point_at(button) + ["click", "1"], env)
    gone = wait_for(lambda: window not in visible_windows(env, proc.pid), 30)
    check(bool(gone), "one click on the minimise button minimises the window")
    wait_for(lambda: len(events(log_path)) > before, 30)
    heard = events(log_path)[before:]
    check(heard == ["minimize"], "the form hears OnMinimize once and OnMaximize not at all (%s)" % heard)
    run(["xdotool", "windowactivate", str(window)], env)
    back = wait_for(lambda: window in visible_windows(env, proc.pid), 30)
    check(bool(back) and settled(env, window, (x, y, w, h)) == (x, y, w, h), "it comes back where it was")


def main():
    exe, skin = sys.argv[1], sys.argv[2]

    def body(tmp, env, display, wm):
        proc, window, log_path = start_form(tmp, env, exe, skin)
        try:
            caption_drags(env, window)
            two_step_edges(env, window)
            edges_past_the_limits(env, window)
            minimise_once(env, proc, window, log_path)
        finally:
            proc.terminate()
            proc.wait()

    return on_desktop("zv-skindrag-", body)


if __name__ == "__main__":
    sys.exit(main())
