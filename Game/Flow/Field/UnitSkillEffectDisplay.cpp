// The skill effects shown on units: the floating texts, the pooled effect, the fade look, the status
// icon and mark, and the per-unit material actions (PlayController.h, "The effect routines and the
// skill effect display").
#include "Game/Flow/Play/PlayControllerTypes.h"

#include <string_view>

#include "Game/Battle/BattleEffects.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Scene/Effects/ResourceObjectPool.h"
#include "Game/Scene/Effects/UnitEffectParts.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
const ColorRGBAf kSkillNameColour(0.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kTextColour(1.0f, 1.0f, 1.0f, 1.0f);

// Holds the one link that the whole program shares, built empty on first use. ClearSkillEffect
// reads it on each call, so a link set later takes effect at once.
PlayEffectLink& SkillDisplayLink()
{
    static PlayEffectLink link;
    return link;
}

// A null text counts as holding no marker and is answered before its characters are read.
bool TextHoldsMarker(cv::Str text, const char16_t* marker)
{
    if (text.IsNull())
        return false;
    return std::u16string_view(text.Chars(), static_cast<size_t>(text.Length())).find(marker) != std::u16string_view::npos;
}

// A unit the display shows anything over: a model and the shown flag.
bool ShowsOverUnit(BattleUnit* unit) { return unit != nullptr && unit->onField && PlayController::IsLive(unit->field.GetModel()); }

// The unit's attachment fields are untyped, so the object is tried first as a transform, whose
// game object is switched, and then as a game object. A null, dead or otherwise typed object is
// left alone.
void SetAttachmentShown(System::Object* object, bool shown)
{
    if (auto* transform = cv::As<VexraEngine::Transform>(object); PlayController::IsLive(transform))
        transform->get_gameObject()->SetActive(shown);
    else if (auto* gameObject = cv::As<VexraEngine::GameObject>(object); PlayController::IsLive(gameObject))
        gameObject->SetActive(shown);
}

// The fade look's attachments: the weapon models and the level badge, each when present.
void ShowAttachments(BattleUnit* unit, bool shown)
{
    SetAttachmentShown(unit->weaponModelA, shown);
    SetAttachmentShown(unit->weaponModelB, shown);
    SetAttachmentShown(unit->levelBadge, shown);
}

// Does nothing when the unit has no live body renderer. The unit itself must not be null, as both
// callers have checked by then.
void SetDisplayMaterial(BattleUnit* unit, VexraEngine::Material* material)
{
    if (auto* renderer = cv::As<VexraEngine::Renderer>(unit->get_BodyRenderer()); PlayController::IsLive(renderer))
        renderer->set_material(material);
}
}  // namespace

// Replaces the whole link by assignment, so a caller that wants to change one entry must start
// from what Get returns.
void PlayEffectLink::Set(const PlayEffectLink& link) { SkillDisplayLink() = link; }
const PlayEffectLink& PlayEffectLink::Get() { return SkillDisplayLink(); }

// Returns null for a null unit, a dead renderer or a dead material, so the texture and shader
// actions below need just one check.
VexraEngine::Material* PlayController::UnitMaterial(BattleUnit* unit)
{
    auto* renderer = unit == nullptr ? nullptr : cv::As<VexraEngine::Renderer>(unit->get_BodyRenderer());
    if (!IsLive(renderer))
        return nullptr;
    VexraEngine::Material* material = renderer->get_material();
    return IsLive(material) ? material : nullptr;
}

// Swaps the main texture in the unit's material. The index must lie within unitTextures, since
// only a null array is caught here.
void PlayController::SetUnitTexture(BattleUnit* unit, int32_t index)
{
    VexraEngine::Material* material = UnitMaterial(unit);
    if (unitTextures == nullptr || material == nullptr)
        return;
    material->SetTexture(HashedNames::Get(HashedNames::kMainTex), cv::As<VexraEngine::Texture>((*unitTextures)[index]));
}

// Adds nothing to ResetUnitShaderValue, whose checks on the unit and its renderer lie in
// UnitMaterial.
void PlayController::ResetUnitShaderValueChecked(BattleUnit* unit) { ResetUnitShaderValue(unit); }

void PlayController::ResetUnitShaderValue(BattleUnit* unit)
{
    if (VexraEngine::Material* material = UnitMaterial(unit))
        material->SetFloat(HashedNames::Get(HashedNames::kEmission), 0.0f);
}

void PlayController::ApplyFieldLitTexture(BattleUnit* unit) { SetUnitTexture(unit, PlayAttacks::kLitTexture); }
void PlayController::ApplyFieldDarkTexture(BattleUnit* unit) { SetUnitTexture(unit, PlayAttacks::kDarkTexture); }

// Dropped silently when the unit is null, off the field or without a live model, or when no
// message display is set.
void PlayController::ShowUnitText(BattleUnit* unit, cv::Str text)
{
    if (ShowsOverUnit(unit) && fieldMessages != nullptr)
        fieldMessages->ShowFloatingText(unit->GetControllerData(), unit->field.GetModel(), text, kTextColour);
}

