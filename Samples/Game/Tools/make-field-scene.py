#!/usr/bin/env python3
"""Writes the game bundle's three stage scenes, which share the camera rig with the play controller
and its scene settings, the tagged stage field and message panel, the path line, the marker, the
lantern and the interface root:

- Field.scene, the game's stage: the field built from the area run's current stage's rows (the
  stage links, Game.FieldStageLinks) with the exit sign, and the stage over it
  (Game.ServedStageBuilder: the player's party, the enemies, the goal), then the cell traps' pool.
- Battle.scene, the flow's scene 4 (the title's way back into a play in progress loads it): the
  same stage as Field.scene, with the follow offset on the main camera that the field service
  panels shift and the field's indicator.
- TestStage.scene, the test stage that the scripted runs needing a fixed map copy over "Field"
  (Tools/LoopbackServer's scripted_test_stage; not in the build list): 60 x 60 tiles in 4 x 4
  chunks of 15 x 15 cells (a line a tile, a copy of the prefab resources/Stage/Tile, DarkTile or
  GoalTile), its builder and, after the tiles, the cell traps' pool and marker template and a line
  path of four corners.

The scene text format has no loops, so the tiles are written out; edit this script and run it
again (python3 Samples/Game/Tools/make-field-scene.py) rather than editing the scenes.

Cell (x, y) lies under world (x - 30, 0, y - 30) (the play field's mapping: a world point is at
cell ((int)(x + 30.5), (int)(z + 30.5))). On the test stage the party starts on (10, 10) facing
+x, the leader first and the three others behind it on (9, 10) to (7, 10); the goal tile is
(22, 10); the cells x 18 and 19 of rows 7 to 13 are dark; holes (no tile) are (12, 12) to
(14, 12), (11, 6) and (40, 40).
"""
import os

SIZE, CHUNK = 60, 15
GOAL = (22, 10)
DARK = {(x, y) for x in (18, 19) for y in range(7, 14)}
HOLES = {(12, 12), (13, 12), (14, 12), (11, 6), (40, 40)}

TEST_TITLE = '''# The test stage (written by make-field-scene.py: edit the script, not this file), which the
# scripted runs that need its fixed map copy over the scene "Field".'''
GAME_TITLE = '''# The scene "Field", the game's stage (written by make-field-scene.py: edit the script, not this
# file): the area run's current stage built from its rows.'''

