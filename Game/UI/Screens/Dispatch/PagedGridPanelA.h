#pragma once
// The feature level grid: one card per row of the feature table (FeatureUnlockTable), in row
// number order, on a horizontal wrap content of five pooled cards, with a row of page buttons. A
// row is locked until the leader reaches its required level (FeatureLevelManager level -1); the
// rows from the first locked number on show their requirement, and the first of them its unlock
// cost (player action 36 unlocks it). A reachable row shows its level of the maximum and the
// material an upgrade costs (CostAt) against what the player holds; its detail opens popup 31
// (FeatureUpgradePopup). The panel also carries the first four steps of guide 19.
//
//     int32_t need = Game::PagedGridPanelA::CostAt(row, level);   // at least 1, within int32
//
// A behaviour placed in the scene: root child 0 carries the scroll view, its child 0 the wrap
// content; the root child "PageIndicators" holds the page buttons. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"

#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "Game/Scene/IntTag.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class FeatureUnlockRecord;
class ServerDataEntry;
class ServerRequest;

// The parts of one grid card, found once by name (a fill sets them for every row told).
class FeatureCardView final : public System::Object
{
public:
    VexraEngine::GameObject* card = nullptr;
    NGUI::UISprite* icon = nullptr;
    NGUI::UILabel* name = nullptr;
    NGUI::UILabel* status = nullptr;
    VexraEngine::Transform* available = nullptr;
    NGUI::UILabel* levelText = nullptr;
    VexraEngine::Transform* locked = nullptr;
    VexraEngine::Transform* unlockCost = nullptr;
    NGUI::UILabel* unlockCostLabel = nullptr;
    VexraEngine::Transform* requirement = nullptr;
    NGUI::UILabel* requirementLabel = nullptr;
    VexraEngine::Transform* costAt = nullptr;
    NGUI::UILabel* cost = nullptr;
    VexraEngine::Transform* materialName = nullptr;
    NGUI::UILabel* materialLabel = nullptr;
    VexraEngine::Transform* maxMark = nullptr;
    IntTag* tag = nullptr;

    static FeatureCardView* Of(VexraEngine::GameObject* card);
    CV_CLASS(FeatureCardView, System::Object,
             CV_NONSERIALIZED(card, icon, name, status, available, levelText, locked, unlockCost, unlockCostLabel,
                              requirement, requirementLabel, costAt, cost, materialName, materialLabel, maxMark, tag));
};

class PagedGridPanelA final : public VexraEngine::MonoBehaviour
{
public:
    // Child names of the panel and a card.
    static constexpr char16_t kIndicatorsName[] = u"PageIndicators";
    static constexpr char16_t kNameLabelName[] = u"Name";
    static constexpr char16_t kStatusName[] = u"Status";
    static constexpr char16_t kAvailableName[] = u"Available";
    static constexpr char16_t kLevelTextName[] = u"LevelText";
    static constexpr char16_t kLockedName[] = u"Locked";
    static constexpr char16_t kUnlockCostName[] = u"UnlockCost";
    static constexpr char16_t kRequirementName[] = u"Requirement";
    static constexpr char16_t kCostName[] = u"Cost";
    static constexpr char16_t kMaxName[] = u"Max";
    static constexpr char16_t kDetailButtonName[] = u"DetailButton";
    static constexpr char16_t kUnlockButtonName[] = u"UnlockButton";
    // Texts.
    static constexpr char16_t kNameSuffix[] = u"_name";
    static constexpr char16_t kEffectSuffix[] = u"_effect";
    static constexpr char16_t kNotBuiltKey[] = u"feature_not_built";
    static constexpr char16_t kRequirementKey[] = u"feature_required_level";
    static constexpr char16_t kCountFormatKey[] = u"feature_count_format";
    static constexpr char16_t kUnlockFormatKey[] = u"feature_unlock_confirm";
    static constexpr char16_t kLeaderLevelTooLowKey[] = u"feature_leader_level_too_low";
    static constexpr char16_t kMaxLevelKey[] = u"feature_max_level";
    static constexpr char16_t kLevelPrefix[] = u"Lv.";
    static constexpr char16_t kLevelSeparator[] = u"/";
    static constexpr char16_t kLevelSuffix[] = u"";
    static constexpr char16_t kValuePrefix[] = u"[ffd700]";
    static constexpr char16_t kLockedPrefix[] = u"[808080]";
    static constexpr char16_t kClosingSuffix[] = u"[-]";

