/*
 * Fills the guide's dialogue from one setup call and reports its closing. The type of the first
 * argument picks which of two prefab parts is shown, and the callback stored then is used up by
 * the close.
 */
#include "Game/UI/GuideDialoguePanel.h"

#include "Game/UI/ScreenParts.h"
#include "Game/UI/UIManager.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UITexture.h"

namespace Game
{
void GuideDialoguePanel::SetLabel(const char16_t* part, const char16_t* child, cv::Str text)
{
    VexraEngine::Transform* root = get_transform()->Find(UIManager::TextOf(part));
    // A missing part or label is passed over, so an incomplete prefab still shows the rest.
    if (!ScreenParts::IsLive(root))
        return;
    if (auto* label = ScreenParts::PartOf<NGUI::UILabel>(root->Find(UIManager::TextOf(child))))
        label->set_text(text);
}

void GuideDialoguePanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (call != UIManager::TextOf(kSetupCall))
        return;
    System::Object* first = ScreenParts::ArgAt(args, 0);
    cv::Str name = cv::EmptyString();
    // Text in the first slot means a speaker; anything else is taken for a picture.
    const bool speaker = ScreenParts::ArgText(args, 0, name);
    ScreenParts::ArgText(args, 1, line);
    cv::Str third = cv::EmptyString();
    ScreenParts::ArgText(args, 2, third);
    ScreenParts::ArgNumber(args, 4, mode);
    onClosed = cv::As<cv::Delegate<void()>>(ScreenParts::ArgAt(args, 6));
    pictureShown = !speaker;
    ScreenParts::SetShown(get_transform()->Find(UIManager::TextOf(kSpeakerPart)), speaker);
    ScreenParts::SetShown(get_transform()->Find(UIManager::TextOf(kPicturePart)), !speaker);
    if (speaker)
    {
        SetLabel(kSpeakerPart, u"Name", name);
        SetLabel(kSpeakerPart, u"Line", line);
        SetLabel(kSpeakerPart, u"Profile", third);
        return;
    }
    SetLabel(kPicturePart, u"Line", line);
    SetLabel(kPicturePart, u"Caption", third);
    VexraEngine::Transform* picture = get_transform()->Find(UIManager::TextOf(kPicturePart));
    if (ScreenParts::IsLive(picture))
        if (auto* image = ScreenParts::PartOf<NGUI::UITexture>(picture->Find(CV_LIT(u"Image"))))
            image->set_mainTexture(cv::As<VexraEngine::Texture>(first));
}

void GuideDialoguePanel::OnClose()
{
    cv::Delegate<void()>* callback = onClosed;
    // Cleared before the popup closes and the callback runs. The callback may open the next step
    // and store a new one, which clearing afterwards would erase.
    onClosed = nullptr;
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
    if (callback != nullptr)
        callback->Invoke();
}
}  // namespace Game
