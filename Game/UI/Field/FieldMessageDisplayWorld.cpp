// The field display's items over the world: floating messages, hit numbers, health bars, world
// labels, target markers, the two cut-ins and the delayed popup 47.
#include "Game/UI/Field/FieldMessageDisplay.h"
#include "Game/UI/Field/FieldDisplayParts.h"
#include "Game/UI/Field/HitNumberIndex.h"

#include <algorithm>
#include <string>

#include "Game/Common/Localization.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Scene/Field/FieldNames.h"
#include "Game/UI/PlayHud/FollowTargetHud.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIPanel.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
using namespace FieldDisplay;
using VexraEngine::Object;
using VexraEngine::Transform;

// The length is counted up to the terminating zero, so `text` must be a non-null, zero-terminated
// literal.
cv::Str WorldText(const char16_t* text)
{
    return cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))));
}

// The pool's next item: the shared rule for a game object prefab, else a clone of a transform
// prefab under the root (null without a root or a prefab).
Transform* TakeWorldItem(Transform* root, VexraEngine::GameObject* prefab, Transform* prefabTransform)
{
    // `prefabTransform` matters when this yields nothing. Floating messages pass null for it and
    // so rely on this branch alone, while world labels and markers pass a null `prefab` and a
    // transform to clone.
    if (Transform* item = HudTakeItem(root, prefab))
        return item;
    if (!HudLive(root) || !HudLive(prefabTransform))
        return nullptr;
    return Object::Instantiate(prefabTransform, root);
}

bool ShownInWorld(Transform* item) { return HudLive(item) && item->get_gameObject()->get_activeInHierarchy(); }

// Takes out one entry per call, the counterpart of one Add, so other waiting messages of the same
// unit stay counted.
void RemovePending(cv::List<int64_t>* pending, int64_t unitKey)
{
    if (pending != nullptr)
        pending->Remove(unitKey);
}

// Runs one floating message from queueing to hiding. The display's pending list holds one entry
// per message that is waiting or on screen, and its count for the unit sets this message's delay.
// Both the early exit and the normal end take the entry out again, or later messages of that unit
// would keep waiting for it.
cv::Coroutine FloatingMessageSteps(FieldMessageDisplay* display, int64_t unitKey, cv::Ref<Transform> follow,
                                   cv::Str text, ColorRGBAf colour)
{
    cv::List<int64_t>* pending = display->pendingMessageUnits;
    int32_t before = 0;
    // Counted before this message adds its own key, so a unit's first message gets 0 and starts at
    // once. With two entries already there, the third message waits 2 * kFloatingStagger seconds.
    for (int32_t i = 0; i < pending->get_Count(); ++i)
        before += pending->get_Item(i) == unitKey ? 1 : 0;
    pending->Add(unitKey);
    if (before > 0)
        co_yield cv::New<VexraEngine::WaitForSeconds>(static_cast<float>(before) * FieldMessageDisplay::kFloatingStagger);
    // The item is taken after the wait, so a queued message does not occupy one while nothing is
    // shown.
    cv::Ref<Transform> item = TakeWorldItem(display->floatingTextRoot, display->floatingTextPrefab, nullptr);
    Transform* holder = HudChild(item, 0);
    NGUI::UILabel* label = HudComponent<NGUI::UILabel>(holder);
    if (item.IsNull() || label == nullptr)
    {
        RemovePending(pending, unitKey);
        co_return;
    }
    item->get_gameObject()->SetActive(true);
    label->set_text(text);
    label->set_color(colour);
    // `follow` is held across the wait and tested here, since the object may have gone in the
    // meantime. A null target also replaces whatever the item followed before.
    if (auto* hud = HudComponent<UIFollowTargetHud>(item))
        hud->target = follow.IsNull() ? nullptr : follow.Get();
    float elapsed = 0.0f;
    const Vector3f rise(0.0f, 50.0f, 0.0f);
    holder->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
    label->set_alpha(1.0f);
    while (elapsed < 1.0f)
    {
        const float delta = VexraEngine::Time::get_deltaTime();
        // Each frame covers a share of the distance still left, so the text starts fast and slows
        // down. With frames of 0.1 s the share is 0.4: the height goes 0, 20, 32 towards 50.
        holder->set_localPosition(VexraEngine::Vector3::Lerp(holder->get_localPosition(), rise, delta * 4.0f));
        elapsed += delta;
        // The value stays at 1 or more until half a second has passed, then falls evenly to 0 at
        // one second; at 0.75 s it is 0.5.
        label->set_alpha(2.0f - 2.0f * elapsed);
        co_yield nullptr;
        // Other code may hide or destroy the item while the routine is suspended, so this is
        // tested before the holder is touched again. It breaks instead of returning so that the
        // pending entry is still removed below.
        if (!ShownInWorld(item))
            break;
    }
    if (!item.IsNull())
    {
        holder->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
        HudShow(item, false);
    }
    RemovePending(pending, unitKey);
}

