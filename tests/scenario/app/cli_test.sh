#!/usr/bin/env bash
# Usage: cli_test.sh <quorvex binary> <scratch folder>
set -u
bin="$1"
out="$2"
rm -rf "$out" && mkdir -p "$out"
fail=0

expect() {  # expect <wanted status> <text the output must hold> -- <args...>
  local want="$1" text="$2"
  shift 3
  local got
  got=$("$bin" "$@" 2>&1)
  local status=$?
  if [ "$status" -ne "$want" ] || ! grep -qF -- "$text" <<<"$got"; then
    echo "FAIL: quorvex $* -> status $status (wanted $want), output:"
    echo "$got" | tail -5
    echo "(wanted text: $text)"
    fail=1
  fi
}

expect 2 "unknown option '--nope'" -- --nope
expect 2 "usage: quorvex" -- --frames
expect 2 "--screen: 'big'" -- --screen big
expect 0 "usage: quorvex" -- --help
expect 0 "quorvex " -- --version

printf '{"objects": [{"name": "x", "components": [{"type": "Nope"}]}]}' > "$out/bad_scene.json"
expect 1 "bad_scene.json: /objects/0/components/0/type: unknown component type 'Nope'" -- \
  --headless --frames 2 --data-dir "$out" --scene-file "$out/bad_scene.json"

printf '3 jump 0\n' > "$out/bad_input.txt"
expect 1 "bad_input.txt:1" -- --headless --frames 2 --data-dir "$out" --input "$out/bad_input.txt" \
  --scene-file "$out/bad_scene.json"

# A good scene: a camera and a box; frame 3 is written where --data-dir says.
cat > "$out/scene.json" <<'JSON'
{"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 1, -6], "components": [{"type": "Camera"}]},
  {"name": "Box", "position": [0, 1, 0], "components": [{"type": "MeshRenderer", "mesh": "builtin:box"}]}
]}
JSON
expect 0 "capture: wrote" -- --headless --frames 5 --data-dir "$out" --scene-file "$out/scene.json" \
  --capture 3:frame3.png --screen 320x240
if [ ! -s "$out/frame3.png" ]; then echo "FAIL: no frame3.png in $out"; fail=1; fi
# A capture into a folder that does not exist yet makes the folder; one that cannot be made
# (a file stands where the folder would be) is refused before the run starts.
expect 0 "capture: wrote" -- --headless --frames 5 --data-dir "$out" --scene-file "$out/scene.json" \
  --capture 3:new/deeper/frame3.png --screen 320x240
if [ ! -s "$out/new/deeper/frame3.png" ]; then echo "FAIL: no new/deeper/frame3.png in $out"; fail=1; fi
expect 2 "cannot make the folder" -- --headless --frames 5 --data-dir "$out" --scene-file "$out/scene.json" \
  --capture 3:frame3.png/inside.png --screen 320x240

# --profile prints, at exit, a row of figures for every frame phase and every count.
got=$("$bin" --headless --frames 3 --profile --data-dir "$out" --scene-file "$out/scene.json" --screen 320x240 2>&1)
for row in input scripts physics animation navigation audio gui "render cpu" "gl submit" present other frame \
  "draw calls" instances triangles; do
  if ! grep -qE "^$row +[0-9.]+ +[0-9.]+$" <<<"$got"; then
    echo "FAIL: quorvex --profile printed no row '$row':"
    echo "$got" | tail -20
    fail=1
  fi
done
if ! grep -qF "frame profile: 3 frames" <<<"$got"; then echo "FAIL: --profile did not count 3 frames"; fail=1; fi

exit $fail
