#!/usr/bin/env python3
"""Writes the battle field's content under resources/Field and its block of the build list.

The field's maps: every map a stage row of a shipped area can draw, in the group of the stage's
theme (Field/Maps/<theme>/<map key>: one ground tile that Game.FieldGround copies over the cells
15..44 but the layout's ponds, the start variant, the anchors and the exit anchor), and the
special, event and formation maps (30 x 30 ground tiles, a line block a tile carrying the grid-cell
component with its cell, their variants and anchors), one model prefab a model key of the enemy rows (Field/Enemies/<key>: a copy of the
template Field/EnemyTemplate, which the bundle writer makes again in each at build time; the
boss keys, the rows whose boss flag is set, also under Field/Boss/<key>), one marker a prefab name
of the stage object rows (Field/Markers/<name>, copies of Field/MarkerTemplate) and the plain
marker. Every path is one constant of Game/Scene/Field's names headers (FieldNames.h,
FieldBuildNames.h). The scene text format has no loops, so the tiles are written out; edit this
script and run it again (python3 Samples/Game/Tools/make-field-content.py) rather than the files it
writes. Cell (x, y) lies under world (x - 30, 0, y - 30).
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.normpath(os.path.join(HERE, '..', 'Scenes'))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
FIELD = os.path.join(SCENES, 'resources', 'Field')
BLOCK_BEGIN = '# --- The battle field\'s content (written by make-field-content.py) ---'
BLOCK_END = '# --- End of the battle field\'s content ---'
GENERATED = '# Written by Samples/Game/Tools/make-field-content.py: edit the script, not this file.\n'


def rows(path):
    lines = [l.rstrip('\n').split('\t') for l in open(os.path.join(ROOT, path)) if not l.startswith('#')]
    header = [h.split(':')[0] for h in lines[0]]
    return [dict(zip(header, r)) for r in lines[1:] if r and r[0]]


def texts():
    source = open(os.path.join(ROOT, 'Game', 'Data', 'Master', 'MasterTexts.h')).read()
    return dict(re.findall(r'GAME_ROW_TEXT\((k\w+), u"([^"]*)"\)', source))


def resolve(value, table):
    return table[value[1:]] if value.startswith('$') else value


def copy_texture(folder):
    write(os.path.join(folder, 'white.texture'), open(os.path.join(FIELD, 'white.texture')).read())


def write(relative, text):
    path = os.path.join(FIELD, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as out:
        out.write(text)


def world(x, y):
    return '%d,0,%d' % (x - 30, y - 30)


def ground(lines, parent, x0, y0, x1, y1, name='Ground'):
    for x in range(x0, x1 + 1):
        for y in range(y0, y1 + 1):
            lines.append('%s %s @%s layer=FieldObject' % (name, parent, world(x, y)))
            lines.append('+ MeshFilter mesh="../../tile.mesh"')
            lines.append('+ MeshRenderer materials="../../field-ground.material"')
            lines.append('+ BoxCollider sizeX=1 sizeY=0.2 sizeZ=1 centerY=-0.1')
            lines.append('+ Game.SceneBehaviour08 cellX=%d cellY=%d' % (x, y))


# The areas the area select lists (Game/UI/Screens/Misc/AreaSelectRules.h: the main areas 1 to 20
# and the special areas 1001 to 1015): every stage row of theirs, and every extra stage their runs
# can draw, has its maps.
SHIPPED_AREAS = set(range(1, 21)) | set(range(1001, 1016))
FIRST_THEME, LAST_THEME = 1, 6
# The theme of the field's play kinds 3 and 4 (Game/Scene/Field's GetTheme).
GUIDED_THEME = 3

# The layouts of the stage maps, by the map row's number modulo 4: the start variant's cell and the
# ponds (rectangles x0, y0, x1, y1 of cells without ground), kept two cells and more from the start
# area, the four anchors and the exit anchor.
MAP_LAYOUTS = [((28, 31), [(23, 25, 24, 27), (35, 34, 37, 35)]),
               ((32, 29), [(35, 23, 36, 25)]),
               ((30, 30), []),
               ((31, 32), [(23, 25, 24, 27), (35, 23, 36, 25), (25, 36, 27, 37)])]


def theme(area_rows, area_number):
    """The stage's theme as Game/Data/Stages/StageDraws.h's Theme: the number ending its area's group
    key, 1 without an area row or outside 1 to 6."""
    area = area_rows.get(area_number)
    digits = re.search(r'(\d{1,2})$', area['groupNameKey']) if area else None
    number = int(digits.group(1)) if digits else 0
    return number if FIRST_THEME <= number <= LAST_THEME else FIRST_THEME


def stage_maps():
    """(theme, map key, map number) of every map a stage row of a shipped area can draw."""
    areas = {int(r['areaNumber']): r for r in rows('Game/Data/Stages/Rows/AreaTable.tsv')}
    maps = {r['id']: r for r in rows('Game/Data/Stages/Rows/StageMapTable.tsv')}
    pools = rows('Game/Data/Stages/Rows/StageMapPoolTable.tsv')
    # The stage table holds the rows of the two extra stage tables too (MasterDataRegistry's
    # MergeStageTables): the special areas' stages (B) and the extra stages (A, area 0) an area run
    # draws from its area's extra pool.
    stages = [r for t in ('StageTable', 'StageExtraTableA', 'StageExtraTableB')
              for r in rows('Game/Data/Stages/Rows/%s.tsv' % t)]
    extra_pools = {areas[a]['extraPoolKey'] for a in SHIPPED_AREAS if a in areas}
    extras = {r['stageId'] for r in rows('Game/Data/Stages/Rows/StageExtraPoolTable.tsv')
              if r['poolKey'] in extra_pools and int(r['weight']) > 0}
    found = set()
    for stage in stages:
        if int(stage['areaNumber']) not in SHIPPED_AREAS and stage['id'] not in extras:
            continue
        for pool in pools:
            if pool['poolKey'] == stage['mapPoolKey'] and int(pool['weight']) > 0 and pool['mapId'] in maps:
                row = maps[pool['mapId']]
                found.add((theme(areas, int(stage['areaNumber'])), row['mapKey'], int(row['no'])))
                # A guided play (the field's play kind 4, the area select's guided start) draws its
                # maps from the guided theme's group whatever the area: a new player enters the
                # story's stages so.
                if row['mapKey'].startswith(SCENARIO_MAP_PREFIX):
                    found.add((GUIDED_THEME, row['mapKey'], int(row['no'])))
    return sorted(found)


# The exit anchor of every map, and on a stage map the goal tile under it (the field's base layer,
# which the play field's scan takes as the goal).
EXIT = (40, 16)
# The maps of the story's stages are named as their scenarios' scene keys.
SCENARIO_MAP_PREFIX = 'scene_'


def stage_map_prefab(name, number):
    """A stage map: one ground tile the map's FieldGround copies over cells 15..44 but its ponds and
    the goal's cell, the goal tile, the start variant and the four anchors of its layout, the exit
    anchor."""
    start, ponds = MAP_LAYOUTS[number % len(MAP_LAYOUTS)]
    holes = ' '.join('%d,%d,%d,%d' % p for p in ponds + [EXIT + EXIT])
    lines = [GENERATED.rstrip('\n'),
             '# The stage map "%s" (layout %d of the tool\'s MAP_LAYOUTS): its ground is one tile that' % (name, number % 4),
             '# Game.FieldGround copies over the cells 15..44 but the ponds and the goal\'s cell when the map is',
             '# instantiated; the goal tile (layer FieldBase) stands under the exit anchor.',
             name, '+ MeshRenderer materials="../../field-ground.material"',
             'Tiles ' + name,
             '+ Game.FieldGround fromX=15 fromY=15 toX=44 toY=44 holes="%s"' % holes,
             'Ground Tiles @%s layer=FieldObject' % world(15, 15),
             '+ MeshFilter mesh="../../tile.mesh"',
             '+ MeshRenderer materials="../../field-ground.material"',
             '+ BoxCollider sizeX=1 sizeY=0.2 sizeZ=1 centerY=-0.1',
             '+ Game.SceneBehaviour08 cellX=15 cellY=15',
             'Goal Tiles @%s layer=FieldBase' % world(*EXIT),
             '+ MeshFilter mesh="../../tile.mesh"',
             '+ MeshRenderer materials="../../field-goal.material"',
             '+ BoxCollider sizeX=1 sizeY=0.2 sizeZ=1 centerY=-0.1',
             'Variants %s @%s' % (name, world(30, 30)), 'V0 Variants @%s' % world(*start), 'Anchors ' + name]
    lines += ['Anchor%d Anchors @%s' % (i, world(*cell)) for i, cell in enumerate([(20, 20), (40, 20), (20, 40), (40, 40)], 1)]
    if name.startswith(SCENARIO_MAP_PREFIX):
        # A story map (its scenario's scene key is its name): the scenario placements' first two
        # anchors, on the first two of the layout's.
        lines.append('Scenario ' + name)
        lines += ['Anchor%d Scenario @%s' % (i, world(*cell)) for i, cell in enumerate([(20, 20), (40, 20)], 1)]
    lines.append('ExitAnchor %s @%s' % (name, world(*EXIT)))
    return '\n'.join(lines) + '\n'


def map_prefab(name, comment, variants, anchors, extra=()):
    """variants: cells of the variant container's children (none: the container is the variant)."""
    # The root's renderer (no mesh) holds the ground material its tiles share: the field's
    # brightness sets the map colour on it.
    lines = [GENERATED.rstrip('\n'), '# ' + comment, name, '+ MeshRenderer materials="../../field-ground.material"',
             'Tiles ' + name]
    ground(lines, 'Tiles', 15, 15, 44, 44)
    lines.append('Variants %s @%s' % (name, world(30, 30)))
    for i, cell in enumerate(variants):
        lines.append('V%d Variants @%s' % (i, world(*cell)))
    lines.append('Anchors ' + name)
    for i, cell in enumerate(anchors, 1):
        lines.append('Anchor%d Anchors @%s' % (i, world(*cell)))
    lines.append('ExitAnchor %s @%s' % (name, world(*EXIT)))
    lines.extend(extra)
    return '\n'.join(lines) + '\n'