// Runs one hit number from taking its item to handing it back. Once Begin has registered the item,
// each way out of the loop leads to the hide and to End, called with the same unit key and item.
// The number and the word are separate labels under one holder, which rises while the item itself
// shrinks.
cv::Coroutine HitNumberSteps(FieldMessageDisplay* display, int64_t unitKey, Vector3f position, cv::Str numberText,
                             cv::Str wordText, ColorRGBAf colour, bool fast)
{
    // The container's index gives the free item, the depth and the unit's previous number.
    Transform* root = display->hitNumberRoot;
    HitNumberIndex* index = display->hitNumbers;
    const int32_t binding = index->Bind(root);
    cv::Ref<Transform> item = index->TakeFree();
    // A new item is cloned when the index has no free one. Without a live root or prefab the
    // routine ends before Begin, so there is nothing to undo.
    if (item.IsNull() && HudLive(root) && HudLive(display->hitNumberPrefab))
        item = Object::Instantiate(display->hitNumberPrefab, root);
    if (item.IsNull())
        co_return;
    item->get_gameObject()->SetActive(true);
    // Begin's result becomes the panel depth below, so the order of registration decides how
    // overlapping numbers are drawn.
    const int32_t shown = index->Begin(unitKey, item);
    auto* hud = HudComponent<UIFollowTargetHud>(item);
    // The number is tied to a fixed point half a unit above the given position, not to the unit's
    // transform, so the target left from an earlier use has to be cleared.
    if (hud != nullptr)
    {
        hud->target = nullptr;
        hud->lastWorldPosition = position + Vector3f(0.0f, 0.5f, 0.0f);
    }
    auto* panel = HudComponent<NGUI::UIPanel>(item);
    if (panel != nullptr)
        panel->set_depth(shown);
    Transform* holder = HudChild(item, 0);
    if (auto* number = HudComponent<NGUI::UILabel>(HudChild(holder, 0)))
    {
        number->set_text(numberText);
        number->set_color(colour);
    }
    if (auto* word = HudComponent<NGUI::UILabel>(HudChild(holder, 1)))
    {
        word->set_text(wordText);
        word->set_color(colour);
    }
    // Scales the clock of the loop, and with it the fade and the rise. A fast number is gone after
    // a third of a second; the shrink below uses the plain frame time and is not sped up.
    const float rate = fast ? 3.0f : 1.0f;
    // The unit's number already on screen (its oldest) is lifted.
    if (!fast)
        if (auto* otherHud = HudComponent<UIFollowTargetHud>(index->Previous(unitKey, item)))
            otherHud->lastWorldPosition = otherHud->lastWorldPosition + Vector3f(0.0f, 0.2f, 0.0f);
    item->set_name(HudDecimal(unitKey));
    if (holder != nullptr)
        holder->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
    // Starts at three times the normal size, and the loop brings it down to 1.
    item->set_localScale(Vector3f(3.0f, 3.0f, 3.0f));
    float elapsed = 0.0f;
    while (elapsed < 1.0f)
    {
        const float delta = VexraEngine::Time::get_deltaTime();
        elapsed += delta * rate;
        // Tested at the top, which is also where the routine resumes after each yield, so a number
        // hidden from outside leaves the loop before its panel or holder is used.
        if (!ShownInWorld(item))
            break;
        // Full until 0.75 of the run, then an even fade: at 0.875 the value is 4 - 3.5 = 0.5.
        if (panel != nullptr)
            panel->set_alpha(std::min(4.0f - 4.0f * elapsed, 1.0f));
        if (holder != nullptr)
            holder->set_localPosition(Vector3f(0.0f, 20.0f * elapsed, 0.0f));
        // Eases by a share of the remaining difference. Frames of 0.05 s give a share of 0.6, so
        // the scale goes 3, 1.8, 1.32 towards 1.
        item->set_localScale(VexraEngine::Vector3::Lerp(item->get_localScale(), Vector3f(1.0f, 1.0f, 1.0f), delta * 12.0f));
        co_yield nullptr;
    }
    HudShow(item, false);
    // Takes the value Bind returned at the start, so it must be the one from this run and not a
    // newly bound one.
    index->End(binding, unitKey, item);
}