    static constexpr int32_t kCards = 5;
    static constexpr float kCardSpacing = 300.0f;
    static constexpr int32_t kGuideId = 19;
    static constexpr int32_t kUnlockCode = 36;
    static constexpr float kSpringStrength = 14.0f;

    VexraEngine::GameObject* cardPrefab = nullptr;
    NGUI::UIWrapContent* cardWrap = nullptr;
    NGUI::UIScrollView* scrollView = nullptr;
    VexraEngine::Transform* pageIndicators = nullptr;
    Vector3f homePosition = Vector3f(0.0f, 0.0f, 0.0f);
    float contentWidth = 0.0f;
    int32_t leaderLevel = 1;
    VexraEngine::Transform* firstCard = nullptr;
    int32_t guideStep = 0;
    int32_t selectedIndex = 0;
    // The first locked row number, kept while the feature levels and the leader level stay as they
    // were when it was computed (a fill asks it for every card).
    int32_t firstLocked = 1000;
    int32_t firstLockedRevision = -1;
    int32_t firstLockedLeader = -1;
    cv::List<FeatureCardView*>* cardViews = nullptr;
    System::Object* materialRows = nullptr;
    int32_t materialRowCount = -1;
    cv::Str materialKey;
    int32_t materialId = 0;

    void Awake();
    void OnEnable();
    void InitCard(VexraEngine::GameObject* card, int32_t wrapIndex, int32_t realIndex);
    void OnPageClick();
    void GoToPage(int32_t page);
    void UpdatePageIndicators(float x);
    void OnDetailClick();
    void OnUnlockClick();
    // Pays the unlock cost and sends action 36 for the row; its answer's level is stored for that
    // row (whatever card is clicked meanwhile) and the cards laid out again.
    void SendUnlock();
    void NextGuideStep();
    // Copies the scroll view's spring target into homePosition (at the end of the enabling frame).
    void CaptureHomePosition();

    // max(1, truncate((1 - reduction / 100) x (base + level x step))), the product in double and
    // clamped into 1..INT32_MAX (NaN gives 1: the truncation's fixed result, then the floor).
    static int32_t CostAt(FeatureUnlockRecord* row, int32_t level);
    static int32_t CostAt(int32_t base, int32_t step, int32_t level, int32_t reduction);
    // The shared texts of a card and popup 31: the row's name, the level text, the effect of a
    // level (wrapped as locked when asked) and the key text's material id.
    static cv::Str RowName(FeatureUnlockRecord* row);
    static cv::Str LevelText(int32_t level, int32_t maxLevel);
    static cv::Str EffectText(FeatureUnlockRecord* row, int64_t value, bool locked);
    static int64_t EffectValue(FeatureUnlockRecord* row, int32_t level);
    // The material row id whose key is the text; 0 without one.
    static int32_t MaterialIdOf(cv::Str key);
    // The player's held stack of the material key (the material inventory's), null without one.
    static ServerDataEntry* HeldEntry(cv::Str key);
    // The level an unlock or upgrade answer reports (its action record's number); false (logged)
    // for a damaged answer.
    static bool LevelOfAnswer(ServerRequest* response, int32_t code, int32_t& level);

    CV_CLASS(PagedGridPanelA, VexraEngine::MonoBehaviour, CV_SERIALIZED(cardPrefab),
             CV_NONSERIALIZED(cardWrap, scrollView, pageIndicators, homePosition, contentWidth, leaderLevel, firstCard,
                              guideStep, selectedIndex, firstLocked, firstLockedRevision, firstLockedLeader, cardViews, materialRows, materialRowCount,
                              materialKey, materialId),
             CV_METHODS(Awake, OnEnable, OnPageClick, GoToPage, UpdatePageIndicators, OnDetailClick, OnUnlockClick,
                        SendUnlock, NextGuideStep));

private:
    int32_t RowCount() const;
    int32_t FirstLockedNumber();
    FeatureCardView* ViewOf(VexraEngine::GameObject* card);
    int32_t CachedMaterialId(cv::Str key);
    static cv::Coroutine CaptureHomeAtEndOfFrame(PagedGridPanelA* panel);
};
}  // namespace Game
