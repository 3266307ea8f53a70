// The font settings record and the font rebuild tracker.
#include "UI/Graphics/FontSettings.h"

#include <algorithm>

#include "UI/Graphics/Text.h"

namespace VexraEngine::UI
{
namespace
{
// Supplies default values and range checks for text settings, and tells texts when the texture of
// their font was rebuilt. A single tracker, made on first use and kept in this slot, maps each
// font to the texts that use it. Track subscribes to the font event with the first font entered,
// and Untrack unsubscribes when the last one goes.
struct FontTrackerSlot
{
    FontRebuildTracker* instance = nullptr;
};
}  // namespace

FontSettings* FontSettings::Defaults()
{
    FontSettings* settings = cv::New<FontSettings>();
    settings->m_PointSize = 14;
    settings->m_AutoFitMin = 10;
    settings->m_AutoFitMax = 40;
    settings->m_Markup = true;
    settings->m_LineGap = 1.0f;
    return settings;
}

void FontSettings::OnAfterLoad()
{
    // The size goes first because it bounds the other two, which gives minimum <= size <= maximum.
    // Size 400, minimum 20 and maximum 10 become 300, 20 and 300.
    m_PointSize = std::clamp(m_PointSize, 0, 300);
    m_AutoFitMin = std::clamp(m_AutoFitMin, 0, m_PointSize);
    m_AutoFitMax = std::clamp(m_AutoFitMax, m_PointSize, 300);
}

FontRebuildTracker* FontRebuildTracker::get_Instance()
{
    FontTrackerSlot& slot = cv::Statics<FontTrackerSlot>();
    if (slot.instance == nullptr)
    {
        slot.instance = cv::New<FontRebuildTracker>();
        slot.instance->m_TextsByFont = cv::New<cv::Dictionary<Font*, cv::List<Text*>*>>();
    }
    return slot.instance;
}

void FontRebuildTracker::Track(Text* text)
{
    Font* font = text->get_fontAsset();
    if (cv::Ref<Font>(font) == nullptr)
        return;
    FontRebuildTracker* tracker = get_Instance();
    cv::List<Text*>* texts = nullptr;
    if (!tracker->m_TextsByFont->TryGetValue(font, texts))
    {
        // Tested before the Add below, so the handler is subscribed once, for the first font, and
        // not again for further fonts.
        if (tracker->m_TextsByFont->get_Count() == 0)
        {
            tracker->m_Handler = Font::TextureRebuiltHandler::FromLambda(
                [](Font* rebuilt) { FontRebuildTracker::OnFontTextureRebuilt(rebuilt); });
            Font::add_textureRebuilt(tracker->m_Handler);
        }
        texts = cv::New<cv::List<Text*>>();
        tracker->m_TextsByFont->Add(font, texts);
    }
    // One entry per text means one call per rebuild, and a single Remove is enough to untrack it.
    if (!texts->Contains(text))
        texts->Add(text);
}

void FontRebuildTracker::Untrack(Text* text)
{
    // The list is found through the font the text has now, so a text must be untracked before its
    // font changes, or it stays listed under the old one.
    Font* font = text->get_fontAsset();
    if (cv::Ref<Font>(font) == nullptr)
        return;
    FontRebuildTracker* tracker = get_Instance();
    cv::List<Text*>* texts = nullptr;
    if (!tracker->m_TextsByFont->TryGetValue(font, texts))
        return;
    texts->Remove(text);
    if (texts->get_Count() > 0)
        return;
    // Empty lists are not kept, so a dictionary count of zero means that no text is tracked.
    tracker->m_TextsByFont->Remove(font);
    if (tracker->m_TextsByFont->get_Count() == 0 && tracker->m_Handler != nullptr)
    {
        Font::remove_textureRebuilt(tracker->m_Handler);
        tracker->m_Handler = nullptr;
    }
}

void FontRebuildTracker::OnFontTextureRebuilt(Font* font)
{
    cv::List<Text*>* texts = nullptr;
    if (font == nullptr || !get_Instance()->m_TextsByFont->TryGetValue(font, texts))
        return;
    // By index over the live count: a text may untrack itself while it rebuilds.
    for (int32_t i = 0; i < texts->get_Count(); ++i)
        (*texts)[i]->OnFontAtlasRebuilt();
}

int32_t FontRebuildTracker::CountFor(Font* font)
{
    cv::List<Text*>* texts = nullptr;
    if (font == nullptr || !get_Instance()->m_TextsByFont->TryGetValue(font, texts))
        return 0;
    return texts->get_Count();
}
}  // namespace VexraEngine::UI