// Hides the controls while a cut-in plays; at its end the cut-in hides and the controls come
// back unless a popup is open outside auto mode.
void EndCutIn(FieldMessageDisplay* display, Transform* cutIn)
{
    HudShow(cutIn, false);
    if (!HudLive(display->controlsPanel))
        return;
    const bool popupOpen = PopupManager::GetInstance()->GetOpenPopupCount() != 0;
    if (!popupOpen || display->autoMode)
        display->controlsPanel->get_gameObject()->SetActive(true);
}

// Uses `cutIn` without a null test. Both Play methods start the routines after finding a material
// below the cut-in, so it exists at that point.
void StartCutIn(FieldMessageDisplay* display, Transform* cutIn)
{
    if (HudLive(display->controlsPanel))
        display->controlsPanel->get_gameObject()->SetActive(false);
    cutIn->get_gameObject()->SetActive(true);
    if (GameSceneManager* scenes = GameSceneManager::GetExisting())
        scenes->PlayScreenEffect(0.0f, 2.5f);
}

void PlayParticlesOn(Transform* transform)
{
    if (auto* particles = HudComponent<VexraEngine::ParticleSystem>(transform))
        particles->Play();
}

// Null for a missing renderer as well as a missing material; the Play methods then leave the
// cut-in unstarted.
VexraEngine::Material* MaterialOn(Transform* transform)
{
    auto* renderer = HudComponent<VexraEngine::Renderer>(transform);
    return renderer != nullptr ? renderer->get_material() : nullptr;
}

// Animates the picture by moving its material's texture offset, scale and tint. The first phase
// lasts a second and settles the picture, the second takes 0.2 s to send it off. All three values
// carry on from where the first phase left them, so there is no jump between the two.
cv::Coroutine SingleCutInSteps(FieldMessageDisplay* display, cv::Ref<VexraEngine::Material> material)
{
    cv::Ref<Transform> cutIn = display->singleCutIn;
    StartCutIn(display, cutIn);
    PlayParticlesOn(HudChild(cutIn, 1));
    Vector2f offset(-0.4f, 0.8f), scale(0.3f, 0.3f);
    // Green and blue start above 1 and sink towards the middle grey of `tintTarget`, which gives
    // the picture a bluish flash as it enters.
    ColorRGBAf tint(1.0f, 1.5f, 3.0f, 1.0f);
    Vector2f offsetTarget(0.0f, 0.0f), scaleTarget(1.0f, 1.0f);
    ColorRGBAf tintTarget(0.5f, 0.5f, 0.5f, 1.0f);
    const cv::Str tintName = WorldText(FieldMessageDisplay::kCutInTintProperty);
    for (int phase = 0; phase < 2; ++phase)
    {
        const float length = phase == 0 ? 1.0f : 0.2f;
        const float offsetRate = phase == 0 ? 8.0f : 15.0f, scaleRate = phase == 0 ? 6.0f : 15.0f,
                    tintRate = phase == 0 ? 4.0f : 16.0f;
        for (float elapsed = 0.0f; elapsed < length;)
        {
            const float delta = VexraEngine::Time::get_deltaTime();
            elapsed += delta;
            // Easing restarts from the current value each frame. In the first phase, frames of
            // 0.05 s give a share of 0.4 and the x offset goes -0.4, -0.24, -0.144 towards 0.
            offset = VexraEngine::Vector2::Lerp(offset, offsetTarget, delta * offsetRate);
            scale = VexraEngine::Vector2::Lerp(scale, scaleTarget, delta * scaleRate);
            tint = VexraEngine::Color::Lerp(tint, tintTarget, delta * tintRate);
            // Leaves the inner loop alone. The second phase meets the same test and ends at once,
            // so EndCutIn still runs and the controls are not left hidden.
            if (material.IsNull())
                break;
            material->SetColor(tintName, tint);
            material->set_mainTextureOffset(offset);
            material->set_mainTextureScale(scale);
            co_yield nullptr;
        }
        // Targets for the second phase: the picture shrinks, shifts and fades to zero alpha.
        // Setting them again after that phase has no effect.
        scaleTarget = Vector2f(0.1f, 0.1f);
        offsetTarget = Vector2f(0.5f, 0.6f);
        tintTarget = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    }
    EndCutIn(display, cutIn);
}

