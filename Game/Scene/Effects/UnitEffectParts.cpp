/*
 * Switches a status icon's object on and off together with the effect id it shows, and registers
 * the component classes with an image.
 */
#include "Game/Scene/Effects/UnitEffectParts.h"

namespace Game
{
void UnitStatusIcon::Show(int32_t id)
{
    effectId = id;
    get_gameObject()->SetActive(true);
}

void UnitStatusIcon::Clear()
{
    effectId = 0;
    get_gameObject()->SetActive(false);
}

void RegisterUnitEffectPartClasses(cv::Image* image)
{
    cv::RegisterClass<SweepTrail>(image);
    cv::RegisterClass<ProjectileKind>(image);
    cv::RegisterClass<UnitStatusIcon>(image);
}
}  // namespace Game
