#pragma once
// What the scene support behaviours ask of the layers above them: the game/scene manager's
// overlay progress, its 4 x 4 table of cell objects (primary and secondary), its resume after a
// level build, and the roster's scene data. The layer that sees them sets the link at start-up
// (SetSupportLink); tests set their own. Every entry may be unset: an unset notice does nothing
// and an unset finder finds nothing. Other behaviours of this folder add their entries at the end.
//
//     Game::SupportLink link;
//     link.setOverlay = [](cv::Str name, float fraction) { ... };
//     Game::SetSupportLink(link);
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
struct SupportLink
{
    // The manager's overlay: a fraction of 1 or more hides it, a smaller one shows it; the name
    // picks its label (the empty text keeps it).
    void (*setOverlay)(cv::Str name, float fraction) = nullptr;
    // The manager's cell objects of the 4 x 4 grid (row and column 0 to 3): the primary cell also
    // takes a name after its row and column; the finder answers the primary cell's object (null
    // when none is set or the entry is unset).
    void (*setPrimaryCell)(int32_t row, int32_t column, VexraEngine::GameObject* object) = nullptr;
    void (*setSecondaryCell)(int32_t row, int32_t column, VexraEngine::GameObject* object) = nullptr;
    VexraEngine::GameObject* (*primaryCell)(int32_t row, int32_t column) = nullptr;
    // The manager goes on after a level was built.
    void (*resumeAfterBuild)() = nullptr;
    // The roster takes the scene data a level was built with.
    void (*setSceneData)(System::Object* data) = nullptr;

    // The roster lineup's services of the game/scene manager: whether it is busy (unset: never),
    // the quit dialog (popup 1000; unset: nothing), the scene object at a path (unset: none) and
    // the offset of item `index` of a row of `count` centred on 0 along the right axis (unset: the
    // centre).
    bool (*sceneBusy)() = nullptr;
    void (*showQuitDialog)() = nullptr;
    VexraEngine::GameObject* (*findObject)(cv::Str path) = nullptr;
    Vector3f (*centeredRowOffset)(int32_t count, int32_t index, float spacing) = nullptr;
};

void SetSupportLink(const SupportLink& link);
const SupportLink& CurrentSupportLink();
}  // namespace Game