// Works in the same two phases as the single cut-in, with two pictures that come in from opposite
// sides. Both materials are needed in each frame; if one is gone, neither is moved and the routine
// runs through to EndCutIn.
cv::Coroutine DuoCutInSteps(FieldMessageDisplay* display, cv::Ref<VexraEngine::Material> materialA,
                            cv::Ref<VexraEngine::Material> materialB)
{
    cv::Ref<Transform> cutIn = display->duoCutIn;
    StartCutIn(display, cutIn);
    PlayParticlesOn(HudChild(HudChild(cutIn, 0), 1));
    PlayParticlesOn(HudChild(HudChild(cutIn, 1), 1));
    Vector2f offsetA(-0.8f, -0.4f), offsetB(1.8f, -0.4f);
    Vector2f targetA(0.2f, 0.0f), targetB(-0.3f, 0.0f);
    ColorRGBAf colour(0.5f, 0.5f, 0.5f, 1.0f);
    const ColorRGBAf clear(0.0f, 0.0f, 0.0f, 0.0f);
    // The second phase fades these colours towards clear, so they are put back before the pictures
    // are shown again.
    if (!materialA.IsNull() && !materialB.IsNull())
    {
        materialA->set_color(colour);
        materialB->set_color(colour);
    }
    for (int phase = 0; phase < 2; ++phase)
    {
        const float length = phase == 0 ? 1.0f : 0.2f;
        for (float elapsed = 0.0f; elapsed < length;)
        {
            const float delta = VexraEngine::Time::get_deltaTime();
            elapsed += delta;
            // In the second phase the pictures merely drift, covering less than a fifth of the way
            // to the new targets in 0.2 s. The exit is carried by the colour fade.
            const float rate = phase == 0 ? delta * 8.0f : delta;
            offsetA = VexraEngine::Vector2::Lerp(offsetA, targetA, rate);
            offsetB = VexraEngine::Vector2::Lerp(offsetB, targetB, rate);
            if (materialA.IsNull() || materialB.IsNull())
                break;
            if (phase == 1)
            {
                // Frames of 0.05 s keep 0.6 of the colour each, so four of them leave about 0.13
                // of it.
                colour = VexraEngine::Color::Lerp(colour, clear, delta * 8.0f);
                materialA->set_color(colour);
                materialB->set_color(colour);
            }
            materialA->set_mainTextureOffset(offsetA);
            materialB->set_mainTextureOffset(offsetB);
            co_yield nullptr;
        }
        targetA = Vector2f(1.0f, 1.0f);
        targetB = Vector2f(-1.0f, -1.0f);
    }
    EndCutIn(display, cutIn);
}

