/*
 * Registers the UI's helper classes in the class image it is given, some directly by type and the
 * rest by passing the same image on to the group functions for the HUD text, play HUD and hub HUD
 * classes, which register their own.
 */
#include "Game/UI/UiSupportClasses.h"

#include "Game/UI/GeneratedTextureView.h"

#include "Game/Common/UnscaledClock.h"
#include "Game/UI/HighlightPointer.h"
#include "Game/UI/HudText.h"
#include "Game/UI/LanguageSelector.h"
#include "Game/UI/LocalizedLabel.h"
#include "Game/UI/MemberBinding.h"
#include "Game/UI/PropertyNamesConverter.h"
#include "Game/UI/PlayHudClasses.h"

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
