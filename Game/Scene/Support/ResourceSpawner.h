#pragma once
// Builds a field level from a layout text asset over several frames. Load(name, data, callback)
// empties the prefab cache when the name is a new one, starts the build on this behaviour and
// makes the callback the one the build calls with the level root.
//
// The build: the text asset at LevelNames::kLayoutPathPrefix + name is read as a JSON list of
// rows, each `columns`: nine texts (object name; world x, y, z; rotation about y in degrees; the
// collider switch, any non-empty text enabling the instance's collider; local scale x, y, z, read
// when the seventh column is not empty and applied when x > 0). Numbers convert as the game's
// text-to-number conversion does; an empty number column reads 0 and a text that is no number
// reads 0 with a log line. Each row's prefab (kPrefabPathPrefix + name + kPrefabPathSuffix + row
// name, loaded once per layout, accepted only as a game object) is instantiated under the root
// of its layer: 18 the second static root, 17 its own root (the instance named after the row),
// 16 its own root, any other the static root; a row without a prefab gives an empty object named
// after the row under the placeholder root (the special root for kSpecialPlaceholderName). A
// frame passes after every 52 rows, the overlay showing rows done / rows. Then the placeholder,
// special, layer-16 and layer-17 roots go under the level root, the static roots are merged into
// the primary and secondary cells by this object's MeshCombinerB (when it has one), the scene
// data goes to the roster, the callback hears the level root, and the overlay is shown at 1
// (hidden) before the manager resumes (SupportLink).
//
// Bad layouts end cleanly with a log line: no asset, or a text that is not a JSON list of rows,
// ends the build before anything is made (the overlay untouched); an empty layout name hides the
// overlay again after it was shown at 0; a row with fewer than nine columns is skipped. Main
// thread only.
//
//     spawner->Load(cv::Str("Field01"), sceneData, cv::Delegate<void(VexraEngine::Transform*)>::FromLambda(...));
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
// One row of a layout: its nine text columns.
class LayoutRow final : public System::Object
{
public:
    static constexpr int32_t kColumnCount = 9;
    cv::Array<cv::Str>* columns = cv::Array<cv::Str>::New(kColumnCount);

    CV_CLASS(LayoutRow, System::Object, CV_SERIALIZED(columns));
};

class ResourceSpawner final : public VexraEngine::MonoBehaviour
{
public:
    using BuiltCallback = cv::Delegate<void(VexraEngine::Transform*)>;
    // Rows instantiated between two frames, less one: a frame passes when the counter, counting
    // from 0, has passed this.
    static constexpr int32_t kRowsPerFrame = 50;

    cv::Dictionary<cv::Str, VexraEngine::GameObject*>* prefabCache =
        cv::New<cv::Dictionary<cv::Str, VexraEngine::GameObject*>>();
    BuiltCallback* onBuilt = nullptr;
    cv::Str layoutName = cv::Str(cv::EmptyString());

    void Load(cv::Str name, System::Object* sceneData, BuiltCallback* callback);
    cv::Coroutine BuildLevel(cv::Str name, System::Object* sceneData);

    CV_CLASS(ResourceSpawner, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(prefabCache, onBuilt, layoutName),
             CV_METHODS(Load));

private:
    VexraEngine::GameObject* PrefabFor(cv::Str prefabPath, cv::Str rowName);
};
}  // namespace Game