cv::Coroutine DelayedPopup47Steps()
{
    co_yield cv::New<VexraEngine::WaitForSeconds>(FieldMessageDisplay::kPopup47Delay);
    PopupManager::GetInstance()->ShowPopup47();
}

// An empty name gives null without a load, which makes the calling Play method return before it
// changes anything.
VexraEngine::Texture* LoadCutInPicture(cv::Str name)
{
    if (cv::Str::IsNullOrEmpty(name))
        return nullptr;
    return VexraEngine::Resources::Load<VexraEngine::Texture>(
        cv::Concat({WorldText(FieldMessageDisplay::kCutInPicturePrefix), name}));
}
}  // namespace

// Each message gets its own coroutine, so several can be on screen together; the stagger between
// those of one unit is worked out inside the routine.
void FieldMessageDisplay::ShowFloatingMessage(int64_t unitKey, VexraEngine::Transform* follow, cv::Str text,
                                              ColorRGBAf colour)
{
    if (!HudLive(floatingTextRoot))
        return;
    StartCoroutine(PlayRoutine::Make(FloatingMessageSteps(this, unitKey, follow, text, colour)));
}

// Chooses word, number and colour, then starts the routine. If several flags are set, `redWord`
// wins over `greyWordB`, and that over `greyWordA`. Red keeps the number beside its word, both
// greys blank it, and with no word flag the number stands alone in yellow.
void FieldMessageDisplay::ShowHitNumber(BattleUnit* unit, int32_t amount, bool redWord, bool greyWordA, bool fast,
                                        bool greyWordB, float x, float y, float z)
{
    if (unit == nullptr || !HudLive(hitNumberRoot))
        return;
    cv::Str word = cv::Str(cv::EmptyString());
    cv::Str number = cv::DecimalText(amount);
    ColorRGBAf colour(1.0f, 0.92156863f, 0.015686275f, 1.0f);
    const ColorRGBAf grey(0.7f, 0.7f, 0.7f, 1.0f);
    if (redWord)
    {
        word = Localization::Get(WorldText(kHitWordRedKey));
        colour = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    }
    else if (greyWordB)
    {
        word = Localization::Get(WorldText(kHitWordGreyBKey));
        number = cv::Str(cv::EmptyString());
        colour = grey;
    }
    else if (greyWordA)
    {
        word = Localization::Get(WorldText(kHitWordGreyAKey));
        number = cv::Str(cv::EmptyString());
        colour = grey;
    }
    // The unit is reduced to its key here, so the routine holds no pointer to a unit that may go
    // away while the number is shown.
    StartCoroutine(PlayRoutine::Make(
        HitNumberSteps(this, unit->GetControllerData(), Vector3f(x, y, z), number, word, colour, fast)));
}

// Kinds 1, 2 and 4 pick a word: grey A, red and grey B. Kind 3 is a plain yellow number at the
// fast rate, and any other value is a plain one at normal speed.
void FieldMessageDisplay::ShowHitNumberOfKind(BattleUnit* unit, int32_t amount, int32_t kind, Vector3f position)
{
    ShowHitNumber(unit, amount, kind == 2, kind == 1, kind == 3, kind == 4, position.x, position.y, position.z);
}

// Searches by tag on each call and keeps no pointer, so the static calls below do nothing when no
// display is in the scene.
FieldMessageDisplay* FieldMessageDisplay::FindOnField()
{
    VexraEngine::GameObject* holder = VexraEngine::GameObject::FindWithTag(cv::Str(FieldNames::kMessageDisplayTag));
    return HudLive(holder) ? holder->GetComponent<FieldMessageDisplay>() : nullptr;
}

void FieldMessageDisplay::ShowNumberOnField(BattleUnit* unit, int32_t amount, int32_t style, Vector3f position)
{
    if (FieldMessageDisplay* display = FindOnField())
        display->ShowHitNumberOfKind(unit, amount, style, position);
}

void FieldMessageDisplay::ShowOverkillOnField(BattleUnit*)
{
    if (FieldMessageDisplay* display = FindOnField())
        display->ShowNotice();
}

