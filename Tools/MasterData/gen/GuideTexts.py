"""The pages of the first-time guides the screens show: one language row a page ("guide_<kind name>"
for page 0, "guide_<kind name><page>" after it, "guide_<kind name>_complete" for the completion),
English and Japanese, written into the language table's prefab between its two section lines
(Samples/Game/Scenes/resources/UI/Localization.prefab). The kind names are the guide manager's
(kGuideKindNames in Game/Flow/Field/GameFieldManager.cpp); a guide's pages run from the hint that
leads to its screen (page 0) through the pages the screen's own tour shows, so a page row decides
whether the guide goes on: the last page's close marks the guide shown. A page 0 or completion row
written by hand stays as it is. The tours' later pages are written for the inventory's equip tour
only: the other kinds' screens continue past page 0 only while its hint's tap opens them, and a page
row there would keep a hint that leads nowhere from being marked shown."""

import language

BEGIN = "# --- The guides' pages (written by Tools/MasterData/gen/GuideTexts.py) ---"
END = "# --- End of the guides' pages ---"

# kind name -> {page: (English, Japanese)}; "complete" is the completion message.
GUIDES = {
    # Unit detail's growth tour after the play HUD's unit panel hint.
    "UnitLevel": {
        0: ("Your units' levels show here.", "ユニットのレベルはここに表示されます。"),
        "complete": ("You can grow your units now.", "ユニットを育てられるようになりました。"),
    },
    # The inventory's equip tour.
    "Equip": {
        0: ("Equip your units here.", "ここでユニットに装備させます。"),
        1: ("This is your inventory.", "ここは所持品の画面です。"),
        2: ("Open the equipment bag.", "装備品の袋を開きましょう。"),
        3: ("Tap a piece to pick it.", "装備品をタップして選びましょう。"),
        4: ("Tap the unit's slot to equip it.", "ユニットのスロットをタップして装備させましょう。"),
        "complete": ("You can equip your units now.", "ユニットに装備させられるようになりました。"),
    },
    # The event screen's badge.
    "EventBadge": {
        0: ("A badge shows something new in the event.", "バッジはイベントの新しいお知らせです。"),
        "complete": ("You know the event badges now.", "イベントのバッジの説明は以上です。"),
    },
    # The inbox's tour after the hub's list hint.
    "Inbox": {
        0: ("Your rewards arrive in the inbox.", "報酬は受け取り箱に届きます。"),
        "complete": ("You know the inbox now.", "受け取り箱の説明は以上です。"),
    },
    # The unit list's party tour after the hub's units hint.
    "PartyForm": {
        0: ("Form your party from your units.", "ユニットでパーティーを編成しましょう。"),
        "complete": ("You can form your party now.", "パーティーを編成できるようになりました。"),
    },
    # The unit list's level-up tour.
    "LevelUp": {
        0: ("Level up your units.", "ユニットのレベルを上げましょう。"),
        "complete": ("You can level up your units now.", "ユニットのレベルを上げられるようになりました。"),
    },
    # The dispatch screen's tour and its upgrade popup.
    "Dispatch": {
        0: ("Send your units on dispatches.", "ユニットを派遣に出しましょう。"),
        "complete": ("You know the dispatches now.", "派遣の説明は以上です。"),
    },
    # Unit detail's skill tour, then the skill list.
    "SkillLevel": {
        0: ("Skills grow with their levels.", "スキルはレベルで成長します。"),
        "complete": ("You can level up skills now.", "スキルのレベルを上げられるようになりました。"),
    },
    # The character points popup.
    "CharacterPoints": {
        0: ("Spend character points here.", "ここでキャラクターポイントを使います。"),
        "complete": ("You can spend character points now.", "キャラクターポイントを使えるようになりました。"),
    },
    # The character board.
    "CharacterBoard": {
        0: ("This is the character board.", "ここはキャラクターボードです。"),
        "complete": ("You know the character board now.", "キャラクターボードの説明は以上です。"),
    },
    # The unit list's timer tour after the hub's guide button.
    "UnitTimer": {
        0: ("Tap here to go on.", "ここをタップして進みましょう。"),
        "complete": ("You know the timers now.", "タイマーの説明は以上です。"),
    },
    # The class change list.
    "ClassChange": {
        0: ("Change a unit's class here.", "ここでユニットのクラスを変更できます。"),
        "complete": ("You can change classes now.", "クラスを変更できるようになりました。"),
    },
    # Unit detail's class tour, then the skill inheritance.
    "SkillInherit": {
        0: ("Units can inherit skills.", "ユニットはスキルを継承できます。"),
        "complete": ("You can inherit skills now.", "スキルを継承できるようになりました。"),
    },
    # The dispatch screen's missions and levels.
    "DispatchLevel": {
        0: ("Dispatches have missions and levels.", "派遣にはミッションとレベルがあります。"),
        "complete": ("You know the dispatch levels now.", "派遣レベルの説明は以上です。"),
    },
    # The character groups' list and detail.
    "CharacterGroups": {
        0: ("Characters form groups.", "キャラクターはグループを作ります。"),
        "complete": ("You know the character groups now.", "キャラクターグループの説明は以上です。"),
    },
    # The play settings after the auto-play gauge's hint.
    "AutoGauge": {
        0: ("The auto-play gauge opens the play settings.", "オートプレイゲージからプレイ設定を開けます。"),
        "complete": ("You know the play settings now.", "プレイ設定の説明は以上です。"),
    },
    # The prize box.
    "PrizeBox": {
        0: ("Draw prizes from the prize box.", "プライズボックスから景品を引きましょう。"),
        "complete": ("You know the prize box now.", "プライズボックスの説明は以上です。"),
    },
    # The track switch after the play HUD's entry buttons.
    "EntryButton": {
        0: ("Tap an entry button to join its track.", "エントリーボタンをタップしてトラックに参加しましょう。"),
        "complete": ("You know the entry buttons now.", "エントリーボタンの説明は以上です。"),
    },
}


def section():
    out = []
    for name, pages in GUIDES.items():
        for page, (en, ja) in sorted(pages.items(), key=lambda p: (p[0] == "complete", p[0] if p[0] != "complete" else 0)):
            suffix = "_complete" if page == "complete" else ("" if page == 0 else str(page))
            key = "guide_%s%s" % (name, suffix)
            assert "," not in en + ja and '"' not in en + ja, key
            object_name = "Guide" + name + ("Complete" if page == "complete" else "" if page == 0 else str(page))
            out.append((key, "%s Localization" % object_name, '+ Game.LanguageTableRow row="%s,%s,%s"' % (key, en, ja)))
    return out


def main():
    lines = language.read()
    written = language.outside(lines, BEGIN, END)
    rows = [row for row in section() if row[0] not in written]
    body = [BEGIN] + [line for _, name, text in rows for line in (name, text)] + [END]
    language.write_section(lines, BEGIN, END, body)
    print("%d rows written" % len(rows))


main()
