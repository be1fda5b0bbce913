#!/usr/bin/env python3
"""Soak check: runs shipped scenes for many frames under random touch and key input in a
Release build and reports the peak memory of each run and how the resident size moved.

    python3 scripts/soak.py [--frames 20000] [--seed 7] [--bin build/release/src/app/quorvex]
                            [scenes/test_range.json scenes/one_shot.json ...]

Builds nothing itself: run `make build` first. Exits 1 when a run fails or its resident size
grows by more than --max-growth MiB from after the warm-up (the first fifth) to the last tenth.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEYS = ["z", "space", "w", "a", "s", "d", "1", "2", "escape", "left shift", "return"]


def random_input(frames, seed, width, height):
    """Fingers that touch, drag and lift anywhere (buttons included), keys, the mouse and the wheel."""
    rng = random.Random(seed)
    lines = []
    down = {}
    frame = 1
    while frame < frames - 2:
        frame += rng.randint(1, 6)
        kind = rng.random()
        if kind < 0.55:
            finger = rng.randint(0, 2)
            if finger in down:
                if rng.random() < 0.7:
                    x, y = down[finger]
                    x = min(width - 1, max(0, x + rng.randint(-120, 120)))
                    y = min(height - 1, max(0, y + rng.randint(-80, 80)))
                    down[finger] = (x, y)
                    lines.append(f"{frame} move {finger} {x} {y}")
                else:
                    del down[finger]
                    lines.append(f"{frame} up {finger}")
            else:
                x, y = rng.randrange(width), rng.randrange(height)
                down[finger] = (x, y)
                lines.append(f"{frame} down {finger} {x} {y}")
        elif kind < 0.75:
            key = rng.choice(KEYS)
            lines.append(f"{frame} key {key} down")
            lines.append(f"{frame + rng.randint(1, 30)} key {key} up")
        elif kind < 0.9:
            lines.append(f"{frame} mouse move {rng.randrange(width)} {rng.randrange(height)}")
            if rng.random() < 0.3:
                lines.append(f"{frame} mouse down 0")
                lines.append(f"{frame + rng.randint(1, 10)} mouse up 0")
        else:
            lines.append(f"{frame} wheel {rng.choice([-1, 1])}")
    for finger in sorted(down):
        lines.append(f"{frames - 1} up {finger}")
    return "\n".join(lines) + "\n"


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def soak(binary, scene, frames, seed, workdir):
    script = os.path.join(workdir, "input.txt")
    with open(script, "w") as f:
        f.write(random_input(frames, seed, 1280, 720))
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null")
    cmd = [binary, "--headless", "--frames", str(frames), "--seed", str(seed), "--scene-file", scene,
           "--input", script, "--data-dir", os.path.join(workdir, "data"),
           "--log", os.path.join(workdir, "game.log")]
    start = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    samples = []
    while proc.poll() is None:
        r = rss_kib(proc.pid)
        if r is not None:
            samples.append(r)
        time.sleep(0.2)
    err = proc.stderr.read()
    return proc.returncode, samples, err, time.monotonic() - start


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("scenes", nargs="*", default=["scenes/test_range.json", "scenes/one_shot.json"])
    ap.add_argument("--frames", type=int, default=20000)
    ap.add_argument("--seed", type=int, default=7)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build/release/src/app/quorvex"))
    ap.add_argument("--max-growth", type=float, default=16.0, help="MiB allowed between first and last tenth")
    a = ap.parse_args()
    if not os.access(a.bin, os.X_OK):
        sys.exit(f"soak: no game binary at {a.bin} (run `make build` first, or pass --bin)")
    failed = False
    print(f"{'scene':28} {'frames':>7} {'seconds':>8} {'warm MiB':>10} {'last MiB':>9} {'peak MiB':>9}  result")
    for scene in a.scenes:
        with tempfile.TemporaryDirectory(prefix="qv-soak-") as work:
            rc, samples, err, secs = soak(a.bin, scene, a.frames, a.seed, work)
        # Growth is read after the warm-up (loading, first uploads, pools filling): the tenth of
        # the run after its first fifth against the last tenth.
        tenth = max(1, len(samples) // 10)
        warm = samples[2 * tenth:3 * tenth] or samples[:tenth]
        first = sum(warm) / len(warm) / 1024 if warm else 0
        last = sum(samples[-tenth:]) / tenth / 1024 if samples else 0
        peak = max(samples) / 1024 if samples else 0
        ok = rc == 0 and last - first <= a.max_growth
        failed |= not ok
        result = "ok" if ok else (f"exit {rc}" if rc else f"grew {last - first:.1f} MiB")
        print(f"{scene:28} {a.frames:7} {secs:8.1f} {first:10.1f} {last:9.1f} {peak:9.1f}  {result}")
        if rc != 0:
            print(err.strip()[-2000:], file=sys.stderr)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
