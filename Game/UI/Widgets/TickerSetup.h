#pragma once
// The game's label ticker (the kit's UILabel::SetTickerHooks, installed by InstallUiHooks): a
// ticker label (left or centre pivot) whose text is wider than itself becomes a ticker: a root
// named like the label at the label's place among its siblings, with a LayoutPositioner, a
// clipping kit panel (the label's depth, soft clip without softness, the label's old rectangle
// 1.2 times as tall), a kinematic rigid body and a disabled proxy label; under it a copy of the
// label's object and under that the label itself, both grown to the whole text and scrolled by
// the positioner. A text set later on the root's proxy rebuilds a plain label in the root's place
// and sets it there (a new ticker when still too wide); a label already inside a ticker restarts
// its scroll. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <string>

#include "Kits/Corvic/String.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
// The layer the ticker roots go on.
constexpr const char kTickerLayerName[] = "UI";

void SetupTicker(NGUI::UILabel* label);
void ApplyTickerText(VexraEngine::Transform* transform, cv::Str text);
void RestartTicker(NGUI::UILabel* label);
// An object's name as UTF-8 (empty for none).
std::string TickerName(VexraEngine::Object* object);
// The hooks for UILabel::SetTickerHooks.
const NGUI::UILabel::TickerHooks* GetTickerHooks();
void RegisterTickerClasses(cv::Image* image);
}  // namespace Game
