"""The language rows of the texts the screens compose from a table row's id (the unit list's and the
collection's "<character>_name", "_text" and "_intro", the class change's "<class>_class_name" and the collection's "<class>_text", the
inventory's and the detail panels' "<piece>_name", "<item>_name" and "<material>_name"), for every
row that has no row written by hand:
written between this generator's two marker lines at the end of the language table
(Samples/Game/Scenes/resources/UI/Localization.prefab), English and Japanese (German reads the
English text). The names follow the rows' own data: a character's class, a class's weapon and
rank, a piece's category and rarity, with a series word per piece so that no two pieces of one
category and rarity share a name, an item's or a material's key (its kind and tier) or, for a key
that names only its id, its category and number. Run it by hand after a table's rows change and commit the table."""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
TABLE = os.path.join(ROOT, "Samples", "Game", "Scenes", "resources", "UI", "Localization.prefab")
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


def resolved(text, texts):
    return texts.get(text[1:], text) if text.startswith("$") else text


def table_keys(lines):
    """The texts of the table's rows outside this generator's section by key, and the lines
    without the section."""
    keys, kept, inside = {}, [], False
    for line in lines:
        if line == BEGIN:
            inside = True
            continue
        if line == END:
            inside = False
            continue
        if inside:
            continue
        kept.append(line)
        m = re.match(r'\+ Game\.LanguageTableRow row="([^,"]*),([^,"]*),([^,"]*)', line)
        if m:
            keys[m.group(1)] = (m.group(2), m.group(3))
    return keys, kept


def main():
    lines = open(TABLE, encoding="utf-8").read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    keys, kept = table_keys(lines)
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
    seen = {}
    for r in rows("Equipment", "EquipmentTable"):
        group = (r["categoryKey"], int(r["rarity"]))
        index = seen.get(group, 0)
        seen[group] = index + 1
        en, ja = piece_name(group[0], group[1], index)
        add("%s_name" % r["id"], en, ja)

    section = [BEGIN, "# The names of the table rows the screens compose by id (see the generator's header)."] + out + [END]
    open(TABLE, "w", encoding="utf-8").write("\n".join(kept + section) + "\n")
    print("%d rows written" % (len(out) // 2))


main()
