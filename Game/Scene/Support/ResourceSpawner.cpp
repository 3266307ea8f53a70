/*
 * Turns a text layout into a scene level, spread over several yields. Load starts the BuildLevel
 * coroutine, which reads the rows, makes a prefab instance or an empty placeholder for each usable
 * one under one of six roots, then gathers the roots under a level root and has the static ones
 * merged when a MeshCombinerB is present. PrefabFor answers from a cache that is keyed by row name
 * alone and so holds for one layout at a time. The scene data is handed on before the callback
 * runs, and the resume hook comes last.
 */
#include "Game/Scene/Support/ResourceSpawner.h"

#include <cmath>

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/Scene/Support/LevelNames.h"
#include "Game/Scene/Support/MeshCombiner.h"
#include "Game/Scene/Support/SupportLink.h"

namespace Game
{
namespace
{
// The layers whose prefab instances get roots of their own.
constexpr int32_t kSecondStaticLayer = 18, kNamedLayer = 17, kOwnRootLayer = 16;

void ShowBuildProgress(float fraction)
{
    if (CurrentSupportLink().setOverlay != nullptr)
        CurrentSupportLink().setOverlay(cv::Str(cv::EmptyString()), fraction);
}

void LogLayoutFault(cv::Str name, const char* what)
{
    VexraEngine::Debug::LogError(cv::Concat({cv::Str("ResourceSpawner: the layout "), name, cv::Str(what)}));
}

VexraEngine::GameObject* NewRootObject(const char* name)
{
    auto* object = cv::New<VexraEngine::GameObject>();
    object->Construct(cv::Str(name));
    return object;
}

// A number column: the game's conversion of the text; an empty column is 0, and a text that is
// no finite number is 0 with a log line.
float LayoutNumber(cv::Str layout, int32_t row, int32_t column, cv::Str text)
{
    if (cv::Str::IsNullOrEmpty(text))
        return 0.0f;
    float value = 0.0f;
    bool read = true;
    // The conversion can throw on unreadable text; catching it here limits the effect to this one
    // value, and the build goes on.
    try
    {
        value = ValueConvert::ToFloat(text.Get());
    }
    catch (System::Exception*)
    {
        read = false;
    }
    if (read && std::isfinite(value))
        return value;
    VexraEngine::Debug::LogError(cv::Concat({cv::Str("ResourceSpawner: the layout "), layout, cv::Str(" row "),
                                             cv::DecimalText(row), cv::Str(" column "),
                                             cv::DecimalText(column), cv::Str(" is no number: "), text,
                                             cv::Str("; it reads 0")}));
    return 0.0f;
}
}  // namespace

void ResourceSpawner::Load(cv::Str name, System::Object* sceneData, BuiltCallback* callback)
{
    // The cache key leaves out the layout, so without this clearing a prefab cached for another
    // layout would be returned for an equal row name.
    if (!(name == layoutName))
    {
        layoutName = name;
        prefabCache->Clear();
    }
    StartCoroutine(BuildLevel(name, sceneData));
    // BuildLevel reads this field only after at least two yields, so setting it after the start is
    // in time. A build that ends early doesn't call it.
    onBuilt = callback;
}

VexraEngine::GameObject* ResourceSpawner::PrefabFor(cv::Str prefabPath, cv::Str rowName)
{
    VexraEngine::GameObject* prefab = nullptr;
    // A cached entry that is null or destroyed does not count as a hit, so a prefab that failed to
    // load is tried again for each further row of that name.
    if (prefabCache->TryGetValue(rowName, prefab) && IsLiveObject(prefab))
        return prefab;
    prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(cv::Concat({prefabPath, rowName}));
    prefabCache->set_Item(rowName, prefab);
    return IsLiveObject(prefab) ? prefab : nullptr;
}

cv::Coroutine ResourceSpawner::BuildLevel(cv::Str name, System::Object* sceneData)
{
    auto* asset = VexraEngine::Resources::Load<VexraEngine::TextAsset>(cv::Concat({cv::Str(LevelNames::kLayoutPathPrefix), name}));
    if (!IsLiveObject(asset))
        co_return;
    cv::List<LayoutRow*>* rows = nullptr;
    try
    {
        rows = JsonUtil::Deserialize<cv::List<LayoutRow*>>(asset->get_text());
    }
    catch (JsonException*)
    {
        rows = nullptr;
    }
    // Null covers both text that failed to parse and text that parsed to null. The roots don't
    // exist yet, so this exit has nothing to remove.
    if (rows == nullptr)
    {
        LogLayoutFault(name, " is not a JSON list of rows; nothing is built");
        co_return;
    }
    VexraEngine::GameObject* staticRoot = NewRootObject(LevelNames::kStaticRootName);
    VexraEngine::GameObject* staticRootB = NewRootObject(LevelNames::kStaticRootBName);
    VexraEngine::GameObject* placeholderRoot = NewRootObject(LevelNames::kPlaceholderRootName);
    VexraEngine::GameObject* specialRoot = NewRootObject(LevelNames::kSpecialPlaceholderRootName);
    VexraEngine::GameObject* layer16Root = NewRootObject(LevelNames::kLayer16RootName);
    VexraEngine::GameObject* layer17Root = NewRootObject(LevelNames::kLayer17RootName);
    co_yield nullptr;

    const int32_t count = rows->get_Count();
    ShowBuildProgress(0.0f);
    int32_t batch = 0;
    if (cv::Str::IsNullOrEmpty(name))
    {
        // Nothing names the prefabs: the overlay goes again rather than staying up at 0.
        LogLayoutFault(name, " has no name; nothing is built");
        // The six roots were made before this check, so they have to be destroyed on this way out.
        for (VexraEngine::GameObject* root : {staticRoot, staticRootB, placeholderRoot, specialRoot, layer16Root, layer17Root})
            VexraEngine::Object::Destroy(root);
        ShowBuildProgress(1.0f);
        co_return;
    }
    const cv::Str prefabPath =
        cv::Concat({cv::Str(LevelNames::kPrefabPathPrefix), name, cv::Str(LevelNames::kPrefabPathSuffix)});
    for (int32_t i = 0; i < count; ++i)
    {
        LayoutRow* row = (*rows)[i];
        cv::Array<cv::Str>* columns = row != nullptr ? row->columns : nullptr;
        if (columns == nullptr || columns->Length() < LayoutRow::kColumnCount)
        {
            VexraEngine::Debug::LogError(cv::Concat({cv::Str("ResourceSpawner: the layout "), name, cv::Str(" row "),
                                                     cv::DecimalText(i),
                                                     cv::Str(" has fewer than nine columns; it is skipped")}));
        }
        else
        {
            const cv::Str rowName = cv::Str::IsNullOrEmpty((*columns)[0]) ? cv::Str(cv::EmptyString()) : (*columns)[0];
            const Vector3f position(LayoutNumber(name, i, 1, (*columns)[1]), LayoutNumber(name, i, 2, (*columns)[2]),
                                    LayoutNumber(name, i, 3, (*columns)[3]));
            const float turn = LayoutNumber(name, i, 4, (*columns)[4]);
            const bool colliderOn = !cv::Str::IsNullOrEmpty((*columns)[5]);
            const bool scaled = !cv::Str::IsNullOrEmpty((*columns)[6]);
            // Column 6 alone decides whether a scale is given; when it is filled, an empty column
            // 7 or 8 reads 0 for its axis.
            const Vector3f scale = scaled ? Vector3f(LayoutNumber(name, i, 6, (*columns)[6]), LayoutNumber(name, i, 7, (*columns)[7]),
                                                     LayoutNumber(name, i, 8, (*columns)[8]))
                                          : Vector3f(0.0f, 0.0f, 0.0f);

            VexraEngine::GameObject* instance = nullptr;
            if (VexraEngine::GameObject* prefab = PrefabFor(prefabPath, rowName); prefab != nullptr)
            {
                instance = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab));
                // The layer decides what happens to the instance later: 18 and the default go to
                // the two roots that can be merged, while 16 and 17 keep their objects as they are
                // under the level.
                const int32_t layer = instance->get_layer();
                VexraEngine::GameObject* parent = layer == kSecondStaticLayer ? staticRootB
                                                  : layer == kNamedLayer      ? layer17Root
                                                  : layer == kOwnRootLayer    ? layer16Root
                                                                              : staticRoot;
                if (layer == kNamedLayer)
                    instance->set_name(rowName);
                instance->get_transform()->SetParent(parent->get_transform(), true);
            }
            else
            {
                instance = cv::New<VexraEngine::GameObject>();
                instance->Construct(rowName);
                const bool special = rowName == cv::Str(LevelNames::kSpecialPlaceholderName);
                instance->get_transform()->SetParent((special ? specialRoot : placeholderRoot)->get_transform(), true);
            }
            if (auto* collider = instance->GetComponent<VexraEngine::Collider>(); IsLiveObject(collider))
                collider->set_enabled(colliderOn);
            VexraEngine::Transform* placed = instance->get_transform();
            // The pose is set in world space after the parenting, whereas the scale is relative to
            // the parent. A scale whose x is 0 or less is ignored, and the instance keeps the one
            // it has.
            placed->set_position(position);
            placed->set_rotation(VexraEngine::Quaternion::Euler(0.0f, turn, 0.0f));
            if (scaled && scale.x > 0.0f)
                placed->set_localScale(scale);
        }
        // With kRowsPerFrame at 10, rows 0 to 10 raise batch to 11 and row 11 yields, so twelve
        // rows pass between yields. Skipped rows count too. The fraction stays below 1 here, as i
        // is less than count; 1 is left for the end.
        if (batch > kRowsPerFrame)
        {
            co_yield nullptr;
            batch = 0;
            ShowBuildProgress(static_cast<float>(i) / static_cast<float>(count));
        }
        else
        {
            ++batch;
        }
    }

    VexraEngine::GameObject* levelRoot = NewRootObject(LevelNames::kLevelRootName);
    VexraEngine::Transform* level = levelRoot->get_transform();
    for (VexraEngine::GameObject* root : {placeholderRoot, specialRoot, layer16Root, layer17Root})
        root->get_transform()->SetParent(level, true);
    // The component only serves as a switch: the merging is done by static methods that take the
    // roots as arguments.
    if (auto* combiner = get_gameObject()->GetComponent<MeshCombinerB>(); IsLiveObject(combiner))
    {
        MeshCombinerB::CombineIntoCells(level, staticRoot->get_transform(), true);
        // A merge removes its source root, so an empty second root, which skips the merge, has to
        // be destroyed separately.
        if (staticRootB->get_transform()->get_childCount() > 0)
            MeshCombinerB::CombineIntoCells(level, staticRootB->get_transform(), false);
        else
            VexraEngine::Object::Destroy(staticRootB);
    }
    else
    {
        // Without a combiner the static instances stay as they are, under the level.
        staticRoot->get_transform()->SetParent(level, true);
        staticRootB->get_transform()->SetParent(level, true);
    }
    co_yield nullptr;

    // The scene data goes out first, so it has already been handed over when the callback receives
    // the level.
    if (CurrentSupportLink().setSceneData != nullptr)
        CurrentSupportLink().setSceneData(sceneData);
    if (onBuilt != nullptr)
        onBuilt->Invoke(level);
    co_yield nullptr;

    // Completion is reported one yield after the callback has returned, so the overlay stays below
    // 1 while the callback runs.
    ShowBuildProgress(1.0f);
    if (CurrentSupportLink().resumeAfterBuild != nullptr)
        CurrentSupportLink().resumeAfterBuild();
}
}  // namespace Game