COMMON = '''# The camera rig carries the play controller (tagged "PlayController"); its first child is the day
# light (which the darkness switches off; the field's sun), then the main camera looking down at the
# party, with the camera effect the stage's suspend turns on.
= RenderSettings ambientSkyColor="0.55,0.55,0.6" fog=1 fogMode=1 fogColor="0.55,0.65,0.8" fogStartDistance=9 fogEndDistance=24
CameraRig tag=PlayController
+ Game.PlayController uiCamera=*"UICamera:Camera" tileLayerMask=40960 uiLayerMask=4128 destinationMarker=*"DestinationMarker:Transform" pickupEffectTransform=*"PickupEffect:Transform" pathLine=*"PathLine:LineRenderer" lanternTransform=*"Lantern:Transform" minimapMaterial=&"resources/Stage/minimap.material" hitClipNames=strings:"Hit","HitLeft","HitRight" fadeMaterial=&"resources/Stage/fade.material" dissolveMaterial=&"resources/Stage/dissolve.material" dissolveMaterialA=&"resources/Stage/dissolve-a.material" cellTrapPrefab=*"CellTrapMarker" cellTrapParent=*"CellTraps:Transform" stageMusic=&"resources/Stage/stage-music.tone"
DayLight CameraRig ^50,-30,0
+ Light type=1 color="1,0.97,0.9" intensity=1
MainCamera CameraRig @0,9,-7.5 ^48,0,0 tag=MainCamera
+ Camera cullingMask=-5153 clearFlags=2 backgroundColor="0.55,0.65,0.8" fieldOfView=45{path} nearClipPlane=0.3 farClipPlane=40
+ AudioListener
+ Game.CameraEffect{rig}
# The stage field, one of the two tagged stage objects (the other, the field's HUD tagged
# "FieldMessage", is under the interface root).
StageField tag=StageField
{field}
# The pick-up effect's place, the destination marker (hidden until a tile is picked), the path
# line over the tile tops and the lantern (the controller hangs it on the leader; its second child
# is its light, on in the dark).
PickupEffect
DestinationMarker active=0
+ MeshFilter mesh="resources/Stage/marker.mesh"
+ MeshRenderer materials="resources/Stage/marker.material"
PathLine
+ LineRenderer materials="resources/Stage/path.material" startWidth=0.12 endWidth=0.12 useWorldSpace=1
Lantern
+ MeshFilter mesh="resources/Stage/lantern.mesh"
+ MeshRenderer materials="resources/Stage/lantern.material"
LanternFlame Lantern @0,0.06,0
LanternLight Lantern @0,0.3,0 active=0
+ Light type=2 color="1,0.8,0.45" intensity=2.5 range=5
# The lantern's pool of light on the ground (the stage's shaders are unlit: this is what shows it).
LanternGlow LanternLight @0.1,-0.34,0
+ MeshFilter mesh="resources/Stage/glow.mesh"
+ MeshRenderer materials="resources/Stage/glow.material"
# The interface root on the layer "UI" with its camera as first child (drawing "UI" and "UIFront",
# the scene manager's unlocked interface mask; the root shows the 1280 x 800 interface units fitted to the screen), where the
# message boxes and popups go.
UIRoot layer=UI tag=UIRoot
+ UIRoot fitWidth=1
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 depth=1 cullingMask=4128
+ UICamera
# The play HUD's containers: the item bar and the gauge's stop element at the bottom, the gauge at
# the top right (UIManager makes them there on first request), the unit panels' column at the left;
# the bar's row (64 high) stands 60 over the bottom edge, so that sliding it out by 100 hides it.
HudBottom UIRoot @200,-340,0 layer=UI
HudTop UIRoot @520,280,0 layer=UI
HudLeft UIRoot @-500,0,0 layer=UI
# The field's HUD (resources/UI/Field/FieldHud.prefab): the party slots, panels and containers.
< UI/Field/FieldHud UIRoot
'''

# The test stage's field (it loads no map) and builder: the scan, the chunks, the party of four from
# resources/Stage, the companion, then the stage's start; a stage the area select started has its
# battle (an enemy on (14, 10), revealed by the step onto (12, 10), the game's rolls seeded).
TEST_FIELD = '+ Game.SceneBehaviour07'
TEST_BUILDER = '''# The stage's builder: the scan, the chunks, the party of four from resources/Stage, the companion,
# then the stage's start; a stage the area select started has its battle (an enemy on (14, 10),
# revealed by the step onto (12, 10), the game's rolls seeded).
Stage
+ Game.TestStageBuilder startX=10 startY=10 partyCount=4 playMode=2 darkStage=1 servedEnemyCells="14,10" servedRevealCells="12,10" servedBattleSeed=148'''

