/*
 * Redraws the minimap in a fixed sequence: the map picture, the marker of the tracked object, then
 * the placement icons. Each stage needs its own objects, and a missing one ends the update there
 * with the earlier stages already done. The tracked object is kept between calls and searched for
 * again once it is gone. Icons are matched to placements by index alone, so an icon has no lasting
 * tie to a placement and is filled in anew on each pass.
 */
#include "Game/UI/Field/FieldMinimapPanel.h"

#include <string>

#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/Field/FieldPlacements.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
// The row's prefab name with every occurrence of the marker removed.
cv::Str MinimapSpriteName(cv::Str prefabName)
{
    if (cv::Str::IsNullOrEmpty(prefabName))
        return cv::Str(cv::EmptyString());
    std::u16string name(prefabName.Chars(), static_cast<size_t>(prefabName.Length()));
    const std::u16string marker(FieldMinimapPanel::kSpriteMarker);
    // The search goes on from the place of the cut, where the following text has moved up, so
    // markers in a row all go: "prefab_prefab_a" becomes "a".
    for (size_t at = name.find(marker); at != std::u16string::npos; at = name.find(marker, at))
        name.erase(at, marker.size());
    return cv::Str(cv::NewString(name.data(), static_cast<int32_t>(name.size())));
}
}  // namespace

// Cell 30 gives (30 - 29.4) * 8.4 = 5.04, and cell 0 gives -246.96.
Vector3f FieldMinimapPanel::IconPosition(int32_t gridX, int32_t gridY)
{
    return Vector3f((static_cast<float>(gridX) - kGridCentre) * kMapScale,
                    (static_cast<float>(gridY) - kGridCentre) * kMapScale, 0.0f);
}

// World coordinates are already centred, so no grid offset is taken off. Height is dropped: (10,
// 3, -5) becomes (84, -42, 0).
Vector3f FieldMinimapPanel::MarkerPosition(Vector3f world)
{
    return Vector3f(world.x * kMapScale, world.z * kMapScale, 0.0f);
}

void FieldMinimapPanel::UpdateMap()
{
    using VexraEngine::Object;
    if (Object::op_Implicit(mapSurface))
        if (auto* renderer = mapSurface->GetComponent<VexraEngine::Renderer>())
            if (VexraEngine::Material* material = renderer->get_material())
                material->set_mainTexture(UIManager::GetInstance()->GetMapTexture());

    // Also true for a destroyed object. The pointer is cleared first so that a failed search does
    // not leave the old one behind.
    if (!Object::op_Implicit(trackedTarget))
    {
        trackedTarget = nullptr;
        VexraEngine::GameObject* player = VexraEngine::GameObject::FindWithTag(cv::Str(kPlayerTag));
        if (!Object::op_Implicit(player))
            return;
        trackedTarget = player->get_transform();
    }
    if (Object::op_Implicit(positionMarker))
        positionMarker->set_localPosition(MarkerPosition(trackedTarget->get_position()));

    if (!UserProfile::get_Instance()->GetMapIconFlag())
        return;
    VexraEngine::GameObject* holder = VexraEngine::GameObject::FindWithTag(cv::Str(SceneAnimatorLogic01::kPlacementTag));
    SceneAnimatorLogic01* logic = Object::op_Implicit(holder) ? holder->GetComponent<SceneAnimatorLogic01>() : nullptr;
    // At least one child is required because child 0 is the template for new icons.
    if (logic == nullptr || !Object::op_Implicit(iconRoot) || iconRoot->get_childCount() == 0)
        return;
    cv::List<FieldPlacement*>* placements = logic->get_Placements();

    // All icons go off first, so surplus ones stay hidden: with five icons and three placements,
    // the last two remain off.
    const int32_t existing = iconRoot->get_childCount();
    for (int32_t i = 0; i < existing; ++i)
        iconRoot->GetChild(i)->get_gameObject()->SetActive(false);
    VexraEngine::GameObject* iconTemplate = iconRoot->GetChild(0)->get_gameObject();
    StageObjectTable* rows = MasterDataRegistry::get_Instance()->get_StageObjectTable();
    const int32_t count = placements->get_Count();
    for (int32_t j = 0; j < count; ++j)
    {
        FieldPlacement* placement = placements->get_Item(j);
        VexraEngine::Transform* icon = nullptr;
        // The child count is read anew each time, since every clone raises it.
        if (j < iconRoot->get_childCount())
            icon = iconRoot->GetChild(j);
        else
        {
            icon = NGUI::NGUITools::AddChild(iconRoot->get_gameObject(), iconTemplate)->get_transform();
            icon->set_localRotation(VexraEngine::Quaternion::Euler(0.0f, 0.0f, kIconTurn));
        }
        icon->get_gameObject()->SetActive(true);
        StageObjectRecord* row = placement != nullptr ? rows->Get(placement->objectId) : nullptr;
        // A null placement also ends up here, so the lines below can use `placement` without a
        // test of their own.
        if (row == nullptr)
            continue;
        if (auto* sprite = icon->GetComponent<NGUI::UISprite>())
            sprite->set_spriteName(MinimapSpriteName(row->key2));
        if (icon->get_childCount() > 0)
            if (auto* label = icon->GetChild(0)->GetComponent<NGUI::UILabel>())
            {
                // Row id 12 gives the key "12_name". The digits are plain ASCII, so widening each
                // char is enough.
                std::u16string key;
                for (const char c : std::to_string(row->id))
                    key.push_back(static_cast<char16_t>(c));
                key.append(kNameSuffix);
                label->set_text(Localization::Get(cv::Str(cv::NewString(key.data(), static_cast<int32_t>(key.size())))));
            }
        icon->set_localPosition(IconPosition(placement->gridX, placement->gridY));
    }
}
}  // namespace Game
