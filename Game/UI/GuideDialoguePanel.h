#pragma once
// The screen of popup 4, the guide's dialogue: a speaker line (the speaker's name, the line and the
// player's profile text) or a picture with its line and caption, by what the opener hands it
// ("TweenPresenter.SetupVariant2": the name or the picture, the line, the profile text or the
// caption, 22, the presentation mode, 1, the close callback, none, the time). A picture argument
// that is no texture (or none) shows the picture part without an image.
//
// Prefab: child kSpeakerPart with labels Name, Line and Profile; child kPicturePart with the
// texture Image and labels Line and Caption; a close control calling OnClose. OnClose closes
// popup 4 first, then runs the close callback (which may open the popup again for the next
// step). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/UI/PopupManager.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class GuideDialoguePanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 4;
    static constexpr const char16_t* kSetupCall = u"TweenPresenter.SetupVariant2";
    static constexpr const char16_t* kSpeakerPart = u"Speaker";
    static constexpr const char16_t* kPicturePart = u"Picture";

    cv::Delegate<void()>* onClosed = nullptr;
    int32_t mode = 0;
    bool pictureShown = false;
    cv::Str line = cv::EmptyString();

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void OnClose();

    CV_CLASS(GuideDialoguePanel, PopupScreenComponent, CV_NONSERIALIZED(onClosed, mode, pictureShown, line),
             CV_METHODS(OnClose));

private:
    void SetLabel(const char16_t* part, const char16_t* child, cv::Str text);
};
}  // namespace Game