# The game's field: the day light is its sun; the exit sign it places at the map's exit.
GAME_FIELD = '''+ Game.SceneBehaviour07 sunLight=*"DayLight:Light" exitSign=*"ExitSign:Transform"
< Field/ExitSign'''
# The battle scene's title, its main camera's follow offset (the rig the field service panels shift)
# and its field: the game's, with the indicator the field moves behind an anchor.
BATTLE_TITLE = '''# The scene "Battle", the flow's scene 4 (written by make-field-scene.py: edit the script, not
# this file): the title's way back into a play in progress loads it. The same stage as "Field" (the
# area run's current stage built from its rows), with the follow offset on the main camera that the
# field service panels shift and the field's indicator.'''
BATTLE_RIG = '''
+ Game.CameraFollowOffset'''
BATTLE_FIELD = '''+ Game.SceneBehaviour07 sunLight=*"DayLight:Light" exitSign=*"ExitSign:Transform" indicator=*"Indicator:Transform"
< Field/ExitSign StageField
< Field/Indicator StageField'''
GAME_STAGE = '''# The field's links to the play flow for the area run's current stage (its map, enemies, objects,
# props and decorations from the rows), and the stage over the built field: the player's party on
# the map's start, the enemies that join the battle as the party comes near, the goal tile; the
# scene change's overlay (the game/scene manager's, at the world's origin) hidden as the stage starts.
FieldLinks
+ Game.FieldStageLinks
Stage
+ Game.ServedStageBuilder
+ Game.SceneOverlayCloser
# The cell traps' pool (the controller's cellTrapParent) and the markers' template (its cellTrapPrefab).
CellTraps
< Stage/CellTrapMarker'''

# After the tiles: the cell traps' pool, whose children are the markers the controller lays (made
# from the template on first use, hidden when a trap is cleared and taken again for the next), and
# the marker's template, an inactive copy of resources/Stage/CellTrapMarker (the controller's
# cellTrapPrefab; the stage music is the generated clip resources/Stage/stage-music.tone), and a
# line path of four corners.
TRAILER = '''# The cell traps' pool (the controller's cellTrapParent) and the markers' template (its cellTrapPrefab).
CellTraps
< Stage/CellTrapMarker
# A line path of four corners (Game.ScenePathLine over its children, each a Game.PathPointMarker) in the
# field's far corner, out of the party's sight: a moved corner's refresh redraws it.
LinePath @20,0.2,20
+ LineRenderer materials="resources/Stage/path.material" startWidth=0.08 endWidth=0.08 useWorldSpace=1
+ Game.ScenePathLine width=0.08
LinePathCorner1 LinePath @0,0,0
+ Game.PathPointMarker
LinePathCorner2 LinePath @3,0,0
+ Game.PathPointMarker
LinePathCorner3 LinePath @3,0,3
+ Game.PathPointMarker
LinePathCorner4 LinePath @0,0,3
+ Game.PathPointMarker
'''


def write(name, lines):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'Scenes', name)
    with open(path, 'w') as out:
        out.write('\n'.join(lines) + '\n')


def main():
    lines = [TEST_TITLE, COMMON.format(field=TEST_FIELD, path='', rig='').rstrip('\n'), TEST_BUILDER]
    lines.append('# The tiles, chunk by chunk ("Chunk<row>_<column>": rows of 15 cells along x).')
    for row in range(SIZE // CHUNK):
        for col in range(SIZE // CHUNK):
            chunk = 'Chunk%d_%d' % (row, col)
            lines.append(chunk)
            for x in range(row * CHUNK, (row + 1) * CHUNK):
                for y in range(col * CHUNK, (col + 1) * CHUNK):
                    if (x, y) in HOLES:
                        continue
                    prefab = 'GoalTile' if (x, y) == GOAL else 'DarkTile' if (x, y) in DARK else 'Tile'
                    lines.append('< Stage/%s %s @%d,0,%d' % (prefab, chunk, x - 30, y - 30))
    lines.extend(TRAILER.rstrip('\n').split('\n'))
    write('TestStage.scene', lines)
    # The field's lit materials draw in the forward path (renderingPath 1).
    write('Field.scene', [GAME_TITLE, COMMON.format(field=GAME_FIELD, path=' renderingPath=1', rig='').rstrip('\n'), GAME_STAGE])
    write('Battle.scene', [BATTLE_TITLE, COMMON.format(field=BATTLE_FIELD, path=' renderingPath=1', rig=BATTLE_RIG).rstrip('\n'),
                           GAME_STAGE])


if __name__ == '__main__':
    main()
