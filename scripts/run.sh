#!/usr/bin/env bash
# Starts the game. With no display it runs offscreen for a few seconds and writes frames to a
# folder it names, so `make run` does something useful on a server too.
set -euo pipefail
bin="$1"; shift
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
out="${QV_FRAMES_DIR:-out/frames}"
mkdir -p "$out"
echo "run: no display found; running the game offscreen for 10 seconds (600 frames)"
echo "run: frames go to $out/, the log to $out/game.log"
SDL_VIDEODRIVER=offscreen "$bin" --headless --frames 600 --data-dir "$out" --log "$out/game.log" \
  --capture 60:frame-0060.png --capture 300:frame-0300.png --capture 600:frame-0600.png "$@"
echo "run: done; see $out/frame-0060.png, $out/frame-0300.png, $out/frame-0600.png"
