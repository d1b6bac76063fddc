#!/usr/bin/env bash
# Writes the pictures in docs/screenshots from headless runs of the game:
# one autoplay run for the whole game (its trace gives the moments: when each scene opens
# and when each stage celebrates), plus short runs for the exit dialog, the privacy panel,
# the parental gate, the offline loading screen, the idle hint and the finish screen with the
# default colour and wallpaper, and family-mode runs for the ads: the loading scene beside its
# large rectangle, and an interstitial while its close button's ring fills.
# Runs are deterministic (fixed time step, seeded random), so the files repeat exactly.
# usage: screenshots.sh BIN ASSETS_DIR OUT_DIR
set -euo pipefail
bin=${1:?usage: screenshots.sh BIN ASSETS_DIR OUT_DIR}
assets=${2:?assets folder}
out=${3:?output folder}
[ -x "$bin" ] || { echo "screenshots: $bin not built (make build)" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() { "$bin" --headless --assets "$assets" "$@" >/dev/null; }

# 1. Where the moments are: a traced autoplay run.
run --autoplay --fps 60 --trace "$work/trace.jsonl"

# 2. The moments, as --screenshot options of a second, identical run.
python3 - "$work/trace.jsonl" "$out" >"$work/shots" <<'PY'
import json, sys
trace, out = sys.argv[1], sys.argv[2]
# Screenshots are taken by frame (frame / 60 s), while the trace's time stands still during a
# full-screen ad; inside a scene without ads the two run together.
FPS = 60
scenes, ends = [], []
with open(trace) as f:
    for line in f:
        e = json.loads(line)
        if e.get("ev") == "scene":
            scenes.append((e["t"], e["frame"], e["name"]))
        elif e.get("ev") == "particles" and e.get("object") == "end" and e.get("op") == "play":
            ends.append(e["t"])
shots, seen = [], set()
for i, (t, frame, name) in enumerate(scenes):
    at = lambda time: (frame + (time - t) * FPS) / FPS  # a game time in this scene, as a shot time
    leave = scenes[i + 1][0] if i + 1 < len(scenes) else t + 10
    last = leave - 0.1  # the last moment still in this scene
    if name in seen:
        continue
    seen.add(name)
    if name == "mainmenu":
        shots.append((at(min(t + 4.3, last)), "menu"))
    elif name == "loading":
        shots.append((at(min(t + 3.0, last)), "loading"))
    elif name == "finish":
        shots.append((at(min(t + 0.6, last)), "finish_celebration"))
        shots.append((at(min(t + 3.2, last)), "finish_pink_d2"))
    else:
        end = next((x for x in ends if t <= x < leave), None)
        if end is None:
            sys.exit(f"screenshots: stage {name} never celebrated in the autoplay run")
        shots.append((at((t + end) / 2), f"{name}_work"))
        shots.append((at(min(end + 0.5, last)), f"{name}_end"))
for t, name in shots:
    print(f"--screenshot {t:.3f}:{out}/{name}.png")
PY
# shellcheck disable=SC2046
run --autoplay --fps 60 $(cat "$work/shots")

# 3. Short runs from one scene each.
printf 'at 0.5 key back\n' >"$work/back"
run --scene 0 --until-time 3 --script "$work/back" --screenshot "2.5:$out/menu_exit_dialog.png"
printf 'at 0.5 tap PrivacyPolicies\n' >"$work/policy"
run --scene 0 --until-time 3 --script "$work/policy" --screenshot "2.5:$out/menu_privacy.png"
# The parental gate after a tap on rate, one digit typed (family mode, the default).
printf 'at 4 tap rate\nat 4.4 tap gate_key_2\n' >"$work/gate"
run --scene 0 --until-time 5 --script "$work/gate" --screenshot "4.8:$out/menu_gate.png"
run --scene 9 --until-time 3 --online 0 --screenshot "2.5:$out/loading_offline.png"
# Nobody touches stage 4: after 6 s the hand carries a faint copy of the first part to its slot.
run --scene 4 --until-time 8 --screenshot "7.2:$out/s4_idle_hint.png"
# Stage 6 never played: the finish screen's own choice, red with the first wallpaper.
run --scene 8 --until-time 3.5 --screenshot "3.3:$out/finish_red_d1.png"

# 4. Ads in family mode. The loading scene after play: its large rectangle, the bar beside it.
printf 'at 3.5 tap play\n' >"$work/play"
run --family-mode 1 --scene 0 --until-time 7 --script "$work/play" --screenshot "6.5:$out/family_loading.png"
# The first interstitial of the walkthrough (the frame it opened in, from step 1's trace),
# 2.5 s into the 5 s before its close button works.
opened=$(python3 -c 'import json, sys
print(next(e["frame"] for e in map(json.loads, open(sys.argv[1])) if e.get("ev") == "modal" and e["on"]))' "$work/trace.jsonl")
run --family-mode 1 --autoplay --fps 60 --adnet close_after=5 --until-scene 2 \
  --screenshot "$(python3 -c "print(($opened + 150) / 60)"):$out/family_interstitial.png"
ls "$out"
