"""The language rows of the texts the screens compose from a table row's id (the unit list's and the
collection's "<character>_name", "_text" and "_intro", the class change's "<class>_class_name" and the collection's "<class>_text", the
inventory's and the detail panels' "<piece>_name", "<item>_name" and "<material>_name", the item and
material panels' "<item>_desc" and "<material>_desc", the skill list's, the unit detail's and the skill
inheritance's "<skill>_name" and "<skill>_desc" of every skill a class or a character holds), for every
row that has no row written by hand:
written between this generator's two marker lines at the end of the language table
(Samples/Game/Scenes/resources/UI/Localization.prefab), English and Japanese (German reads the
English text). The names follow the rows' own data: a character's class, a class's weapon and
rank, a piece's category and rarity, with a series word per piece so that no two pieces of one
category and rarity share a name, an item's or a material's key (its kind and tier) or, for a key
that names only its id, its category and number. A description says what using the item does (its
category's use rule, Game/Player/Stores/ItemUse.cpp; {0} is the row's amount, a material's its
seconds); a skill's name follows its kind and target rule, its description what it strikes or when it
acts (no placeholder: the unit detail shows it as it is). Run it by hand after a table's rows change and commit the table."""
import os
import re

import language
from rows import ROOT

BEGIN = "# Written by Tools/MasterData/gen/RowNameTexts.py (change the generator, then run it): begin."
END = "# Written by Tools/MasterData/gen/RowNameTexts.py: end."


def rows(area, table):
    path = os.path.join(ROOT, "Game", "Data", area, "Rows", table + ".tsv")
    header, out = None, []
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith("#") or not line:
            continue
        fields = line.split("\t")
        if header is None:
            header = [f.split(":")[0] for f in fields]
            continue
        out.append(dict(zip(header, fields)))
    return out


