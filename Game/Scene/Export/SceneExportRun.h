#pragma once
// A scripted run's view of the scene exporter and the JSON element tree
// (Tools/LoopbackServer/scene-export-run-test.sh). At `exportFrame` it exports `target` into the
// sandbox's documents as `fileName`, parses the text asset `valuesResource` into an element tree,
// sends the tree through its Base64 binary form and shows values of what comes back in `label`;
// then it exports again into the documents' `lockedFolder` (whose temporary file the run has made
// unwritable) and parses `brokenResource`, each of which fails with one logged error. It logs
// ("SceneExportRun: ...") each step's outcome and the values shown. Main thread only.
//
//     ExportRun
//     + Game.SceneExportRun target=*"ExportSample" label=*"ValuesLabel:UILabel" exportFrame=10
//       valuesResource="Export/scene-export-values" brokenResource="Export/scene-export-broken"
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class JsonElement;

class SceneExportRun final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::GameObject* target = nullptr;
    NGUI::UILabel* label = nullptr;
    cv::Str valuesResource;
    cv::Str brokenResource;
    cv::Str fileName = cv::Str("scene-export.fbx");
    cv::Str lockedFolder = cv::Str("locked");
    int32_t exportFrame = 10;
    int32_t frames = 0;

    void Update();

    CV_CLASS(SceneExportRun, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(target, label, valuesResource, brokenResource, fileName, lockedFolder, exportFrame),
             CV_NONSERIALIZED(frames), CV_METHODS(Update));

private:
    void Run();
    // The element tree of the text asset at the resource path (null, with one error logged, when
    // it is missing or does not parse).
    static JsonElement* TreeOf(cv::Str resource);
};
}  // namespace Game
