#pragma once
// A field message display for the battle tests below the UI: it keeps the skill information it
// was last shown, counts the party slot builds and ignores the rest.
#include "Game/Flow/Field/FieldMessages.h"
#include "Kits/Corvic/Class.h"

namespace GameTests
{
class RecordingFieldMessages final : public System::Object, public Game::IFieldMessages
{
public:
    cv::Str skillTitle, skillText, skillName;
    bool skillInfoShown = false;
    int32_t partySlotBuilds = 0;
    void BuildPartySlots(cv::List<Game::CharacterUnitModel*>*) override { ++partySlotBuilds; }
    void ShowBattleState() override {}
    void SetTurnHud(bool) override {}
    void ShowTurnBanner(int64_t, cv::Str, cv::Str) override {}
    void HideTurnBanner() override {}
    void ShowUnitInfo(Game::BattleUnit*) override {}
    void RefreshEffectIcons() override {}
    void ShowFloatingText(int64_t, VexraEngine::Transform*, cv::Str, ColorRGBAf) override {}
    void SetBossGauge(int64_t, cv::Str, int32_t, int32_t) override {}
    void ShowSkillInfo(cv::Str title, cv::Str text, cv::Str name, bool visible) override
    {
        skillTitle = title;
        skillText = text;
        skillName = name;
        skillInfoShown = visible;
    }
    VexraEngine::GameObject* CreateGauge(VexraEngine::Transform*, ColorRGBAf) override { return nullptr; }
    void SetProgress(int32_t, float) override {}
    void HideEventPointer() override {}
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(RecordingFieldMessages, System::Object, CV_INTERFACES(Game::IFieldMessages),
             CV_NONSERIALIZED(skillTitle, skillText, skillName, skillInfoShown, partySlotBuilds));
};
}  // namespace GameTests