# The weapons of the ten slot-0 categories, the armour of the nine others (three a class group:
# heavy, medium and light) and the accessories (the slot-4 category).
WEAPON = {
    "equip_cat_01": ("Greatsword", "大剣"), "equip_cat_02": ("Sword", "剣"), "equip_cat_03": ("Spear", "槍"),
    "equip_cat_04": ("Axe", "斧"), "equip_cat_05": ("Hammer", "槌"), "equip_cat_06": ("Staff", "杖"),
    "equip_cat_07": ("Wand", "ワンド"), "equip_cat_08": ("Bow", "弓"), "equip_cat_09": ("Dagger", "短剣"),
    "equip_cat_10": ("Tome", "魔導書"),
    "equip_cat_12": ("Helm", "兜"), "equip_cat_13": ("Plate", "鎧"), "equip_cat_14": ("Gauntlets", "籠手"),
    "equip_cat_15": ("Hood", "頭巾"), "equip_cat_16": ("Coat", "外套"), "equip_cat_17": ("Gloves", "手袋"),
    "equip_cat_18": ("Circlet", "額冠"), "equip_cat_19": ("Robe", "法衣"), "equip_cat_20": ("Bracers", "腕輪"),
}
ACCESSORY = ("Charm", "護符")
# By rarity 1-5.
QUALITY = [("Bronze", "青銅の"), ("Iron", "鉄の"), ("Steel", "鋼の"), ("Mithril", "ミスリルの"), ("Dragon", "竜の")]
# A piece's series within its category and rarity, in table order.
SERIES = [("", ""), ("of Dawn", "暁の"), ("of Embers", "残り火の"), ("of Frost", "霜の"), ("of Storms", "嵐の"),
          ("of the Tide", "潮の"), ("of Stone", "岩の"), ("of Thorns", "茨の"), ("of the Moon", "月の"),
          ("of the Sun", "太陽の"), ("of Ash", "灰の"), ("of Stars", "星の"), ("of the Wind", "風の"),
          ("of Shadows", "影の"), ("of the Deep", "深淵の"), ("of Silver", "銀の"), ("of Gold", "金の"),
          ("of the Oath", "誓いの"), ("of Echoes", "残響の"), ("of the Hunt", "狩りの"), ("of Mist", "霧の"),
          ("of Ruin", "破滅の"), ("of Grace", "恩寵の"), ("of the Wild", "野生の"), ("of Kings", "王の"),
          ("of Ages", "悠久の"), ("of Dusk", "黄昏の"), ("of Sparks", "火花の"), ("of Rain", "雨の"),
          ("of Iron Will", "鉄の意志の"), ("of Vigil", "不寝番の"), ("of Blossoms", "花の"), ("of Wolves", "狼の"),
          ("of Ravens", "鴉の"), ("of Lions", "獅子の"), ("of the North", "北方の"), ("of the South", "南方の"),
          ("of the East", "東方の"), ("of the West", "西方の"), ("of Heroes", "英雄の"), ("of Saints", "聖者の"),
          ("of Giants", "巨人の"), ("of Spirits", "精霊の"), ("of Light", "光の"), ("of Night", "夜の"),
          ("of Flame", "炎の"), ("of Thunder", "雷の"), ("of Ice", "氷の"), ("of Earth", "大地の"),
          ("of Wings", "翼の"), ("of Crowns", "冠の"), ("of Bells", "鐘の"), ("of Pearls", "真珠の"),
          ("of Jade", "翡翠の"), ("of Amber", "琥珀の"), ("of Rubies", "紅玉の"), ("of Sapphires", "蒼玉の"),
          ("of Glass", "玻璃の"), ("of Comets", "彗星の"), ("of Auroras", "極光の"), ("of Tempests", "暴風の"),
          ("of Valor", "勇気の"), ("of Wisdom", "英知の"), ("of Mercy", "慈悲の"), ("of Fury", "憤怒の"),
          ("of Silence", "静寂の"), ("of Songs", "歌の"), ("of Roots", "根の"), ("of Rivers", "河の"),
          ("of Peaks", "峰の"), ("of Valleys", "谷の"), ("of Meadows", "草原の"), ("of Dunes", "砂丘の"),
          ("of Harbors", "港の"), ("of Lanterns", "灯火の"), ("of Banners", "旗の"), ("of Shields", "盾の"),
          ("of Arrows", "矢の"), ("of Ember Kings", "炎王の"), ("of Frost Queens", "氷女王の"), ("of Storm Lords", "嵐王の"),
          ("of Tide Callers", "潮呼びの"), ("of Stone Guards", "岩守の"), ("of Thorn Knights", "茨騎士の"),
          ("of Moon Singers", "月歌いの"), ("of Sun Priests", "太陽神官の"), ("of Ash Walkers", "灰歩きの"),
          ("of Star Seers", "星詠みの")]


def piece_name(category, rarity, index):
    en_noun, ja_noun = WEAPON.get(category, ACCESSORY)
    en_quality, ja_quality = QUALITY[min(max(rarity, 1), 5) - 1]
    en_series, ja_series = SERIES[index]
    en = "%s %s" % (en_quality, en_noun) + (" " + en_series if en_series else "")
    return en, ja_series + ja_quality + ja_noun


# The classes by id: English and Japanese names.
CLASS = {
    101001: ("Swordsman", "剣士"), 101002: ("Slayer", "スレイヤー"), 101003: ("Lancer", "ランサー"),
    101004: ("Fencer", "フェンサー"), 101005: ("Blade Dancer", "ブレードダンサー"), 101006: ("Berserker", "バーサーカー"),
    101007: ("Breaker", "ブレイカー"), 101008: ("Dragoon", "ドラグーン"), 101009: ("Warlord", "ウォーロード"),
    101010: ("Mage", "メイジ"), 101011: ("Sorcerer", "ソーサラー"), 101012: ("Conjurer", "コンジャラー"),
    101013: ("Warlock", "ウォーロック"), 101014: ("Ranger", "レンジャー"), 101015: ("Cleric", "クレリック"),
    101016: ("Hunter", "ハンター"), 101017: ("Monk", "モンク"), 101018: ("Sharpshooter", "シャープシューター"),
    101019: ("Assassin", "アサシン"), 101020: ("Scholar", "スカラー"), 101021: ("Rogue", "ローグ"),
    101022: ("Sage", "セージ"), 101023: ("Duelist", "デュエリスト"), 101024: ("Raider", "レイダー"),
    101025: ("Apprentice", "見習い"), 101026: ("Thief", "シーフ"), 101027: ("Pikeman", "パイクマン"),
}

