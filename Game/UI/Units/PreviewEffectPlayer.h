#pragma once
// The play script of a skill preview's effect object (the unit detail's skills tab): the model
// view sends it "PlayPreview" with the area's cells once the skill's animation reaches its event,
// and it plays the effect over a fixed number of frames: at `hitFrame` the effect manager's hit
// effect `hitEffect` on the first cell (a cell (x, y) is the ground point (x, the effect's height, y)) (in preview mode the manager turns it into the view's camera
// shake), at `endFrame` the effect's end (NotifyActionDone: the view's zoom-out). Counting frames,
// not seconds, keeps a preview's course the same on a loaded machine. "StopPreview" ends it early
// and stops its particles. The battle's own skill effect scripts (their projectiles, spots and
// per-cell actions) replace it on the skills that have them.
//
//     effect
//     + Game.SkillFxSettings clipName="skill" effectIndex=1
//     + Game.PreviewEffectPlayer hitFrame=10 endFrame=30
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class PreviewEffectPlayer final : public VexraEngine::MonoBehaviour
{
public:
    // Set in the prefab.
    int32_t hitFrame = 10;
    int32_t endFrame = 30;
    int32_t hitEffect = 0;

    // The cells of the preview that plays (the message's argument) and the frames it has run.
    cv::List<GridCell>* cells = nullptr;
    int32_t framesPlayed = 0;
    bool playing = false;
    VexraEngine::Coroutine* routine = nullptr;

    void PlayPreview(System::Object* argument);
    void StopPreview();
    void OnDisable() { StopPreview(); }

    CV_CLASS(PreviewEffectPlayer, VexraEngine::MonoBehaviour, CV_SERIALIZED(hitFrame, endFrame, hitEffect),
             CV_NONSERIALIZED(cells, framesPlayed, playing, routine), CV_METHODS(PlayPreview, StopPreview, OnDisable));

private:
    static cv::Coroutine PlayRoutine(PreviewEffectPlayer* player);
};
}  // namespace Game
