#include "Game/Field/FieldUi.h"

namespace Game
{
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

void FieldMessageDisplay::ShowSkillInfo(cv::Str title, cv::Str text, cv::Str name, bool visible)
{
    skillTitle = title;
    skillText = text;
    skillName = name;
    skillInfoShown = visible;
    auto put = [](NGUI::UILabel* label, cv::Str value) {
        if (VexraEngine::Object::op_Implicit(label))
            label->set_text(value.IsNull() ? cv::Str(cv::EmptyString()) : value);
    };
    put(skillTitleLabel, title);
    put(skillTextLabel, text);
    put(skillNameLabel, name);
    if (VexraEngine::Object::op_Implicit(skillPanel))
        skillPanel->SetActive(visible);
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