# The characters' names, in table order past the hand-written ones.
NAMES = [
    ("Cedric", "セドリック"), ("Lena", "レナ"), ("Garrick", "ギャリック"), ("Mira", "ミラ"), ("Tobin", "トビン"),
    ("Elsa", "エルサ"), ("Rurik", "ルーリック"), ("Nadia", "ナディア"), ("Osric", "オズリック"), ("Freya", "フレイヤ"),
    ("Dorian", "ドリアン"), ("Kaia", "カイア"), ("Bram", "ブラム"), ("Liora", "リオラ"), ("Hugo", "ユーゴ"),
    ("Selene", "セレネ"), ("Alaric", "アラリック"), ("Yara", "ヤラ"), ("Corin", "コリン"), ("Thea", "テア"),
    ("Magnus", "マグナス"), ("Ilse", "イルゼ"), ("Roderic", "ロデリック"), ("Sana", "サナ"), ("Edmund", "エドマンド"),
    ("Vera", "ヴェラ"), ("Leif", "レイフ"), ("Orla", "オーラ"), ("Ansel", "アンセル"), ("Petra", "ペトラ"),
    ("Quill", "クイル"), ("Rhea", "レア"), ("Silas", "サイラス"), ("Tamsin", "タムシン"), ("Ulric", "ウルリック"),
    ("Wren", "レン"), ("Xavier", "ザビエル"), ("Yvaine", "イヴェイン"), ("Zane", "ゼイン"), ("Astrid", "アストリッド"),
    ("Bastian", "バスティアン"), ("Clara", "クララ"), ("Darius", "ダリウス"), ("Enid", "エニッド"), ("Fabian", "ファビアン"),
    ("Gwen", "グウェン"), ("Harlan", "ハーラン"), ("Iris", "アイリス"), ("Jasper", "ジャスパー"), ("Kira", "キラ"),
    ("Lucan", "ルカン"), ("Maren", "マレン"), ("Nils", "ニルス"), ("Odette", "オデット"), ("Perrin", "ペリン"),
    ("Rosalind", "ロザリンド"), ("Soren", "ソーレン"), ("Talia", "タリア"), ("Uma", "ウマ"), ("Viggo", "ヴィゴ"),
    ("Willa", "ウィラ"), ("Yorick", "ヨリック"), ("Zelda", "ゼルダ"),
]
# A character's home, by its number in the table.
HOMES = [("the river towns", "川辺の町"), ("the high passes", "高い峠"), ("the salt coast", "塩の海岸"),
         ("the old capital", "古都"), ("the eastern marsh", "東の沼地"), ("the mountain forts", "山の砦"),
         ("the desert wells", "砂漠の井戸"), ("the island keep", "島の城塞")]


TIERS = [("", ""), ("Greater ", "上級"), ("Superior ", "特級"), ("Grand ", "大"), ("Royal ", "王家の")]
ROMAN = ["I", "II", "III", "IV", "V", "VI"]
# Items and materials by their key: a tiered kind (key ending in its tier 1-5) or a fixed name.
TIERED = {"item_potion": ("Potion", "ポーション"), "item_scroll": ("Scroll", "巻物"), "item_charm": ("Charm", "お守り"),
          "item_tonic": ("Tonic", "強壮薬")}
ORES = [("Copper Ore", "銅鉱石"), ("Iron Ore", "鉄鉱石"), ("Silver Ore", "銀鉱石"), ("Gold Ore", "金鉱石"),
        ("Mithril Ore", "ミスリル鉱石"), ("Star Ore", "星鉱石")]