// Finds the item by its name, the id in decimal. An id that no child is named after changes
// nothing.
void FieldMessageDisplay::ReleaseFloatingItem(int64_t id)
{
    if (!HudLive(floatingTextRoot))
        return;
    if (Transform* item = floatingTextRoot->Find(HudDecimal(id)))
    {
        item->set_name(WorldText(kFreeItemName));
        HudShow(item, false);
    }
}

VexraEngine::Transform* FieldMessageDisplay::AttachHealthBar(VexraEngine::Transform* target, bool ally)
{
    return AttachHealthBarColoured(target, ally ? ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f) : ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
}

// The request count and the followed object are recorded first, so they change even when no bar
// can be made and null is returned.
VexraEngine::GameObject* FieldMessageDisplay::CreateGauge(VexraEngine::Transform* follow, ColorRGBAf colour)
{
    ++gaugeRequests;
    gaugeFollow = follow;
    Transform* bar = AttachHealthBarColoured(follow, colour);
    return bar != nullptr ? bar->get_gameObject() : nullptr;
}

// The object name is the pool's state: a bar with the free name may be taken, and the used name
// keeps the next call from taking it too. ReleaseHealthBar restores the free name, so other code
// must not rename bars.
VexraEngine::Transform* FieldMessageDisplay::AttachHealthBarColoured(VexraEngine::Transform* target, ColorRGBAf colour)
{
    if (!HudLive(healthBarRoot))
        return nullptr;
    Transform* bar = healthBarRoot->Find(WorldText(kFreeItemName));
    if (bar != nullptr)
        bar->get_gameObject()->SetActive(true);
    else if (HudLive(healthBarPrefab))
        bar = NGUI::NGUITools::AddChild(healthBarRoot->get_gameObject(), healthBarPrefab)->get_transform();
    if (bar == nullptr)
        return nullptr;
    bar->set_name(WorldText(kUsedItemName));
    // Set even when the target is gone, so a reused bar does not stay on its former owner.
    if (auto* hud = bar->GetComponent<UIFollowTargetHud>())
        hud->target = HudLive(target) ? target : nullptr;
    Transform* barObject = HudChild(HudChild(bar, 0), 0);
    // A reused bar still has the fill of its last owner and is set back to full.
    if (auto* progress = HudComponent<NGUI::UIProgressBar>(barObject))
        progress->set_value(1.0f);
    if (auto* fill = HudComponent<NGUI::UISprite>(HudChild(barObject, 0)))
        fill->set_color(colour);
    return bar;
}

void FieldMessageDisplay::ReleaseHealthBar(VexraEngine::Transform* bar)
{
    if (!HudLive(bar))
        return;
    bar->set_name(WorldText(kFreeItemName));
    HudShow(bar, false);
}

VexraEngine::Transform* FieldMessageDisplay::ShowWorldLabel(cv::Str key, cv::Str subText, Vector3f position,
                                                           ColorRGBAf colour, ColorRGBAf subColour)
{
    Transform* label = TakeWorldItem(worldLabelRoot, nullptr, worldLabelPrefab);
    if (label == nullptr)
        return nullptr;
    label->get_gameObject()->SetActive(true);
    // The name stores the localisation key, which RelocaliseWorldLabels reads back. Renaming a
    // label would make it show the wrong text after a language change.
    label->set_name(key);
    if (auto* main = HudComponent<VexraEngine::TextMesh>(HudChild(label, 0)))
    {
        main->set_text(Localization::Get(key));
        main->set_color(colour);
    }
    label->set_position(position);
    if (Transform* sub = HudChild(label, 1))
    {
        // The second line is switched either way, so its state from an earlier use does not carry
        // over when `subText` is empty.
        const bool shown = !cv::Str::IsNullOrEmpty(subText);
        sub->get_gameObject()->SetActive(shown);
        if (auto* mesh = shown ? sub->GetComponent<VexraEngine::TextMesh>() : nullptr)
        {
            mesh->set_text(subText);
            mesh->set_color(subColour);
        }
    }
    return label;
}

