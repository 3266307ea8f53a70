#pragma once
// The result screen of a battle against another player's units (the battle log's,
// Game/Player/Results/BattleLog.h): the outcome, both players' names and code sprites and up to four units
// a side, each counted up to the value the log credits it, drawn as a bar against the battle's
// best, one pip per count, the out mark; the winner's best entry (the earlier of equal values)
// carries the best mark. The entries show pair by pair every 0.1 s, the prompt 1.5 s after the
// last pair, and from then any key or tap hands control back to the play controller (Finish).
//
// Layout under the root: child 0 the sides (its child 0 the entries of side 1, the player; its
// child 1 those of side 0, the opponent), child 1 the header label (its child 0 shown on a win,
// child 1 on a loss), child 3 side 1's name label, child 4 side 0's; the children kPlayerCodeName
// and kOpponentCodeName hold the code sprites as their child 0; kPromptName is the prompt. An entry
// (a copy of `entryPrefab`, else of the child kEntryTemplateName, four a side made at Awake):
// child 0 the content, child 1 the placeholder. The content holds, by name, kClassIconName (a
// sprite), kPictureName (a texture), kInfoName (child 0 the name, child 1 the level, child 2 the
// band sprite), kPipsName (its children the pip sprites), kOutMarkName and kBestMarkName; its
// child 1's child 0 is the value bar, whose child 2 is the value label.
//
// The outcome: won when the override (0: none) or else the number of the player's units on the
// field is 1 or more. The panel does not close itself.
//
// Shown by Show, the panel's opener: the element of kPrefabPath under the interface root
// (UIManager::GetElement), which fills itself from the log and starts the reveal as it is enabled.
// The stage flow calls it where play mode 3 (the battle the log records) sends its stage record:
// at the battle's end and at the result request of a lost battle (Game/Flow's PlayStageLink
// sendStageRecord, set by InstallUiHooks). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class BattleStats;
class CharacterUnitModel;

class TapResultPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kEntriesPerSide = 4;
    static constexpr float kPairStep = 0.1f;
    static constexpr float kPromptDelay = 1.5f;
    static constexpr float kCountDelay = 0.5f;
    static constexpr float kCountDuration = 0.7f;
    static constexpr const char16_t kWonKey[] = u"battle_result_won";
    static constexpr const char16_t kLostKey[] = u"battle_result_lost";
    static constexpr const char16_t kPlayerCodeName[] = u"PlayerCode";
    static constexpr const char16_t kOpponentCodeName[] = u"OpponentCode";
    static constexpr const char16_t kPromptName[] = u"Prompt";
    static constexpr const char16_t kEntryTemplateName[] = u"EntryTemplate";
    static constexpr const char16_t kClassIconName[] = u"ClassIcon";
    static constexpr const char16_t kPictureName[] = u"Picture";
    static constexpr const char16_t kInfoName[] = u"Info";
    static constexpr const char16_t kPipsName[] = u"Pips";
    static constexpr const char16_t kOutMarkName[] = u"OutMark";
    static constexpr const char16_t kBestMarkName[] = u"BestMark";
    static constexpr const char16_t kBandPrefix[] = u"band_";
    static constexpr const char16_t kNoValueText[] = u"-";
    static constexpr const char16_t kDefaultSpriteName[] = u"noimage";
    static constexpr const char16_t kPrefabPath[] = u"UI/BattleResult";

    VexraEngine::Transform* root = nullptr;
    VexraEngine::Transform* sidesRoot = nullptr;
    VexraEngine::GameObject* entryPrefab = nullptr;
    ColorRGBAf pipOnColor{1.0f, 0.0f, 0.0f, 1.0f};
    ColorRGBAf pipOffColor{0.0f, 0.0f, 0.0f, 0.0f};
    ColorRGBAf outColor{0.0f, 0.0f, 0.0f, 0.0f};
    ColorRGBAf normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t outcomeOverride = 0;
    // The entry the last FillSide marked best (null when it marked none).
    VexraEngine::Transform* bestEntry = nullptr;

    void Awake() { Init(); }
    void OnEnable();
    void Init();
    void Begin();
    void Refresh();
    // True for the win layout.
    bool Fill();
    void ShowCodeSprites();
    void FillSide(bool best, int32_t side, cv::Str name, cv::List<CharacterUnitModel*>* units);
    void FillEntry(VexraEngine::Transform* entry, CharacterUnitModel* unit, BattleStats* stats, bool out);
    void ShowBestMark(VexraEngine::Transform* entry);
    // Entry i of the side (1 the player, 0 the opponent); null past the entries.
    VexraEngine::Transform* EntryOf(int32_t side, int32_t index) const;
    // The battle log reset and the play controller of the tagged object suspended; nothing
    // without one.
    static void Finish();
    // The panel shown: made under the interface root on first use, shown again when hidden; a
    // panel already showing is left as it is (its reveal is not restarted). Null, with the path
    // logged, without an interface root or the prefab, or when the prefab holds no panel.
    static TapResultPanel* Show();

    CV_CLASS(TapResultPanel, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(entryPrefab, pipOnColor, pipOffColor, outColor, normalColor),
             CV_NONSERIALIZED(root, sidesRoot, outcomeOverride, bestEntry),
             CV_METHODS(Awake, OnEnable, Init, Begin, Refresh, Fill, ShowCodeSprites, Finish));

private:
    static cv::Coroutine RevealRoutine(TapResultPanel* panel);
};

void RegisterTapResultClasses(cv::Image* image);
}  // namespace Game
