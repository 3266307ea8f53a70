#include "Game/UI/Field/FieldMessageDisplay.h"

namespace Game
{
FieldMessageDisplay::FieldMessageDisplay() { pendingMessageUnits = cv::New<cv::List<int64_t>>(); }

void RegisterFieldDisplayClasses(cv::Image* image) { cv::RegisterClass<FieldMessageDisplay>(image); }

void FieldMessageDisplay::SetActiveState14(cv::Str characterName, UiCallback* tapCallback)
{
    if (names == nullptr)
    {
        names = cv::New<cv::List<cv::Str>>();
        callbacks = cv::New<cv::List<UiCallback*>>();
    }
    const int32_t at = names->IndexOf(characterName);
    if (at >= 0)
    {
        callbacks->set_Item(at, tapCallback);
        return;
    }
    names->Add(characterName);
    callbacks->Add(tapCallback);
}

void FieldMessageDisplay::ShowTurnBanner(int64_t unitData, cv::Str message, cv::Str name)
{
    bannerShown = true;
    bannerUnit = unitData;
    bannerMessage = message;
    bannerName = name;
}

void FieldMessageDisplay::ShowFloatingText(int64_t unitData, VexraEngine::Transform* follow, cv::Str text,
                                           ColorRGBAf colour)
{
    ++floatingTexts;
    floatingUnit = unitData;
    floatingFollow = follow;
    floatingText = text;
    floatingColour = colour;
}

void FieldMessageDisplay::SetBossGauge(int64_t id, cv::Str title, int32_t hp, int32_t maxHp)
{
    bossGaugeShown = true;
    bossId = id;
    bossTitle = title;
    bossHp = hp;
    bossMaxHp = maxHp;
}

void FieldMessageDisplay::ShowSkillInfo(cv::Str title, cv::Str text, cv::Str name, bool visible)
{
    skillTitle = title;
    skillText = text;
    skillName = name;
    skillInfoShown = visible;
}

VexraEngine::GameObject* FieldMessageDisplay::CreateGauge(VexraEngine::Transform* follow, ColorRGBAf)
{
    ++gaugeRequests;
    gaugeFollow = follow;
    return nullptr;
}

void FieldMessageDisplay::SetProgress(int32_t number, float warning)
{
    progressNumber = number;
    progressWarning = warning;
}

bool FieldMessageDisplay::Tap(cv::Str characterName)
{
    const int32_t at = names != nullptr ? names->IndexOf(characterName) : -1;
    if (at < 0)
        return false;
    if (UiCallback* callback = callbacks->get_Item(at))
        callback->Invoke();
    return true;
}
}  // namespace Game
