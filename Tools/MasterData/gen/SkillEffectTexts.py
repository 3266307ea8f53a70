"""The effect texts of the skills the equipment skill pools give: one language row a skill
("<id>_effect", English, Japanese and German), written into the language table's prefab between
its two section lines (Samples/Game/Scenes/resources/UI/Localization.prefab). Every grade of a
family reads alike; {0} is the skill's first amount at its level, which the equipment info text
places. A family's text says what its key does in battle: the stat bonus entries its bonus
applier writes (Game/Battle/SkillRegistry.cpp, the entries' readers in Game/Battle/BattleUnit*.h)
or, for the seven keys of battle triggers, its effect factory's trigger and action
(Game/Battle/Passive/FactoryTable.cpp). No text shows the second amount: the pooled rows whose
appliers add it carry 0 for it, and the factories of the three rows that carry one act by the
first. Entries no battle code reads yet (17, 22, 37, 38) are named by our reading of the stat
block's names."""
import os

import language
from rows import ROOT

SKILLS = os.path.join(ROOT, "Game", "Data", "Skills", "Rows", "SkillTable.tsv")
POOLS = os.path.join(ROOT, "Game", "Data", "Items", "Rows", "SkillPoolTable.tsv")
BEGIN = "# --- The equipment skills' effect texts (written by Tools/MasterData/gen/SkillEffectTexts.py) ---"
END = "# --- End of the equipment skills' effect texts ---"

