#pragma once
// The interface pieces of the field (hub) scene that its talk points use beside the UI kit's button
// and sprite of a tappable marker: the follow component that keeps the marker over its character,
// and the field message display that lists the characters on the field. Until the hub screens
// exist these are their least forms: a follow component keeps its target, and the message display
// records each registered character with its tap callback. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Flow/FieldMessages.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
using UiCallback = cv::Delegate<void()>;

// Keeps an interface object over a scene object on screen (the projection comes with the UI kit).
class UIFollowTarget final : public VexraEngine::MonoBehaviour
{
public:
    cv::Ref<VexraEngine::Transform> target;
    CV_CLASS(UIFollowTarget, VexraEngine::MonoBehaviour, CV_SERIALIZED(target));
};

// The field's list of characters: each registered name with the callback its entry's button runs.
// It is also what a battle's turns show (IFieldMessages, Game/Flow/FieldMessages.h), in its least
// form until the field's HUD is built (the field HUD's own work replaces this): it keeps what it
// was last told (the battle state, the turn layout, the banner's texts and whether it shows, the
// unit whose information shows, the last floating text with its owner, transform and colour, the
// boss gauge's values, the skill information and whether it shows, the progress) and counts the
// icon refreshes, the floating texts, the gauges asked for (it makes none) and the event
// pointer's hides; nothing is drawn but the skill information, on its panel when the scene sets
// one.
class FieldMessageDisplay final : public VexraEngine::MonoBehaviour, public IFieldMessages
{
public:
    cv::List<cv::Str>* names = nullptr;
    cv::List<UiCallback*>* callbacks = nullptr;
    // Registers (or re-registers) a character: its entry's callback list becomes the callback.
    void SetActiveState14(cv::Str characterName, UiCallback* tapCallback);
    // A tap on the character's entry; false when no entry has that name.
    bool Tap(cv::Str characterName);

    bool battleState = false;
    bool turnHud = false;
    bool bannerShown = false;
    int64_t bannerUnit = 0;
    cv::Str bannerMessage;
    cv::Str bannerName;
    BattleUnit* infoUnit = nullptr;
    int32_t iconRefreshes = 0;
    void ShowBattleState() override { battleState = true; }
    void SetTurnHud(bool on) override { turnHud = on; }
    void ShowTurnBanner(int64_t unitData, cv::Str message, cv::Str name) override;
    void HideTurnBanner() override { bannerShown = false; }
    void ShowUnitInfo(BattleUnit* unit) override { infoUnit = unit; }
    void RefreshEffectIcons() override { ++iconRefreshes; }
    int32_t floatingTexts = 0;
    int64_t floatingUnit = 0;
    VexraEngine::Transform* floatingFollow = nullptr;
    cv::Str floatingText;
    ColorRGBAf floatingColour = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    bool bossGaugeShown = false;
    int64_t bossId = 0;
    cv::Str bossTitle;
    int32_t bossHp = 0, bossMaxHp = 0;
    void ShowFloatingText(int64_t unitData, VexraEngine::Transform* follow, cv::Str text, ColorRGBAf colour) override;
    void SetBossGauge(int64_t id, cv::Str title, int32_t hp, int32_t maxHp) override;
    cv::Str skillTitle, skillText, skillName;
    bool skillInfoShown = false;
    // The skill-information panel (scene settings; none: the texts are only kept): its object,
    // shown while the skill information is visible, and its title, text and name labels, which
    // take the texts each time they are told.
    VexraEngine::GameObject* skillPanel = nullptr;
    NGUI::UILabel* skillTitleLabel = nullptr;
    NGUI::UILabel* skillTextLabel = nullptr;
    NGUI::UILabel* skillNameLabel = nullptr;
    void ShowSkillInfo(cv::Str title, cv::Str text, cv::Str name, bool visible) override;
    // The gauges asked for (none is made: the caller keeps asking) and the last one's transform.
    int32_t gaugeRequests = 0;
    VexraEngine::Transform* gaugeFollow = nullptr;
    VexraEngine::GameObject* CreateGauge(VexraEngine::Transform* follow, ColorRGBAf) override
    {
        ++gaugeRequests;
        gaugeFollow = follow;
        return nullptr;
    }
    int32_t progressNumber = 0;
    float progressWarning = 0.0f;
    void SetProgress(int32_t number, float warning) override
    {
        progressNumber = number;
        progressWarning = warning;
    }
    int32_t eventPointerHides = 0;
    void HideEventPointer() override { ++eventPointerHides; }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(FieldMessageDisplay, VexraEngine::MonoBehaviour, CV_INTERFACES(IFieldMessages),
             CV_NONSERIALIZED(names, callbacks, battleState, turnHud, bannerShown, bannerUnit, bannerMessage, bannerName,
                              infoUnit, iconRefreshes),
             CV_NONSERIALIZED(floatingTexts, floatingUnit, floatingFollow, floatingText, floatingColour, bossGaugeShown,
                              bossId, bossTitle, bossHp, bossMaxHp, skillTitle, skillText, skillName, skillInfoShown),
             CV_NONSERIALIZED(gaugeRequests, gaugeFollow, progressNumber, progressWarning, eventPointerHides),
             CV_SERIALIZED(skillPanel, skillTitleLabel, skillTextLabel, skillNameLabel));
};
}  // namespace Game
