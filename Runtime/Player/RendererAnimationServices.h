#pragma once
// The renderers as legacy animation reaches them (AnimationRendererServices): the game object's
// renderer, its visibility, its material count and writes into its own material copies. The
// player sets them while the animation module runs (PlayerModules.cpp).
struct AnimationRendererServices;

const AnimationRendererServices& GetRendererAnimationServices();
