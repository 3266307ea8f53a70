#!/usr/bin/env bash
# The scene exporter and the JSON element tree in the player: a copy of the game's sources
# (Samples/Game) whose title scene is replaced by a camera on the exporter's sample hierarchy
# (resources/Export/ExportSample: a blue pyramid, its checkered and red panel of two sub-meshes, a
# red tip) and a label, with the sample's two JSON assets added to the build list. At frame 10
# Game.SceneExportRun exports the hierarchy into the sandbox's documents, shows values of the tree
# parsed from Export/scene-export-values (read back from its Base64 binary form) in the label, then
# exports again into the documents' "locked" folder, where the exporter's temporary file cannot be
# made (a folder stands at its path; the folder is read-only too), and parses
# Export/scene-export-broken, which does not parse: each of the two logs one error and the locked
# folder's old file stays. Frame 12 matches its golden (the device screen on Mesa in the manual
# display mode, within 3 a channel), the run's lines match Goldens/Runs/scene-export-run.golden and
# the document, with its random ids and its materials' instance ids numbered in order of
# appearance, its time stamp's values and the run's work folder replaced, matches
# Goldens/Runs/scene-export-document.golden
# (VEXRA_UPDATE_GOLDENS=1 rewrites the three). No server: the run asks for nothing.
#   scene-export-run-test.sh PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES
# Kept on a test scene: the run checks the scene exporter and the element tree on a sample
# hierarchy, which no player path shows.
set -euo pipefail
player="$1" tool="$2" sources="$3" builtin="$4"
. "$(dirname "$0")/scripted-run-lib.sh"
runs="$(cd "$(dirname "$0")/../.." && pwd)/Samples/Game/Goldens/Runs"

work="$(mktemp -d)"
trap 'chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"' EXIT
scripted_readers SceneExportFrames 12 scene-export
cp -r "$sources" "$work/sources"
printf '%s\n' "# The export run's screen: the sample hierarchy in front of the camera, the values' label below it.
Cam @0.4,1.1,-3.6 ^12,0,0 tag=MainCamera
+ Camera fieldOfView=60 nearClipPlane=0.1 farClipPlane=20 clearFlags=2 backgroundColor=\"0.1,0.1,0.15\" cullingMask=-5153
< Export/ExportSample
UIRoot layer=UI tag=UIRoot
+ UIRoot fitWidth=1
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 depth=1 cullingMask=4128
+ UICamera
ValuesPanel UIRoot layer=UI
+ UIPanel
ValuesLabel ValuesPanel @0,-320,5 layer=UI
+ UILabel trueTypeFont=&\"resources/UI/game.font\" mFontSize=44 mWidth=1260 mHeight=80 mDepth=4
ExportRun
+ Game.SceneExportRun target=*\"ExportSample\" label=*\"ValuesLabel:UILabel\" exportFrame=10 valuesResource=\"Export/scene-export-values\" brokenResource=\"Export/scene-export-broken\"
$readers" >"$work/sources/Title.scene"
printf '%s\n' "resource Export/scene-export-values" "resource Export/scene-export-broken" >>"$work/sources/build-settings.txt"
scripted_write "$tool" "$builtin"
locked="$work/sandbox/Documents/locked"
mkdir -p "$locked/scene-export.fbx.new"
printf 'the old export\n' >"$locked/scene-export.fbx"
chmod 555 "$locked"
scripted_frame_run "$player" 16 "$runs/scene-export-run.golden" '^(SceneExportRun: .*|SceneFbxExporter: cannot write)'
[ "$(cat "$locked/scene-export.fbx")" = "the old export" ] || { echo "the locked folder's old file changed"; exit 1; }
/usr/bin/python3 - "$work/sandbox/Documents/scene-export.fbx" "$work" "$work/document" <<'NORMALISE'
import re, sys
with open(sys.argv[1], "rb") as f:
    data = f.read()
if data.startswith(b"\xef\xbb\xbf"):
    sys.exit("the document starts with a byte-order mark")
text = data.decode("utf-8").replace(sys.argv[2], "WORK")
ids = {}
def number(match):
    return ids.setdefault(match.group(0), "ID%d" % (len(ids) + 1))
text = re.sub(r"(?<![0-9])[0-9]{19}(?![0-9])", number, text)
materials = {}
for found in re.findall(r"^\tMaterial: ([0-9]+),", text, flags=re.M):
    materials.setdefault(found, "MATERIAL%d" % (len(materials) + 1))
text = re.sub(r"(?<![0-9A-Z])[0-9]+(?![0-9])", lambda m: materials.get(m.group(0), m.group(0)), text)
text = re.sub(r"^(\t\t(Year|Month|Day|Hour|Minute|Second|Millisecond): )[0-9]+$", r"\1N", text, flags=re.M)
with open(sys.argv[3], "w", encoding="utf-8", newline="") as f:
    f.write(text)
NORMALISE
if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
  cp "$work/document" "$runs/scene-export-document.golden"
fi
diff -u "$runs/scene-export-document.golden" "$work/document" || { echo "--- the document differs from its golden"; exit 1; }
echo ok
