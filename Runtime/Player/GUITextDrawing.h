#pragma once
// How a placed GUI text draws in the camera's GUI pass (TextRenderingPrivate::GUITextDrawHook),
// set by the player while the text module runs (PlayerModules.cpp): the device's world, view and
// projection matrices are saved; the projection becomes the pixel matrix of the placement's
// rectangle (pixel-correct text) or its own unit-square matrix, the view the placement's, the world
// the identity; every pass of the material the device can apply is set with the render context
// and the laid-out mesh drawn with its position, colour and first texture coordinate; the
// matrices go back. Main thread only.
#include "Runtime/TextRendering/GUIText.h"

void DrawPlacedGUIText(const TextRenderingPrivate::GUIText::Placement& placement, PassApplyContext& renderContext);
