#pragma once
// The showcase assembly "GameShowcase.dll" (namespace "Showcase"): the effect components and the
// showcase browser of its scenes. The player registers it after "Game.dll"; a bundle's build list
// maps the namespace to it ("assembly GameShowcase.dll Showcase").
#include "Kits/Corvic/Class.h"

namespace Showcase
{
inline constexpr const char* kShowcaseAssemblyName = "GameShowcase.dll";
inline constexpr const char* kShowcaseNamespaceName = "Showcase";
void RegisterShowcaseAssembly(cv::Image* image);
}  // namespace Showcase