# logicKey -> (English, Japanese, German).
TEXTS = {
    "$kStat04": ("STR/VIT/INT +{0}", "力/体力/知力+{0}", "STR/KON/INT +{0}"),  # entries 0-2
    "$kStat05": ("ATK +{0}%", "攻撃+{0}%", "Angriff +{0}%"),  # 4
    "$kStat06": ("Skill power +{0}%", "スキル威力+{0}%", "Fähigkeitsstärke +{0}%"),  # 5
    "$kStat07": ("Party class power +{0}%", "味方全体のクラス能力+{0}%", "Klassenkraft der Gruppe +{0}%"),  # side 18
    "$kStat08": ("DEF +{0}%", "防御+{0}%", "Verteidigung +{0}%"),  # 7
    "$kStat09": ("Class power {0}", "クラス能力{0}", "Klassenkraft {0}"),  # 17 set
    "$kStat10": ("Evasion +{0}%", "回避率+{0}%", "Ausweichen +{0}%"),  # 9
    "$kStat11": ("HIT +{0}", "命中+{0}", "Treffer +{0}"),  # 10
    "$kStat12": ("HIT and RES +{0}%", "命中と抵抗+{0}%", "Treffer und Widerstand +{0}%"),  # 11 and 16
    "$kStat13": ("EVA +{0}", "回避+{0}", "Ausweichen +{0}"),  # 12
    "$kStat14": ("CRT +{0}", "会心+{0}", "Kritisch +{0}"),  # 13
    "$kStat15": ("RES +{0}", "抵抗+{0}", "Widerstand +{0}"),  # 15
    # The battle triggers: the recovery phase's record of the amount, of the amount's share of the
    # unit's HP, its value change (flat, then percent).
    "$kStat16": ("Recovery phase: a status of power {0}", "回復フェイズ: 威力{0}の状態を付与",
                 "Erholungsphase: Zustand der Stärke {0}"),
    "$kStat17": ("Recovery phase: {0}% of HP", "回復フェイズ: HPの{0}%", "Erholungsphase: {0}% der LP"),
    "$kStat18": ("Recovery phase: recover {0}", "回復フェイズ: {0}回復", "Erholungsphase: {0} erholen"),
    "$kStat19": ("Recovery phase: recover {0}%", "回復フェイズ: {0}%回復", "Erholungsphase: {0}% erholen"),
    "$kStat20": ("Gauge gain +{0}", "ゲージ上昇+{0}", "Leistengewinn +{0}"),  # 22
    "$kStat21": ("Party class power {0}", "味方全体のクラス能力{0}", "Klassenkraft der Gruppe {0}"),  # side 17 set
    "$kStat22": ("Recovery +{0}%", "回復量+{0}%", "Heilung +{0}%"),  # 24
    # A critical hit's stat entry for two turns.
    "$kStat23": ("On a critical hit: power +{0}% for 2 turns", "会心時: 2ターンの間威力+{0}%",
                 "Bei kritischem Treffer: 2 Runden lang Stärke +{0}%"),
    "$kStat24": ("On a critical hit: power +{0}% for 2 turns", "会心時: 2ターンの間威力+{0}%",
                 "Bei kritischem Treffer: 2 Runden lang Stärke +{0}%"),
    "$kStat25": ("Party ranged damage +{0}%", "味方全体の遠距離ダメージ+{0}%", "Fernschaden der Gruppe +{0}%"),  # side 27
    "$kStat26": ("CRT and HIT +{0}", "会心と命中+{0}", "Kritisch und Treffer +{0}"),  # 13 and 10
    "$kStat27": ("DEF bonus +{0}%", "防御ボーナス+{0}%", "Verteidigungsbonus +{0}%"),  # 29
    "$kStat28": ("Guard against attacks +{0}%", "通常攻撃への防御+{0}%", "Schutz vor Angriffen +{0}%"),  # 30
    "$kStat29": ("Magic attack +{0}%", "魔法攻撃+{0}%", "Magieangriff +{0}%"),  # 31
    "$kStat30": ("Guard against magic +{0}%", "魔法への防御+{0}%", "Schutz vor Magie +{0}%"),  # 32
    "$kStat31": ("Skill charge time -{0}", "スキルチャージ時間-{0}", "Aufladezeit -{0}"),  # 33
    # An attack's stat entry: the amount times the cells of distance, once an effect.
    "$kStat32": ("Attack: +{0}% for each cell of distance", "攻撃時: 距離1マスごとに+{0}%",
                 "Angriff: +{0}% je Feld Entfernung"),
    "$kStat33": ("Turn start: recover {0} HP", "ターン開始時HP{0}回復", "Rundenbeginn: {0} LP erholen"),  # 35
    "$kStat34": ("Turn start: recover {0} SP", "ターン開始時SP{0}回復", "Rundenbeginn: {0} SP erholen"),  # 36
    "$kStat35": ("Bonus EXP +{0}%", "獲得経験値+{0}%", "Bonus-EP +{0}%"),  # 37
    "$kStat36": ("Bonus coins +{0}%", "獲得コイン+{0}%", "Bonus-Münzen +{0}%"),  # 38
    "$kStat37": ("Party CRT +{0}", "味方全体の会心+{0}", "Kritisch der Gruppe +{0}"),  # side 13 (side 10 by amount 2)
    "$kStat38": ("Party gauge gain +{0}", "味方全体のゲージ上昇+{0}", "Leistengewinn der Gruppe +{0}"),  # side 22
    "$kStat39": ("Damage to enemies +{0}%", "敵へのダメージ+{0}%", "Schaden an Gegnern +{0}%"),  # 41
    "$kStat40": ("Damage to rivals +{0}%", "ライバルへのダメージ+{0}%", "Schaden an Rivalen +{0}%"),  # 42
    "$kStat41": ("Strike cell power +{0}", "攻撃マスの威力+{0}", "Angriffsfeldstärke +{0}"),  # 44 (45 by amount 2)
}


def table(path):
    lines = [line.rstrip("\n").split("\t") for line in open(path, encoding="utf-8") if not line.startswith("#")]
    header = [cell.split(":")[0] for cell in lines[0]]  # "name:type"
    return [dict(zip(header, cells)) for cells in lines[1:]]


def section():
    skills = {int(row["id"]): row for row in table(SKILLS)}
    pooled = sorted({int(row["skillId"]) for row in table(POOLS)} - {0})
    out = [BEGIN,
           "# A row a skill the equipment pools give (its amount at its level placed by the equipment info",
           "# text); change the generator, then run it."]
    for sid in pooled:
        key = skills[sid]["logicKey"]
        if key not in TEXTS:
            raise SystemExit("skill %d: no text for its key %s" % (sid, key))
        texts = TEXTS[key]
        for text in texts:
            if "," in text or '"' in text:
                raise SystemExit("skill %d: a text holds a comma or a quote: %s" % (sid, text))
        out.append("Skill%dEffect Localization" % sid)
        out.append('+ Game.LanguageTableRow row="%d_effect,%s"' % (sid, ",".join(texts)))
    out.append(END)
    return out


def main():
    language.write_section(language.read(), BEGIN, END, section())


if __name__ == "__main__":
    main()