FIXED = {
    "item_step_ticket": ("Step Ticket", "ステップチケット"), "item_step_box": ("Step Box", "ステップボックス"),
    "item_step_key": ("Step Key", "ステップキー"), "item_bundle_pass": ("Bundle Pass", "バンドルパス"),
    "item_bundle_box": ("Bundle Box", "バンドルボックス"), "item_bundle_key": ("Bundle Key", "バンドルキー"),
    "item_relic": ("Relic", "レリック"), "item_bundle_orb": ("Bundle Orb", "バンドルオーブ"),
    "item_bundle_coin": ("Bundle Coin", "バンドルコイン"), "item_set_box_a": ("Set Box A", "セットボックスA"),
    "item_set_box_b": ("Set Box B", "セットボックスB"), "item_arena_medal": ("Arena Medal", "アリーナメダル"),
    "item_counter_box": ("Counter Box", "カウンターボックス"), "item_relic_plus": ("Relic+", "レリック+"),
    "item_relic_box": ("Relic Box", "レリックボックス"), "item_clock_s": ("Small Clock", "小さな時計"),
    "item_clock_m": ("Clock", "時計"),
    "mat_seal_a": ("Bronze Seal", "銅の封印"), "mat_seal_b": ("Silver Seal", "銀の封印"), "mat_seal_c": ("Gold Seal", "金の封印"),
    "mat_feature_core": ("Workshop Core", "工房のコア"), "mat_hourglass_s": ("Small Hourglass", "小さな砂時計"),
    "mat_hourglass_m": ("Hourglass", "砂時計"), "mat_hourglass_l": ("Large Hourglass", "大きな砂時計"),
    "mat_group_token": ("Group Token", "グループトークン"), "mat_bundle_shard": ("Bundle Shard", "バンドルの欠片"),
    "mat_bundle_gem_a": ("Ruby", "ルビー"), "mat_bundle_gem_b": ("Sapphire", "サファイア"),
    "mat_bundle_gem_c": ("Emerald", "エメラルド"), "mat_bundle_gem_d": ("Topaz", "トパーズ"),
    "mat_bundle_gem_e": ("Amethyst", "アメジスト"), "mat_starter_dust": ("Starter Dust", "はじまりの粉"),
    "mat_event_dust": ("Event Dust", "イベントの粉"), "mat_event_crystal": ("Event Crystal", "イベントクリスタル"),
    "mat_rune_dust": ("Rune Dust", "ルーンの粉"),
}
# Keys that name only their id, by category: the item's or material's kind.
BY_CATEGORY = {
    "item_category_07": ("Treasure Box", "宝箱"), "item_category_10": ("Training Manual", "修練の書"),
    "item_category_11": ("Exchange Token", "交換トークン"), "item_category_12": ("Exchange Ticket", "交換券"),
    "$kKindMaterialBox": ("Material Box", "素材箱"),
}


def stock_name(key, category, number):
    """An item's or a material's name from its key, else from its category and its number within
    the category (counting from 1)."""
    if key in FIXED:
        return FIXED[key]
    m = re.match(r"^(item_[a-z]+)_([1-5])$", key)
    if m and m.group(1) in TIERED:
        en, ja = TIERED[m.group(1)]
        prefix_en, prefix_ja = TIERS[int(m.group(2)) - 1]
        return prefix_en + en, prefix_ja + ja
    m = re.match(r"^mat_ore_([1-6])$", key)
    if m:
        return ORES[int(m.group(1)) - 1]
    m = re.match(r"^mat_(node|slot_key|rune|essence|prism)_([0-9]+)$", key)
    if m:
        kind = {"node": ("Node Stone", "ノードストーン"), "slot_key": ("Slot Key", "スロットキー"),
                "rune": ("Rune", "ルーン"), "essence": ("Essence", "エッセンス"), "prism": ("Prism", "プリズム")}[m.group(1)]
        n = int(m.group(2))
        if m.group(1) == "node":
            return "%s %d" % (kind[0], n + 1), "%s%d" % (kind[1], n + 1)
        return "%s %s" % (kind[0], ROMAN[n - 1]), "%s%s" % (kind[1], ROMAN[n - 1])
    en, ja = BY_CATEGORY.get(category, ("Curio", "珍品"))
    return "%s %d" % (en, number), "%s%d" % (ja, number)