// Refreshes the first child's text on hidden labels as well. The second line is left alone because
// it was given as finished text and no key was kept for it.
void FieldMessageDisplay::RelocaliseWorldLabels()
{
    if (!HudLive(worldLabelRoot))
        return;
    for (int32_t i = 0; i < worldLabelRoot->get_childCount(); ++i)
    {
        Transform* label = worldLabelRoot->GetChild(i);
        if (auto* main = HudComponent<VexraEngine::TextMesh>(HudChild(label, 0)))
            main->set_text(Localization::Get(label->get_name()));
    }
}

void FieldMessageDisplay::HideWorldLabels()
{
    if (!HudLive(worldLabelRoot))
        return;
    for (int32_t i = 0; i < worldLabelRoot->get_childCount(); ++i)
        HudShow(worldLabelRoot->GetChild(i), false);
}

// The position is copied once, so the marker does not follow a target that moves later. A target
// at height 1 with `height` 2 puts the marker at 3.
void FieldMessageDisplay::ShowTargetMarker(VexraEngine::Transform* target, float height)
{
    if (!HudLive(target))
        return;
    Transform* marker = TakeWorldItem(markerRoot, nullptr, markerPrefab);
    if (marker == nullptr)
        return;
    marker->set_position(target->get_position() + Vector3f(0.0f, height, 0.0f));
    marker->get_gameObject()->SetActive(true);
    markerShown = true;
}

// The flag spares the walk over the children when no marker has been shown since the last call.
void FieldMessageDisplay::HideTargetMarkers()
{
    if (!markerShown)
        return;
    markerShown = false;
    if (!HudLive(markerRoot))
        return;
    for (int32_t i = 0; i < markerRoot->get_childCount(); ++i)
        HudShow(markerRoot->GetChild(i), false);
}

// Picture and material are both checked before anything changes, so a missing one leaves a cut-in
// that is already playing undisturbed.
void FieldMessageDisplay::PlaySingleCutIn(cv::Str pictureName)
{
    VexraEngine::Texture* picture = LoadCutInPicture(pictureName);
    VexraEngine::Material* material = MaterialOn(HudChild(singleCutIn, 0));
    if (picture == nullptr || material == nullptr)
        return;
    material->set_mainTexture(picture);
    // Two routines would write to the same material in turn. The stopped one skips its EndCutIn,
    // and the new run brings the controls back at its own end.
    if (singleCutInRoutine != nullptr)
        StopCoroutine(singleCutInRoutine);
    singleCutInRoutine = StartCoroutine(PlayRoutine::Make(SingleCutInSteps(this, material)));
}

// Needs both pictures and both materials; if one is missing, neither side changes and a running
// cut-in goes on.
void FieldMessageDisplay::PlayDuoCutIn(cv::Str pictureA, cv::Str pictureB)
{
    VexraEngine::Texture* a = LoadCutInPicture(pictureA);
    VexraEngine::Texture* b = LoadCutInPicture(pictureB);
    VexraEngine::Material* materialA = MaterialOn(HudChild(HudChild(duoCutIn, 0), 0));
    VexraEngine::Material* materialB = MaterialOn(HudChild(HudChild(duoCutIn, 1), 0));
    if (a == nullptr || b == nullptr || materialA == nullptr || materialB == nullptr)
        return;
    materialA->set_mainTexture(a);
    materialB->set_mainTexture(b);
    if (duoCutInRoutine != nullptr)
        StopCoroutine(duoCutInRoutine);
    duoCutInRoutine = StartCoroutine(PlayRoutine::Make(DuoCutInSteps(this, materialA, materialB)));
    PlayParticlesOn(HudChild(duoCutIn, 2));
}

// Builds the routine without starting it. The delay begins when the caller runs it.
System::Collections::IEnumerator* FieldMessageDisplay::CreateDelayedPopup47Routine()
{
    return PlayRoutine::Make(DelayedPopup47Steps());
}
}  // namespace Game
