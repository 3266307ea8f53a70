// The battle field's atmosphere: the map variant, fog, ambient, fog and background colours by
// theme and time of day, the start area and the brightness (FieldMapController.h).
#include "Game/Scene/Field/FieldMapController.h"

#include "Game/Scene/SceneObjects.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
constexpr ColorRGBAf Rgb(float r, float g, float b) { return ColorRGBAf(r, g, b, 1.0f); }
constexpr ColorRGBAf kBlack = Rgb(0.0f, 0.0f, 0.0f);
// The area pattern of the start area around the start cell.
constexpr int32_t kStartAreaPattern = 8;
constexpr float kFogStart = 20.0f;
constexpr float kBuildBrightness = 0.7f;
}  // namespace

// Turns the stage's one-based time of day into an index from 0 to 3 by clamping: 3 gives 2, while
// 0 gives 0 and 9 gives 3. BuildStandardField does not use this; it wraps its own value, so 5
// becomes 0 there but 3 here.
int32_t SceneBehaviour07::GetTimeIndex()
{
    const FieldStageInfo info = Link().stageInfo != nullptr ? Link().stageInfo() : FieldStageInfo{};
    const int32_t index = info.timeOfDay - 1;
    return index < 0 ? 0 : (index > 3 ? 3 : index);
}

// A special stage wins over the theme, and only theme 1 looks at timeIndex. The call is not a pure
// lookup: theme 6 also changes sunLight. An unlisted theme gives black.
ColorRGBAf SceneBehaviour07::GetAmbientColour(int32_t timeIndex)
{
    if (IsSpecialStage())
        return Rgb(0.05f, 0.0f, 0.2f);
    static constexpr ColorRGBAf kThemeOne[] = {Rgb(0.33f, 0.44f, 0.54f), Rgb(0.63f, 0.49f, 0.40f),
                                               Rgb(0.52f, 0.38f, 0.60f), Rgb(0.72f, 0.37f, 0.37f)};
    switch (GetTheme())
    {
    case 1:
        // An index outside 0..3 gives black instead of reading past the four table entries.
        return timeIndex >= 0 && timeIndex <= 3 ? kThemeOne[timeIndex] : kBlack;
    case 2:
    case 4:
        return Rgb(0.5f, 0.37f, 0.30f);
    case 3:
        return Rgb(0.30f, 0.27f, 0.32f);
    case 5:
        return Rgb(0.55f, 0.48f, 0.48f);
    case 6:
        if (IsLiveObject(sunLight))
        {
            // Theme 6 resets the light on each call, so calling this merely to query the colour
            // still overwrites an intensity set elsewhere.
            sunLight->set_intensity(2.0f);
            sunLight->set_color(Rgb(1.0f, 1.0f, 1.0f));
        }
        return Rgb(0.214f, 0.214f, 0.214f);
    default:
        return kBlack;
    }
}

// Chosen in the same order as the ambient colour, without touching the light. The result reaches
// more than the fog: SetAtmosphereBrightness also uses it for the camera background and the map's
// material.
ColorRGBAf SceneBehaviour07::GetFogColour(int32_t timeIndex)
{
    if (IsSpecialStage())
        return kBlack;
    static constexpr ColorRGBAf kThemeOne[] = {Rgb(0.15f, 0.23f, 0.29f), Rgb(0.25f, 0.24f, 0.20f),
                                               Rgb(0.25f, 0.20f, 0.28f), Rgb(0.30f, 0.17f, 0.17f)};
    switch (GetTheme())
    {
    case 1:
        return timeIndex >= 0 && timeIndex <= 3 ? kThemeOne[timeIndex] : kBlack;
    case 2:
        return Rgb(0.40f, 0.33f, 0.20f);
    case 3:
        return Rgb(0.27f, 0.28f, 0.32f);
    case 4:
        return Rgb(0.35f, 0.15f, 0.12f);
    case 5:
        return Rgb(0.23f, 0.17f, 0.31f);
    case 6:
        return Rgb(0.167f, 0.167f, 0.167f);
    default:
        return kBlack;
    }
}