# An item's description by its category's use rule ({0}: the row's amount).
ITEM_DESCRIPTIONS = {
    "item_category_01": ("Restores {0} HP to a unit.", "ユニットのHPを{0}回復する。"),
    "item_category_02": ("Restores {0} SP to a unit.", "ユニットのSPを{0}回復する。"),
    "item_category_03": ("Gives a unit {0} EXP.", "ユニットに経験値を{0}与える。"),
    "item_category_04": ("Use it for a step of the step missions.", "ステップミッションで使う。"),
    "item_category_05": ("A prize of the step missions.", "ステップミッションの景品。"),
    "item_category_06": ("Leaves the field and returns home.", "フィールドを出てホームに戻る。"),
    "item_category_07": ("Open it to receive a unit.", "開けるとユニットを獲得できる。"),
    "$kKindEventD": ("Lights a lantern of the event.", "イベントのランタンを灯す。"),
    "item_category_10": ("Raises a unit's bond by {0}.", "ユニットの絆を{0}上げる。"),
    "item_category_11": ("Trade it at the exchange.", "交換所で交換できる。"),
    "$kKindMaterialBox": ("Open it to receive materials.", "開けると素材を獲得できる。"),
    "item_category_12": ("Trade it at the exchange.", "交換所で交換できる。"),
}
# A material's description by its category ({0}: the row's seconds where the text shows them).
MATERIAL_DESCRIPTIONS = {
    "material_cat_01": ("An ore for combining.", "合成に使う鉱石。"),
    "material_cat_02": ("A seal for combining.", "合成に使う封印。"),
    "material_cat_03": ("Unlocks a workshop feature.", "工房の機能を解放する。"),
    "material_cat_04": ("Unlocks a node of a character board.", "キャラクターボードのノードを解放する。"),
    "material_cat_05": ("Opens skill slot {0} of a unit.", "ユニットのスキルスロット{0}を開く。"),
    "material_cat_07": ("Dust for combining runes.", "ルーンの合成に使う粉。"),
    "material_cat_08": ("A rune for combining.", "合成に使うルーン。"),
    "material_cat_14": ("Grows a collection entry.", "コレクションを成長させる。"),
    "material_cat_15": ("Refills a collection entry.", "コレクションを補充する。"),
    "material_cat_16": ("Grows a collection entry.", "コレクションを成長させる。"),
    "material_cat_17": ("Refills a collection entry.", "コレクションを補充する。"),
    "material_cat_20": ("Shortens a timer by {0} seconds.", "タイマーを{0}秒短縮する。"),
}


def stock_description(key, category):
    if category in ITEM_DESCRIPTIONS:
        return ITEM_DESCRIPTIONS[category]
    if key.startswith("item_potion"):
        return ITEM_DESCRIPTIONS["item_category_01"]
    return MATERIAL_DESCRIPTIONS.get(category, ("A material kept in stock for later use.", "後で使うために保管する素材。"))


# A skill's kind: an active skill by its target rule, else by when it acts.
def skill_kind(row, texts):
    trigger = resolved(row["triggerKind"], texts)
    if trigger == "active":
        rule = resolved(row["targetRule"], texts) if row["targetRule"] else ""
        return rule or "active"
    if trigger in ("passive", "party", "trigger_use"):
        return trigger
    return "trigger"


