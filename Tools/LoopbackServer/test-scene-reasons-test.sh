#!/usr/bin/env bash
# Every scripted run that replaces the game's title with a test scene says why in its script: a
# "Kept on a test scene:" comment. A run replaces the title when it calls scripted_screen or
# scripted_unit_screen (scripted-run-lib.sh), or writes the title scene's copy with ">" without
# reading the game's own title first. A run that starts from the game's own title or home needs
# no such line. The runs found are printed (with their reasons' first lines), so the list can be
# read from the test's output; a run without its reason fails the test.
#   test-scene-reasons-test.sh FOLDER
set -euo pipefail
folder="$1"
missing=() found=0
for script in "$folder"/*.sh; do
  name="$(basename "$script")"
  [ "$name" = scripted-run-lib.sh ] && continue
  replaces=0
  grep -qE '^[[:space:]]*(scripted_screen|scripted_unit_screen) ' "$script" && replaces=1
  if grep -qE '(^|[^>])>"\$work/sources/Title\.scene"' "$script" &&
    ! grep -qE '"\$(sources|1)/Title\.scene"' "$script"; then
    replaces=1
  fi
  [ "$replaces" = 1 ] || continue
  found=$((found + 1))
  reason="$(grep -m1 '^# Kept on a test scene: ' "$script" || true)"
  if [ -z "$reason" ]; then
    missing+=("$name")
  else
    printf '%s: %s\n' "$name" "${reason#\# Kept on a test scene: }"
  fi
done
[ "$found" -gt 0 ] || { echo "no run on a test scene found under $folder: the patterns no longer match"; exit 1; }
if [ "${#missing[@]}" -gt 0 ]; then
  printf 'replaces the title with a test scene without a "Kept on a test scene:" line: %s\n' "${missing[@]}"
  exit 1
fi