// Play kind 6 is tested before the special stage, so it wins when both hold; the theme decides
// last. The time of day plays no part.
ColorRGBAf SceneBehaviour07::GetPlayerLightColour()
{
    if (playKind == 6)
        return Rgb(0.83f, 0.69f, 0.58f);
    if (IsSpecialStage())
        return Rgb(1.0f, 0.2f, 0.0f);
    switch (GetTheme())
    {
    case 1:
    case 4:
        return Rgb(1.0f, 0.6f, 0.227f);
    case 2:
        return Rgb(0.69f, 0.74f, 0.49f);
    case 3:
        return Rgb(0.5f, 0.5f, 0.5f);
    case 5:
        return Rgb(0.77f, 0.63f, 0.77f);
    case 6:
        return Rgb(0.65f, 0.65f, 0.65f);
    default:
        return kBlack;
    }
}

// Expects ambientColour and fogColour to be set already, because it applies them through
// SetAtmosphereBrightness. The returned cells have been taken out of the free cells; the caller
// keeps the list and gives them back after its placements.
cv::List<GridCell>* SceneBehaviour07::SetupMapRoot(VexraEngine::Transform* root, cv::Str containerName, int32_t fogEnd)
{
    const FieldLink& link = Link();
    mapRoot = root;
    // mapRoot has to be assigned first, since this call also colours the material of the map
    // root's renderer.
    SetAtmosphereBrightness(kBuildBrightness);
    VexraEngine::RenderSettings::set_fogStartDistance(kFogStart);
    VexraEngine::RenderSettings::set_fogEndDistance(static_cast<float>(fogEnd));
    if (playController != nullptr && link.tellLight != nullptr)
        link.tellLight(playController, GetTheme(), GetPlayerLightColour());
    if (link.buildGrid != nullptr)
        link.buildGrid(mapRoot, this);

    // One of the variants: r is drawn below childCount - 1, so the last of two or more is never
    // chosen; a container without children is the variant itself.
    VexraEngine::Transform* container = root->Find(containerName);
    if (!IsLiveObject(container))
    {
        VexraEngine::Debug::LogError(
            cv::Concat({cv::Str("SceneBehaviour07: the map "), root->get_name(), cv::Str(" has no variant container "),
                        containerName, cv::Str("; its root stands for it")}),
            this);
        container = root;
    }
    const int32_t children = container->get_childCount();
    const int32_t r = children > 1 ? VexraEngine::Random::Range(0, children - 1) : 0;
    mapVariant = children > 0 ? container->GetChild(r) : container;

    const int32_t mask = playController != nullptr && link.cellLayerMask != nullptr ? link.cellLayerMask(playController) : 0;
    const GridCell start = link.cellUnder != nullptr ? link.cellUnder(mask, mapVariant->get_position()) : GridCell::Zero();
    // The covered cells are copied so that adding the start cell does not change the list
    // areaCells returned. The start cell may appear twice if the pattern already contains it.
    auto* area = cv::New<cv::List<GridCell>>();
    if (cv::List<GridCell>* covered = link.areaCells != nullptr ? link.areaCells(kStartAreaPattern, start) : nullptr)
        for (int32_t i = 0; i < covered->get_Count(); ++i)
            area->Add(covered->get_Item(i));
    area->Add(start);
    // Only cells with an object are taken, which matches the test GiveBack makes before returning
    // them.
    for (int32_t i = 0; i < area->get_Count(); ++i)
        if (link.cellHasObject != nullptr && link.cellHasObject(area->get_Item(i)) && link.takeFreeCell != nullptr)
            link.takeFreeCell(area->get_Item(i));
    return area;
}

void SceneBehaviour07::SetAtmosphereBrightness(float factor)
{
    VexraEngine::RenderSettings::INTERNAL_set_ambientSkyColor(ambientColour * factor);
    const ColorRGBAf c = fogColour * factor;
    VexraEngine::RenderSettings::INTERNAL_set_fogColor(c);
    if (VexraEngine::Camera* main = VexraEngine::Camera::get_main(); IsLiveObject(main))
        main->set_backgroundColor(c);
    if (!IsLiveObject(mapRoot))
        return;
    // The shared material is written, so other renderers using the same material change colour
    // too.
    if (VexraEngine::Renderer* renderer = mapRoot->GetComponent<VexraEngine::Renderer>(); IsLiveObject(renderer))
        if (VexraEngine::Material* material = renderer->get_sharedMaterial(); IsLiveObject(material))
            material->SetColor(mapColourId, c);
}
}  // namespace Game
