/*
 * Turns group ids into localized text, looks up character records and writes text, sprites, tints
 * and slot layout to widgets. The widget helpers do nothing when their target fails
 * ScreenParts::IsLive, so callers need not test each one first. No state is kept between calls.
 */
#include "Game/UI/Screens/CharacterGroups/CharacterGroupParts.h"

#include <cmath>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"

namespace Game::GroupScreenParts
{

// The id goes into the key before the lookup, so format is a key pattern, not display text.
cv::Str KeyText(cv::Str format, int32_t id) { return Localization::Get(cv::Format(format, id)); }

cv::Str NameText(int32_t id) { return KeyText(CV_LIT(kNameFormat), id); }

cv::Str FormatOwn(cv::Str format, int64_t value)
{
    if (format.IsNull())
        return cv::EmptyString();
    try
    {
        return cv::Format(format, value);
    }
    catch (System::FormatException*)
    {
        // The raw text is returned after logging, so one bad entry doesn't stop the caller.
        GameLog::Error(cv::Format(CV_LIT(u"The text \"{0}\" does not take one value; it is shown unformatted"), format));
        return format;
    }
}

cv::Str BonusText(CharacterGroupRecord* group)
{
    if (group == nullptr)
        return cv::EmptyString();
    const cv::Str key = cv::Concat({cv::DecimalText(group->id), cv::Str(CV_LIT(kBonusSuffix))});
    return FormatOwn(Localization::Get(key), group->bonusValue);
}

CharacterRecord* FindCharacter(int32_t id)
{
    // Id 0 marks an empty member slot, so it never reaches the table.
    return id == 0 ? nullptr : MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(id);
}

void SetText(NGUI::UILabel* label, cv::Str text)
{
    if (ScreenParts::IsLive(label))
        label->set_text(text);
}

void SetSprite(NGUI::UISprite* sprite, cv::Str name)
{
    if (ScreenParts::IsLive(sprite))
        sprite->set_spriteName(name);
}

void SetTint(NGUI::UIWidget* widget, float grey)
{
    if (ScreenParts::IsLive(widget))
        widget->set_color(ColorRGBAf(grey, grey, grey, 1.0f));
}

VexraEngine::Transform* Named(VexraEngine::Transform* root, const char16_t* name)
{
    return ScreenParts::IsLive(root) ? UIManager::FindNamed(root, name) : nullptr;
}

void CentreSlots(VexraEngine::Transform* parent, int32_t count, bool keepY)
{
    if (!ScreenParts::IsLive(parent))
        return;
    const int32_t n = parent->get_childCount();
    for (int32_t i = 0; i < n; ++i)
        parent->GetChild(i)->get_gameObject()->SetActive(i < count);
    if (n < 2)
        return;
    // The difference is the slot spacing, given slots laid out evenly around the parent's origin
    // with the first two not right of it. Slots at -150, -50, 50, 150 with count 2 give (150 - 50)
    // * 2 * 0.5 = 100, putting the two shown at -50 and 50.
    const float x0 = parent->GetChild(0)->get_localPosition().x, x1 = parent->GetChild(1)->get_localPosition().x;
    const float x = (std::fabs(x0) - std::fabs(x1)) * static_cast<float>(n - count) * 0.5f;
    parent->set_localPosition(Vector3f(x, keepY ? parent->get_localPosition().y : 0.0f, 0.0f));
}
}  // namespace Game::GroupScreenParts
