/*
 * Makes the support types known to the runtime by adding them to the image the caller passes.
 * Seven classes are registered directly; the HUD text, play HUD and hub HUD groups go through
 * functions of their own, which get the same image.
 */
#include "Game/UI/Widgets/UiSupportClasses.h"

#include "Game/UI/Hub/GeneratedTextureView.h"

#include "Game/Common/UnscaledClock.h"
#include "Game/UI/Guide/HighlightPointer.h"
#include "Game/UI/PlayHud/HudText.h"
#include "Game/UI/Widgets/LanguageSelector.h"
#include "Game/UI/Widgets/LocalizedLabel.h"
#include "Game/UI/Widgets/MemberBinding.h"
#include "Game/UI/Widgets/PropertyNamesConverter.h"
#include "Game/UI/PlayHud/PlayHudClasses.h"

namespace Game
{
void RegisterUiSupportClasses(cv::Image* image)
{
    cv::RegisterClass<UnscaledClock>(image);
    cv::RegisterClass<LocalizedLabel>(image);
    cv::RegisterClass<LanguageSelector>(image);
    cv::RegisterClass<MemberReference>(image);
    cv::RegisterClass<MemberBinding>(image);
    RegisterHudTextClasses(image);
    cv::RegisterClass<PropertyNamesConverter>(image);
    cv::RegisterClass<HighlightPointer>(image);
    RegisterPlayHudClasses(image);
    RegisterHubHudClasses(image);
}
}  // namespace Game