SKILL_DESCRIPTIONS = {
    "target_foe_near": ("Strikes the nearest enemy.", "一番近くの敵を攻撃する。"),
    "target_foe_far": ("Strikes the farthest enemy.", "一番遠くの敵を攻撃する。"),
    "target_foe_high": ("Strikes the enemy with the most HP.", "HPが一番多い敵を攻撃する。"),
    "target_foe_low": ("Strikes the enemy with the least HP.", "HPが一番少ない敵を攻撃する。"),
    "target_ally_weak": ("Aids the weakest ally.", "一番弱っている味方を助ける。"),
    "target_ally_high": ("Aids the strongest ally.", "一番強い味方を助ける。"),
    "target_ally_near": ("Aids the nearest ally.", "一番近くの味方を助ける。"),
    "target_ally_far": ("Aids the farthest ally.", "一番遠くの味方を助ける。"),
    "target_self": ("Strengthens the unit itself.", "自分自身を強化する。"),
    "active": ("A technique the unit uses in battle.", "バトルで使う技。"),
    "passive": ("Always strengthens the unit in battle.", "バトル中、常に自分を強化する。"),
    "party": ("Always strengthens the whole party in battle.", "バトル中、常に味方全体を強化する。"),
    "trigger_use": ("Takes effect when the unit uses a skill.", "スキルを使ったときに効果を発揮する。"),
    "trigger": ("Takes effect when its moment in battle comes.", "バトル中の決まった時に効果を発揮する。"),
}
# The words of the skills' names by kind: a base word, and a prefix word where the bases run out.
SKILL_WORDS = {
    "target_foe_near": [("Slash", "斬撃"), ("Thrust", "突き"), ("Cleave", "両断"), ("Smash", "強打"), ("Lunge", "踏み込み"),
                        ("Rend", "裂斬"), ("Bash", "殴打"), ("Sweep", "薙ぎ払い")],
    "target_foe_far": [("Volley", "連射"), ("Long Shot", "遠射"), ("Javelin", "投槍"), ("Far Strike", "遠撃")],
    "target_foe_high": [("Giant Slayer", "巨人狩り"), ("Heavy Blow", "重撃")],
    "target_foe_low": [("Finishing Blow", "とどめの一撃")],
    "target_ally_weak": [("First Aid", "応急手当"), ("Mend", "癒し")],
    "target_ally_high": [("Rally", "鼓舞")], "target_ally_near": [("Cover", "援護")], "target_ally_far": [("Signal", "合図")],
    "target_self": [("War Cry", "雄叫び"), ("Focus", "集中"), ("Brace", "構え"), ("Battle Trance", "闘志")],
    "active": [("Technique", "奥義")],
    "passive": [("Vigor", "活力"), ("Iron Skin", "鉄の肌"), ("Keen Eye", "鋭い目"), ("Swift Step", "俊足"),
                ("Resolve", "決意"), ("Fortitude", "不屈")],
    "party": [("Banner", "軍旗"), ("Command", "号令"), ("Harmony", "調和")],
    "trigger_use": [("Echo", "残響"), ("Follow-up", "追撃")],
    "trigger": [("Counter", "反撃"), ("Second Wind", "再起"), ("Ambush", "待ち伏せ"), ("Last Stand", "背水")],
}
SKILL_PREFIXES = [("", ""), ("Flame", "炎の"), ("Frost", "氷の"), ("Storm", "嵐の"), ("Stone", "岩の"), ("Shadow", "影の"),
                  ("Light", "光の"), ("Wind", "風の"), ("Thunder", "雷の"), ("Moon", "月の"), ("Sun", "陽の"),
                  ("Star", "星の"), ("Tide", "潮の"), ("Ember", "熾火の"), ("Iron", "鉄の"), ("Silver", "銀の"),
                  ("Crimson", "紅の"), ("Azure", "蒼の"), ("Golden", "金の"), ("Twin", "双の")]


def skill_name(kind, used):
    """The first name of the kind's words no skill holds yet (prefix by prefix)."""
    for prefix_en, prefix_ja in SKILL_PREFIXES:
        for en, ja in SKILL_WORDS[kind]:
            name = (prefix_en + " " + en) if prefix_en else en
            if name not in used:
                used.add(name)
                return name, prefix_ja + ja
    raise AssertionError("no skill name left for " + kind)


def resolved(text, texts):
    return texts.get(text[1:], text) if text.startswith("$") else text


