#pragma once
// The scripted run of the field's marker layer (Tools/LoopbackServer/field-markers-run-test.sh): at
// `buildFrame` the grid is scanned from the scene's tiles and the scene's marker layer is built from
// a plan of `cells` (x, y, code triples, "x,y,code;x,y,code;..."); at `fadeFrame` it fades out.
// Each step logs a "FieldMarkers: ..." line; a bad triple is logged and skipped.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class FieldMarkerRun final : public VexraEngine::MonoBehaviour
{
public:
    int32_t buildFrame = 3;
    int32_t fadeFrame = 0;
    cv::Str cells;
    void Update();
    CV_CLASS(FieldMarkerRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(buildFrame, fadeFrame, cells), CV_METHODS(Update));
};
}  // namespace Game
