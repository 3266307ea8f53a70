#!/usr/bin/env bash
# Game.FirstSessionPlays: the main job's game run as Tools/play.sh plays it (play-first-session.sh
# with the shipped input script and server scenario), then each captured screen against its golden
# Samples/Game/Goldens/Frames/first-session-NAME.png (the frame reduced 2 x 2, within 2 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites them) and the player's log against what a clean session never
# logs: an error, assertion or exception (each carries its script stack trace, which plain logs and
# warnings do not: the bundle's player settings), a missing prefab, resource or scene, and a
# localisation fault. The manual display mode paces the frames; each scripted frame waits for the
# loads and answers it started, so the run does not depend on the machine's speed.
#   first-session-test.sh PLAYER SERVER BUNDLE
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
player="$1" server="$2" bundle="$3"
work="$(mktemp -d)"
trap '[ -n "${VEXRA_KEEP_FAILED:-}" ] && [ -f "$work/failed" ] && cp -r "$work" "$VEXRA_KEEP_FAILED"; rm -rf "$work"' EXIT
fail() { touch "$work/failed"; echo "$1"; [ -f "$work/out/player.log" ] && { echo "--- player log:"; tail -80 "$work/out/player.log"; }; exit 1; }

"$here/play-first-session.sh" "$player" "$server" "$bundle" "$work/out" || fail "the session did not play"

# The log: a line whose next line starts a script stack trace is an error, assertion or exception.
log="$work/out/player.log"
bad="$(awk '/^cv\.detail\.Signature<cv::Str \(\*\)\(\)>:Call<&VexraEngine::StackTraceUtility::ExtractStackTrace>/ { if (previous != "") print previous; previous = ""; next }
            { previous = $0 }' "$log")"
bad="$bad$(grep -E 'Exception|no prefab|not found in the resources|couldn.t be loaded|^Localization: ' "$log" || true)"
[ -z "$bad" ] || fail "$(printf 'the session logged what a clean session never does:\n%s' "$bad")"

goldens="$here/../Goldens/Frames"
compare="$here/../../../Tools/LoopbackServer/compare-frame.py"
count=0
for frame in "$work/out/frames"/*.png; do
  name="$(basename "$frame" .png)"
  "$compare" "$frame" "$goldens/first-session-$name.png" 2 || fail "the screen $name differs from its golden"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no screen was captured"
[ -s "$work/out/contact-sheet.png" ] || fail "no contact sheet was written"
echo "ok: $count screens"