def main():
    lines = language.read()
    # The texts outside this generator's section with an English and a Japanese text, by key.
    keys = {key: tuple(texts[:2]) for key, texts in language.outside(lines, BEGIN, END).items() if len(texts) >= 2}
    out = []

    def add(key, en, ja):
        if key in keys:
            return
        assert "," not in en + ja and '"' not in en + ja, key
        keys[key] = (en, ja)
        name = "Row" + "".join(part.capitalize() for part in key.split("_"))
        out.append("%s Localization" % name)
        out.append('+ Game.LanguageTableRow row="%s,%s,%s"' % (key, en, ja))

    classes = {int(r["id"]): r for r in rows("Characters", "CharacterClassTable")}
    for cid in sorted(classes):
        en, ja = CLASS[cid]
        add("%d_class_name" % cid, en, ja)
        # The class's title on the collection's tiles and the unit detail.
        add("%d_text" % cid, en, ja)
    names = iter(NAMES)
    for number, r in enumerate(rows("Characters", "CharacterTable")):
        cid = int(r["id"])
        if all("%d%s" % (cid, s) in keys for s in ("_name", "_text", "_intro")):
            continue
        # A character named by hand keeps its name for its collection title.
        en, ja = keys.get("%d_name" % cid) or next(names)
        # Introduced by its class's title, as the collection's tile names the class.
        class_en, class_ja = keys.get("%s_text" % r["classId"], ("Wanderer", "旅人"))
        home_en, home_ja = HOMES[number % len(HOMES)]
        add("%d_name" % cid, en, ja)
        add("%d_text" % cid, en, ja)
        article = "An" if class_en[0] in "AEIOU" else "A"
        add("%d_intro" % cid, "%s %s from %s." % (article, class_en.lower(), home_en),
            "%sから来た%s。" % (home_ja, class_ja))
    texts = dict(re.findall(r'GAME_ROW_TEXT\((\w+), u"([^"]*)"\)',
                            open(os.path.join(ROOT, "Game", "Data", "Master", "MasterTexts.h"), encoding="utf-8").read()))
    for table in ("ItemTable", "MaterialTable"):
        numbers = {}
        for r in rows("Items", table):
            key, category = resolved(r["nameKey"], texts), r["categoryKey"]
            # A key naming only its id counts within its kind.
            kind = BY_CATEGORY.get(category, ("Curio", "珍品")) if key.endswith("_" + r["id"]) else None
            numbers[kind] = numbers.get(kind, 0) + 1
            en, ja = stock_name(key, category, numbers[kind])
            add("%s_name" % r["id"], en, ja)
    for table in ("ItemTable", "MaterialTable"):
        for r in rows("Items", table):
            key = resolved(r["nameKey"], texts)
            en, ja = stock_description(key, r["categoryKey"])
            add("%s_desc" % r["id"], en, ja)
    skills = {int(r["id"]): r for r in rows("Skills", "SkillTable")}
    held = sorted({int(r["skillId"]) for r in classes.values()} |
                  {int(r[c]) for r in rows("Characters", "CharacterTable") for c in ("skillIdA", "skillIdB", "skillIdC")} - {0})
    used = {(keys[k][0]) for k in keys if k.endswith("_name")}
    for sid in held:
        kind = skill_kind(skills[sid], texts)
        en, ja = skill_name(kind, used)
        add("%d_name" % sid, en, ja)
        add("%d_desc" % sid, *SKILL_DESCRIPTIONS[kind])
    seen = {}
    for r in rows("Equipment", "EquipmentTable"):
        group = (r["categoryKey"], int(r["rarity"]))
        index = seen.get(group, 0)
        seen[group] = index + 1
        en, ja = piece_name(group[0], group[1], index)
        add("%s_name" % r["id"], en, ja)

    section = [BEGIN, "# The names of the table rows the screens compose by id (see the generator's header)."] + out + [END]
    language.write_section(lines, BEGIN, END, section)
    print("%d rows written" % (len(out) // 2))


if __name__ == "__main__":
    main()
