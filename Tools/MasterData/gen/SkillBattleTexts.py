"""The battle's texts of every skill a unit can carry into a fight (a class's or a character's skill,
an enemy row's three), which the play controller's message panel shows when a unit aims or uses
one (Game/Flow/PlayBattle/PlayActions.h): "<id>_title", "<id>_description" and "<id>_action",
English and Japanese (German reads the English text), written between this generator's two marker
lines of the language table (Samples/Game/Scenes/resources/UI/Localization.prefab).

The title is the skill's name where a row names it ("<id>_name", the skill list's), else a name of
its kind from the enemies' words, unique among the skill names. The description places the
skill's first amount at its level ({0}; the panel marks it): an active skill's power against
enemies or its amount for the allies it aids, a stat skill's bonus by its key (the equipment
skills' effect texts), a skill that acts at a moment of the battle only says when. The action
text names the skill as it goes off. A row written by hand outside the section stays; change the
generator, then run it."""
import os
import re

import language
from rows import ROOT
from RowNameTexts import SKILL_DESCRIPTIONS, SKILL_PREFIXES, rows, skill_kind
from SkillEffectTexts import TEXTS as STAT_TEXTS

BEGIN = "# --- The skills' battle texts (written by Tools/MasterData/gen/SkillBattleTexts.py) ---"
END = "# --- End of the skills' battle texts ---"

# The words of the names of skills no row names (the enemies' own), by kind.
ENEMY_WORDS = {
    "target_foe_near": [("Claw", "爪撃"), ("Fang", "牙"), ("Tail Whip", "尾撃"), ("Charge", "体当たり"), ("Gore", "角突き")],
    "target_foe_far": [("Spit", "吐きかけ"), ("Spine Shot", "棘飛ばし"), ("Shriek", "金切り声")],
    "target_foe_high": [("Crush", "圧砕")],
    "target_foe_low": [("Prey", "捕食")],
    "target_ally_weak": [("Lick Wounds", "傷舐め")],
    "target_ally_high": [("Howl", "遠吠え")], "target_ally_near": [("Huddle", "寄り添い")], "target_ally_far": [("Call", "呼び声")],
    "target_self": [("Roar", "咆哮"), ("Harden", "硬化"), ("Bristle", "逆立ち"), ("Frenzy", "狂乱")],
    "active": [("Wild Art", "野生の技")],
    "passive": [("Thick Hide", "厚い皮"), ("Wild Vigor", "野生の活力"), ("Keen Nose", "鋭い嗅覚")],
    "party": [("Pack Bond", "群れの絆"), ("Herd Call", "群れの呼び声")],
    "trigger_use": [("Afterglow", "余韻")],
    "trigger": [("Snap Back", "反撃の牙"), ("Cornered Beast", "窮鼠"), ("Lurk", "潜伏")],
}
# The amount an active skill's description places, by whom it acts on.
POWER = (" Power {0}.", "威力{0}。")
AMOUNT = (" Amount {0}.", "効果量{0}。")


def enemy_name(kind, used):
    for prefix_en, prefix_ja in SKILL_PREFIXES:
        for en, ja in ENEMY_WORDS[kind]:
            name = (prefix_en + " " + en) if prefix_en else en
            if name not in used:
                used.add(name)
                return name, prefix_ja + ja
    raise AssertionError("no enemy skill name left for " + kind)


def description(row, kind):
    if row["logicKey"] in STAT_TEXTS:
        return tuple(STAT_TEXTS[row["logicKey"]][:2])
    en, ja = SKILL_DESCRIPTIONS[kind]
    if kind.startswith("target_") or kind == "active" or row["activeFlag"] == "1":
        tail_en, tail_ja = POWER if kind.startswith("target_foe") else AMOUNT
        return en + tail_en, ja + tail_ja
    return en, ja


def main():
    lines = language.read()
    keys = {key: tuple(texts[:2]) for key, texts in language.outside(lines, BEGIN, END).items() if len(texts) >= 2}
    texts = dict(re.findall(r'GAME_ROW_TEXT\((\w+), u"([^"]*)"\)',
                            open(os.path.join(ROOT, "Game", "Data", "Master", "MasterTexts.h"), encoding="utf-8").read()))
    skills = {int(r["id"]): r for r in rows("Skills", "SkillTable")}
    carried = {int(r["skillId"]) for r in rows("Characters", "CharacterClassTable")}
    carried |= {int(r[c]) for r in rows("Characters", "CharacterTable") for c in ("skillIdA", "skillIdB", "skillIdC")}
    carried |= {int(r[c]) for r in rows("Enemies", "EnemyTable") for c in ("skillId1", "skillId2", "skillId3")}
    carried.discard(0)
    used = {keys[k][0] for k in keys if k.endswith("_name")}
    out = []

    def add(key, en, ja):
        if key in keys:
            return
        assert "," not in en + ja and '"' not in en + ja, key
        keys[key] = (en, ja)
        out.append("%s Localization" % ("Battle" + "".join(part.capitalize() for part in key.split("_"))))
        out.append('+ Game.LanguageTableRow row="%s,%s,%s"' % (key, en, ja))

    for sid in sorted(carried):
        row = skills[sid]
        kind = skill_kind(row, texts)
        title = keys.get("%d_title" % sid) or keys.get("%d_name" % sid) or enemy_name(kind, used)
        add("%d_title" % sid, *title)
        add("%d_description" % sid, *description(row, kind))
        add("%d_action" % sid, title[0] + "!", title[1] + "！")
    section = [BEGIN, "# A skill's title, description and action text in battle (see the generator's header)."] + out + [END]
    language.write_section(lines, BEGIN, END, section)
    print("%d rows written" % (len(out) // 2))


if __name__ == "__main__":
    main()