# The digits of the marker atlas's numbers, 3 x 5 each (rows from the top, '#' set).
DIGITS = ['###,#.#,#.#,#.#,###', '.#.,##.,.#.,.#.,###', '###,..#,###,#..,###', '###,..#,###,..#,###',
          '#.#,#.#,###,..#,..#', '###,#..,###,..#,###', '###,#..,###,#.#,###', '###,..#,..#,..#,..#',
          '###,#.#,###,#.#,###', '###,#.#,###,..#,###']


def marker_atlas(cell=16, columns=8, rows=4):
    """The marker atlas: columns x rows pictures of cell x cell texels, picture n (column n % 8, row
    n // 8 from the bottom, as the texture coordinates count) a tinted square with a dark border and
    its number n in white, the number's top towards the picture's higher v."""
    width, height = cell * columns, cell * rows
    texels = [[None] * width for _ in range(height)]
    for n in range(columns * rows):
        column, row = n % columns, n // columns
        tint = ((n * 53) % 160 + 60, (n * 97) % 160 + 60, (n * 29) % 160 + 60)
        for y in range(cell):
            for x in range(cell):
                border = x in (0, cell - 1) or y in (0, cell - 1)
                texels[row * cell + y][column * cell + x] = (40, 40, 40) if border else tint
        text = '%d' % n
        left = (cell - (len(text) * 8 - 2)) // 2
        for d, ch in enumerate(text):
            glyph = DIGITS[int(ch)].split(',')
            for gy, line in enumerate(glyph):
                for gx, mark in enumerate(line):
                    if mark != '#':
                        continue
                    for sy in range(2):
                        for sx in range(2):
                            x = left + d * 8 + gx * 2 + sx
                            y = cell - 3 - (gy * 2 + sy)
                            texels[row * cell + y][column * cell + x] = (255, 255, 255)
    lines = [GENERATED.rstrip('\n'),
             '# The field markers\' atlas: 8 x 4 numbered pictures of 16 x 16, picture n at column n % 8 and',
             '# row n // 8 (row 0 at v = 0); the marker layer takes the picture of a cell\'s action code.',
             'Texture2D size=%dx%d format=RGBA32 mips=0 filter=0 name="marker-atlas"' % (width, height)]
    for y in range(height):
        lines.append(' '.join('%02x%02x%02xff' % t for t in texels[y]))
    return '\n'.join(lines) + '\n'


