/*
 * Keeps the latest notice's data and switches the banner's object on or off; an empty icon name or
 * second text leaves the earlier value, while text and payload are overwritten.
 */
#include "Game/UI/NoticeBanner.h"

namespace Game
{
void DelayedActionRunner::Show(VexraEngine::Component* newTarget, cv::Str iconName, cv::Str newText, cv::Str second,
                               System::Object* data)
{
    target = newTarget;
    if (!cv::Str::IsNullOrEmpty(iconName))
        icon = iconName;
    text = newText;
    if (!cv::Str::IsNullOrEmpty(second))
        secondText = second;
    payload = data;
    ++shows;
    get_gameObject()->SetActive(true);
}

void DelayedActionRunner::Hide() { get_gameObject()->SetActive(false); }
}  // namespace Game
