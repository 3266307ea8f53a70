#!/usr/bin/env bash
# Game.FirstSessionPlays: the main job's game run as Tools/play.sh plays it (play-first-session.sh
# with the shipped input script and server scenario), then each captured screen against its golden
# Samples/Game/Goldens/Frames/first-session-NAME.png (the frame reduced 2 x 2, within 2 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites them) and the player's log against what a clean session never
# logs: an error, assertion or exception (each carries its script stack trace, which plain logs and
# warnings do not: the bundle's player settings), a missing prefab, resource or scene, and a
# localisation fault. The manual display mode paces the frames; each scripted frame waits for the
# loads and answers it started, so the run does not depend on the machine's speed.
# Game.EveryScreenFromTheHub plays another script of this folder the same way (--run every-screen:
# every-screen.txt on every-screen.scenario, or first-session.scenario when it has none; its
# screens against every-screen-NAME.png) and also checks the server's requests against
# Goldens/Runs/every-screen-run.requests (--requests) and that every popup the run opened is closed
# again at its end and the hub then takes a tap (--closes-all: the "PopupTrace" and
# "UI: TabClicked" lines).
#   first-session-test.sh [--run NAME] [--requests] [--closes-all] PLAYER SERVER BUNDLE
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
run=first-session requests=0 closes_all=0
while [ "$#" -gt 0 ]; do
  case "$1" in
    --run) run="$2"; shift 2 ;;
    --requests) requests=1; shift ;;
    --closes-all) closes_all=1; shift ;;
    *) break ;;
  esac
done
player="$1" server="$2" bundle="$3"
work="$(mktemp -d)"
trap '[ -n "${VEXRA_KEEP_FAILED:-}" ] && [ -f "$work/failed" ] && cp -r "$work" "$VEXRA_KEEP_FAILED"; rm -rf "$work"' EXIT
fail() { touch "$work/failed"; echo "$1"; [ -f "$work/out/player.log" ] && { echo "--- player log:"; tail -80 "$work/out/player.log"; }; exit 1; }

# A run without a scenario of its own plays against the first session's answers.
scenario="$here/$run.scenario"
[ -f "$scenario" ] || scenario="$here/first-session.scenario"
"$here/play-first-session.sh" "$player" "$server" "$bundle" "$work/out" --input "$here/$run.txt" \
  --scenario "$scenario" || fail "the session did not play"

# The log: a line whose next line starts a script stack trace is an error, assertion or exception.
log="$work/out/player.log"
bad="$(awk '/^cv\.detail\.Signature<cv::Str \(\*\)\(\)>:Call<&VexraEngine::StackTraceUtility::ExtractStackTrace>/ { if (previous != "") print previous; previous = ""; next }
            { previous = $0 }' "$log")"
bad="$bad$(grep -E 'Exception|no prefab|not found in the resources|couldn.t be loaded|^Localization: ' "$log" || true)"
[ -z "$bad" ] || fail "$(printf 'the session logged what a clean session never does:\n%s' "$bad")"

# Every popup opened closed again: the stack is empty at the run's end (a restored popup logs its
# open again, then "restored").
if [ "$closes_all" = 1 ]; then
  left="$(awk '/^PopupTrace: .* (open|close)$/ { shown[$2] += ($3 == "close") ? -1 : 1 }
               END { for (popup in shown) if (shown[popup] > 0) print popup }' "$log")"
  [ -z "$left" ] || fail "$(printf 'popups left open at the end:\n%s' "$left")"
  # Input free: after the last popup closed, the hub still takes a tap on its tab bar.
  awk '/^PopupTrace: / { tapped = 0 } /^UI: TabClicked / { tapped = 1 } END { exit !tapped }' "$log" ||
    fail "the hub took no tap after the last popup closed"
fi

# The game server's requests, one "request CODE" a line, against the run's golden.
if [ "$requests" = 1 ]; then
  golden="$here/../Goldens/Runs/$run-run.requests"
  sed -n 's/^request \([0-9]*\) rid=.*/request \1/p' "$work/out/server.out" >"$work/requests"
  if [ -n "${VEXRA_UPDATE_GOLDENS:-}" ]; then
    cp "$work/requests" "$golden"
  fi
  diff -u "$golden" "$work/requests" || fail "the requests differ from $golden"
fi

goldens="$here/../Goldens/Frames"
compare="$here/../../../Tools/LoopbackServer/compare-frame.py"
count=0
for frame in "$work/out/frames"/*.png; do
  name="$(basename "$frame" .png)"
  "$compare" "$frame" "$goldens/$run-$name.png" 2 || fail "the screen $name differs from its golden"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no screen was captured"
[ -s "$work/out/contact-sheet.png" ] || fail "no contact sheet was written"
echo "ok: $count screens"