def copy_prefab(template, what):
    return GENERATED + '# %s: a copy of the template.\n< %s\n' % (what, template)


def main():
    table = texts()
    enemies = rows('Game/Data/Enemies/Rows/EnemyTable.tsv')
    models = sorted({resolve(r['modelKey'], table) for r in enemies})
    bosses = sorted({resolve(r['modelKey'], table) for r in enemies if r['bossFlag'] != '0'})
    markers = sorted({r['key2'] for r in rows('Game/Data/Stages/Rows/StageObjectTable.tsv')})
    resources = []

    # The stage maps, in the group of their stage's theme (Field/Maps/<theme>/<map key>). A
    # material's texture is named from the folder of the prefab naming the material: each map
    # folder holds a copy of the white texel.
    maps = stage_maps()
    for group in sorted({str(t) for t, _, _ in maps}) + ['Special', 'Event', 'Formation']:
        copy_texture('Maps/' + group)
    for group, key, number in maps:
        write('Maps/%d/%s.prefab' % (group, key), stage_map_prefab(key, number))
        resources.append('Field/Maps/%d/%s' % (group, key))
    # The special-stage, event and formation maps: two and three variants, the gate anchors, the
    # event and scenario anchors, the formation container, slopes and grass prop ground.
    slopes = []
    for i in range(2):
        slopes += ['Slope%d map_special @%s ^20,0,0 layer=FieldObject' % (i, world(16 + i, 45)),
                   '+ MeshFilter mesh="../../tile.mesh"', '+ MeshRenderer materials="../../field-ground.material"']
    # A slope turned by 45 degrees about the vertical axis: its marker keeps the previous square's
    # corner heights.
    slopes += ['Slope2 map_special @%s ^0,45,0 layer=FieldObject' % world(18, 45),
               '+ MeshFilter mesh="../../tile.mesh"', '+ MeshRenderer materials="../../field-ground.material"',
               '+ BoxCollider sizeX=1 sizeY=0.2 sizeZ=1 centerY=-0.1']
    write('Maps/Special/map_special.prefab', map_prefab(
        'map_special', 'The special-stage map: two variants (the first is always taken) and the gate anchors.',
        [(30, 30), (20, 20)], [(20, 20), (40, 20), (20, 40), (40, 40)],
        ['Anchor%d_Gate Anchors @%s' % (i, world(30, 18 + 6 * i)) for i in range(1, 5)] + slopes))
    # The event map serves the anchor field (play kind 6: the four anchors) and the gate field
    # (kind 2): beside each anchor its gate anchor (two for anchor 3, turned by 90 degrees, so one
    # step opens two gates), the two door anchors and the exit anchor.
    gates = ['Anchor%d_Gate Anchors @%s ^0,%d,0' % (i, world(x, y), turn)
             for i, x, y, turn in ((1, 22, 20, 0), (2, 38, 20, 0), (3, 22, 40, 90), (3, 23, 41, 90), (4, 38, 40, 0))]
    doors = ['Door%d Anchors @%s ^0,%d,0' % (j, world(29 + 2 * j, 16), 180 * j) for j in range(2)]
    write('Maps/Event/map_event.prefab', map_prefab(
        'map_event', 'The event map: three variants, the event anchor, the scenario anchors and the gate field\'s '
        'gate and door anchors.',
        [(30, 30), (20, 20), (40, 40)], [(20, 20), (40, 20), (20, 40), (40, 40)],
        ['EventAnchor map_event @%s' % world(30, 36), 'Scenario map_event'] +
        ['Anchor%d Scenario @%s' % (i, world(24 + 2 * i, 32)) for i in range(1, 7)] +
        ['Enemies Scenario'] + ['Enemy Enemies @%s' % world(28 + i, 38) for i in range(3)] + gates + doors))
    write('Maps/Formation/map_formation.prefab', map_prefab(
        'map_formation', 'The formation map: the formation container and grass prop ground.',
        [(30, 30), (32, 30)], [(20, 20), (40, 20), (20, 40), (40, 40)],
        ['Formation map_formation @%s' % world(30, 30)] +
        ['Grass map_formation @%s layer=FieldObject' % world(14, 15 + i) for i in range(3)]))
    resources += ['Field/Maps/Special/map_special', 'Field/Maps/Event/map_event', 'Field/Maps/Formation/map_formation']

    for key in models:
        write('Enemies/%s.prefab' % key, copy_prefab('Field/EnemyTemplate', 'The enemy model "%s"' % key))
        resources.append('Field/Enemies/' + key)
    # The test stage's two story actors (the play controller's actors by number and by key): the
    # model of character 100002's key and that of a key no character row has.
    for key in ('chara_100002', 'story_guide'):
        write('Enemies/%s.prefab' % key, copy_prefab('Field/EnemyTemplate', 'The story actor "%s"' % key))
        resources.append('Field/Enemies/' + key)
    for key in bosses:
        write('Boss/%s.prefab' % key, copy_prefab('Field/BossTemplate', 'The boss "%s"' % key))
        resources.append('Field/Boss/' + key)
    for name in markers + ['Plain', 'Mission1', 'Mission2', 'Mission3']:
        write('Markers/%s.prefab' % name, copy_prefab('Field/MarkerTemplate', 'The marker "%s"' % name))
        resources.append('Field/Markers/' + name)
    # The indicators an anchor carries (FieldNames.h: kIndicatorPrefix and the three names).
    for name in ('Special', 'Exit', 'Return'):
        write('Indicators/%s.prefab' % name, copy_prefab('Field/Indicator', 'The indicator "%s"' % name))
        resources.append('Field/Indicators/' + name)
    resources += ['Field/Decoration', 'Field/PropA', 'Field/PropB', 'Field/ExitSign', 'Field/Indicator',
                  'Field/BattleStage']
    # The gate field's gate and door (FieldBuildNames.h: kGatePrefab, kDoorPrefab, the door's
    # legacy state kDoorState) and its two sounds (kGateSound, kOpenSound: tone sources).
    copy_texture('Gates')
    write('Gates/Gate.prefab', GENERATED + '# A gate on a cell of the gate field: a dark bar across the cell.\n'
          'Gate\nBar Gate @0,0.5,0 scale=1,1,0.2\n+ MeshFilter mesh="../box.mesh"\n'
          '+ MeshRenderer materials="../field-boss.material"\n')
    write('Gates/Door.prefab', GENERATED + '# A door of the gate field: its legacy state "Open" slides the leaf up; the build '
          'sets each door\'s time.\nDoor\n+ Animation clip="door-open.clip" playAutomatically=0 wrapMode=1\n'
          'Leaf Door @0,0.5,0 scale=1,1,0.1\n+ MeshFilter mesh="../box.mesh"\n'
          '+ MeshRenderer materials="../field-sign.material"\n')
    write('Gates/door-open.clip', GENERATED + '# The door\'s legacy clip "Open": the leaf slides up by one in one second.\n'
          'legacy 1\nname Open\nfloat 4 m_LocalPosition.y Leaf\n  key 0  0.5  0 0\n  key 1  1.5  0 0\n')
    write('../Sound/Field/GateOpen.tone', GENERATED + '# The gates opening: a low tone.\n'
          'tone frequency=220 length=0.3 volume=0.5\n')
    write('../Sound/Field/Open.tone', GENERATED + '# Something on the field opens: a short high tone.\n'
          'tone frequency=880 length=0.1 volume=0.5\n')
    resources += ['Field/Gates/Gate', 'Field/Gates/Door', 'Sound/Field/GateOpen', 'Sound/Field/Open']
    # The marker layer (Game/Flow/FlowNames.h: kMarkerMeshPrefab): its mesh filter, built at run time,
    # and its renderer with the fade material over the numbered atlas.
    write('marker-atlas.texture', marker_atlas())
    write('field-marker-layer.material', GENERATED + '# The marker layer: the atlas\'s pictures, faded through "_Fade" '
          '(Game/FieldMarker, Samples/Shaders).\nexternal "library/vexra default resources"\nname field-marker-layer\n'
          'shader 1 95\ncolor _Color 1 1 1 1\nfloat _Fade 0\ntexture _MainTex marker-atlas.texture\n')
    write('MarkerMesh.prefab', GENERATED + '# The battle field\'s marker layer: one mesh of squares the behaviour builds.\n'
          'MarkerMesh\n+ MeshFilter\n+ MeshRenderer materials="field-marker-layer.material"\n'
          '+ Game.ProceduralMeshBehaviour\n')
    resources.append('Field/MarkerMesh')
    # The character previews' controller (FieldNames.h: kPreviewController).
    resources.append('Units/Controllers/preview')

    settings = os.path.join(SCENES, 'build-settings.txt')
    text = open(settings).read()
    # The block is replaced where it stands; the lines after it (other areas' blocks) are kept.
    after = ''
    if BLOCK_BEGIN in text:
        if BLOCK_END in text:
            after = text[text.index(BLOCK_END) + len(BLOCK_END):].lstrip('\n')
        text = text[:text.index(BLOCK_BEGIN)].rstrip('\n') + '\n'
    block = [BLOCK_BEGIN,
             '# The battle field\'s maps, enemy models, bosses, markers, decoration, props, exit sign,',
             '# indicator and stage (Game/Scene/Field/FieldNames.h, FieldBuildNames.h).']
    block += ['resource ' + r for r in resources] + [BLOCK_END]
    with open(settings, 'w') as out:
        out.write(text + '\n'.join(block) + '\n' + after)


if __name__ == '__main__':
    main()