// Works in order: the skill's name, one floating text for each usable key, then the pooled effect
// and perhaps the fade look. ClearSkillEffect undoes the last two. The fourth parameter is unused.
void PlayController::ShowSkillEffect(BattleUnit* unit, int32_t skillId, cv::List<cv::Str>* keys, int32_t, int32_t amount)
{
    if (!ShowsOverUnit(unit))
        return;
    VexraEngine::Transform* model = unit->field.GetModel();
    const int64_t unitId = unit->GetControllerData();
    const cv::Str unset(CV_LIT(PlayEffects::kUnsetFlagText));
    // The text key is the skill id in decimal followed by the name suffix. A result equal to the
    // unset text means there is no name to float.
    const cv::Str name = Localization::Get(cv::Concat({cv::DecimalText(skillId), cv::Str(CV_LIT(PlayEffects::kSkillNameSuffix))}));
    if (!(name == unset) && fieldMessages != nullptr)
        fieldMessages->ShowFloatingText(unitId, model, name, kSkillNameColour);
    // The name has already been shown by now, so a skill without a table row still gets its name
    // but no key texts and no effect.
    SkillRecord* row = MasterDataRegistry::get_Instance()->get_SkillTable()->Get(skillId);
    if (row == nullptr)
        return;
    // A null key list counts as empty, and the effect below still plays.
    for (int32_t i = 0; keys != nullptr && i < keys->get_Count(); ++i)
    {
        const cv::Str key = (*keys)[i];
        if (cv::Str::IsNullOrEmpty(key) || key == cv::Str(CV_LIT(PlayEffects::kSkipKey)))
            continue;
        cv::Str text = Localization::Get(key);
        // The two-argument marker is tested first, so a text holding both markers has both places
        // filled, each with the same amount. A text with neither marker is shown as it stands.
        if (TextHoldsMarker(text, PlayEffects::kTwoArgMarker))
            text = cv::Format(text, amount, amount);
        else if (TextHoldsMarker(text, PlayEffects::kOneArgMarker))
            text = cv::Format(text, amount);
        ShowUnitText(unit, text);
    }
    const cv::Str effect = row->assetName;
    if (cv::Str::IsNullOrEmpty(effect) || effect == unset)
        return;
    // The unit id in decimal tags the spawned effect. ClearSkillEffect hides by the same asset
    // name and id text, so the two calls must build them alike.
    ResourceObjectPool::get_Instance()->Spawn(effect, model, cv::DecimalText(unitId));
    if (!(effect == cv::Str(CV_LIT(PlayEffects::kFadeEffectName))))
        return;
    // Only the fade effect changes the unit itself: its body takes the fade material, and the
    // weapons and badge are hidden because that material does not cover them.
    SetDisplayMaterial(unit, fadeMaterial);
    ShowAttachments(unit, false);
}

// Takes down what ShowSkillEffect put up, then the status icon in the slot and the status mark. A
// null entry skips the effect and the icon, but the mark is still hidden when the slot is valid.
void PlayController::ClearSkillEffect(BattleUnit* unit, int32_t effectId, int32_t slot, UnitEffect* entry)
{
    if (unit == nullptr)
        return;
    SkillRecord* row = entry == nullptr ? nullptr : entry->SkillRecord;
    if (row != nullptr && !cv::Str::IsNullOrEmpty(row->assetName))
    {
        ResourceObjectPool::get_Instance()->HideByName(row->assetName, cv::DecimalText(unit->GetControllerData()));
        if (row->assetName == cv::Str(CV_LIT(PlayEffects::kFadeEffectName)))
        {
            // Puts back the unit's own material and attachments, the reverse of the fade branch in
            // ShowSkillEffect.
            SetDisplayMaterial(unit, unit->BaseMaterial);
            ShowAttachments(unit, true);
        }
    }
    // Without an icon array, or with a slot outside it, the call ends here and the mark hook is
    // not reached.
    cv::Array<System::Object*>* icons = unit->statusIcons;
    if (icons == nullptr || slot < 0 || slot >= icons->Length())
        return;
    auto* icon = cv::As<VexraEngine::GameObject>((*icons)[slot]);
    // The icon is cleared only if both the entry and the icon still carry this effect id, so a
    // slot since taken by another effect keeps its icon.
    if (IsLive(icon) && entry != nullptr && entry->SkillId == effectId)
        if (auto* status = icon->GetComponent<UnitStatusIcon>(); IsLive(status) && status->get_EffectId() == effectId)
            status->Clear();
    // The hook is optional, and it finds its mark by unit id and effect id, not by slot.
    if (SkillDisplayLink().hideStatusMark != nullptr)
        SkillDisplayLink().hideStatusMark(unit->GetControllerData(), effectId);
}
}  // namespace Game
