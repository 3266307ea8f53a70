/*
 * Drives the hub's 3D backdrop by creating tab objects on demand, switching between them and
 * dressing them from the player's unlocks and collection. Start reads the unlock tiers, and it
 * must run before SelectTab, because setting up the home tab destroys content whose tier flag is
 * still false. SelectTab hides the old tab, builds and sets up the new one if needed, recolours
 * the backdrop and then places markers over named children of the shown tab. Set-up code finds
 * those children through the stored tab instances. The glow and the two companions animate in
 * coroutines whose handles are kept, so that a restart can stop the previous run.
 */
#include "Game/UI/Hub/HubBackdrop.h"

#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Scene/Effects/TransformPathHelper.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/Server/Session/ServerSessionData.h"
#include "Game/UI/Hub/HubBackdropNames.h"
#include "Game/UI/Hub/HubBackdropRun.h"

#include <iterator>

namespace Game
{
namespace BackdropNames = HubBackdropNames;

namespace
{
// Uses the engine's object-to-bool conversion instead of a pointer comparison, so an object that
// was destroyed but is still referenced counts as missing, as null does.
bool BackdropAlive(VexraEngine::Object* object) { return VexraEngine::Object::op_Implicit(object); }

void ShowObject(VexraEngine::Transform* transform, bool active)
{
    if (BackdropAlive(transform))
        transform->get_gameObject()->SetActive(active);
}

void DestroyBackdropPart(VexraEngine::Transform* transform)
{
    if (BackdropAlive(transform))
        VexraEngine::Object::Destroy(transform->get_gameObject());
}

// Returns null when the resource is missing or the copy fails. The new object has no placement
// yet, so callers follow up with PlaceOnAnchor.
VexraEngine::Transform* SpawnResource(cv::Str resource)
{
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(resource);
    if (!BackdropAlive(prefab))
        return nullptr;
    auto* made = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab));
    return BackdropAlive(made) ? made->get_transform() : nullptr;
}

// Parents first, so the zero position and identity rotation are relative to the anchor. Scale is
// left alone, and neither pointer is checked here.
void PlaceOnAnchor(VexraEngine::Transform* child, VexraEngine::Transform* parent)
{
    child->SetParent(parent, false);
    child->set_localPosition(Vector3f(0, 0, 0));
    child->set_localRotation(Quaternionf::identity);
}

// Accepts a null transform and gives null for it, so callers can pass the result of a child lookup
// straight in.
VexraEngine::Material* RendererMaterial(VexraEngine::Transform* transform)
{
    auto* renderer = BackdropAlive(transform) ? transform->GetComponent<VexraEngine::Renderer>() : nullptr;
    return BackdropAlive(renderer) ? renderer->get_material() : nullptr;
}

// A shadow for the model: a copy of its second child, parented to it, shaded lightly. Null when
// the model has no second child.
VexraEngine::Material* MakeModelShadow(VexraEngine::Transform* model)
{
    if (model->get_childCount() < 2)
        return nullptr;
    // Index 1 is the second child, which is why fewer than two children ends the call above. The
    // copy is added to the model as a further child, so the indices of the existing children do
    // not change.
    auto* copy = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(model->GetChild(1)->get_gameObject()));
    if (!BackdropAlive(copy))
        return nullptr;
    copy->get_transform()->SetParent(model, false);
    VexraEngine::Material* material = RendererMaterial(copy->get_transform());
    if (material != nullptr)
        material->SetFloat(HashedNames::Get(HashedNames::kBlend), SceneCameraBehaviour02::kShadowShading);
    return material;
}

// The current stage record is in state 1 and its progress is below (or, with complete, at least)
// the event's end.
bool StageEventRunning(bool complete)
{
    SessionStageRecord* record = ServerSessionData::get_Instance()->currentRecord;
    if (record == nullptr || record->state != 1)
        return false;
    // For a record in state 1 exactly one of the two questions is true: progress 99 answers true
    // to "running" and false to "complete", and progress 100 the reverse.
    return complete ? record->progress >= SceneCameraBehaviour02::kEventComplete
                    : record->progress < SceneCameraBehaviour02::kEventComplete;
}

// Only -1 means absent; an entry at level 0 counts as present.
bool CollectionEntryAbsent(int32_t entry) { return UserCollectionModel::get_Instance()->GetLevel(entry) == -1; }

// Markers in the order they are shown, with the tab that shows them and the codes that hide them.
struct BackdropMarkerRow
{
    int32_t tab;
    // A marker with a single code fills the second slot with 0, which HideMarkerForCode refuses to
    // match.
    int32_t codes[2];
};
// The row index is the marker number that BackdropMarkerName and MarkerShown switch on, so
// reordering or inserting rows means changing both. Row 1, for example, belongs to tab 0 and is
// hidden by 12 or 13, the normal and locked codes of companion B.
constexpr BackdropMarkerRow kBackdropMarkers[] = {{0, {2, 0}}, {0, {12, 13}}, {0, {11, 14}}, {0, {1, 0}}, {2, {5, 0}}, {3, {10, 0}}};
cv::Str BackdropMarkerName(int32_t marker)
{
    switch (marker)
    {
    case 0: return CV_LIT(BackdropNames::kMarkerA);
    case 1: return CV_LIT(BackdropNames::kMarkerB);
    case 2: return CV_LIT(BackdropNames::kMarkerC);
    case 3: return CV_LIT(BackdropNames::kMarkerD);
    case 4: return CV_LIT(BackdropNames::kMarkerE);
    default: return CV_LIT(BackdropNames::kMarkerF);
    }
}
}  // namespace

// On false the colour argument is left untouched, which lets SelectTab keep the previous backdrop
// colour for an index without one.
bool SceneCameraBehaviour02::TabColour(int32_t tab, ColorRGBAf& colour)
{
    switch (tab)
    {
    case 0: colour = ColorRGBAf(0.4f, 0.1f, 0.0f, 1.0f); return true;
    case 1: colour = ColorRGBAf(0.301f, 0.223f, 0.102f, 1.0f); return true;
    case 2: colour = ColorRGBAf(0.3f, 0.1f, 0.2f, 1.0f); return true;
    case 3: colour = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f); return true;
    case 99: colour = ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f); return true;
    default: return false;
    }
}

void SceneCameraBehaviour02::Start()
{
    VexraEngine::Camera* camera = VexraEngine::Camera::get_main();
    mainCameraTransform = BackdropAlive(camera) ? camera->get_transform() : nullptr;
    VexraEngine::Transform* self = get_transform();
    // The backdrop is expected to be the first child of this object. Without it the material stays
    // null, an error is logged, and SelectTab skips the recolouring.
    if (self->get_childCount() > 0)
    {
        VexraEngine::Transform* backdrop = self->GetChild(0);
        backdrop->get_gameObject()->SetActive(true);
        backdropMaterial = RendererMaterial(backdrop);
    }
    if (backdropMaterial == nullptr)
        VexraEngine::Debug::LogError(CV_LIT(u"The hub backdrop has no first child with a renderer"));
    const int32_t progress = ServerDataList::get_Instance()->CountPositiveEntries();
    // The comparisons are strict. A count of 2 gives tiers 1 and 2 but not 3; a count of 8 still
    // leaves tier 3 locked, and 9 opens it.
    unlockedTier1 = progress > kTier1Above;
    unlockedTier2 = progress > kTier2Above;
    unlockedTier3 = progress > kTier3Above;
    (*figurePositions)[0] = Vector3f(1.98f, 0.0f, 0.62f);
    (*figurePositions)[1] = Vector3f(0.476f, 0.0f, 2.026f);
    // The list starts empty with each new behaviour, so dismissals are not carried over to the
    // next one.
    dismissedMarkers = cv::New<cv::List<cv::Str>>();
}

void SceneCameraBehaviour02::ClearAccentColour()
{
    // OnDestroy also calls this, at a point where the material may already be gone.
    if (BackdropAlive(accentMaterial))
        accentMaterial->SetColor(CV_LIT(BackdropNames::kColourProperty), ColorRGBAf(0, 0, 0, 1));
}

// Gives null until the tab's object has been created. The index is not range-checked, so callers
// must pass one that fits the array. Hidden tabs can be searched too.
VexraEngine::Transform* SceneCameraBehaviour02::TabChild(int32_t tab, cv::Str path)
{
    VexraEngine::Transform* root = (*TabInstances())[tab];
    return BackdropAlive(root) ? TransformPathHelper::FindChild(root, path) : nullptr;
}

// Asked afresh on each call, unlike the unlock tiers, so a change in availability is picked up the
// next time the home tab is selected.
bool SceneCameraBehaviour02::GlowFeatureAvailable()
{
    return GameFieldManager::GetOrCreateInstance()->CanInteract(kGlowFeature);
}

void SceneCameraBehaviour02::SelectTab(int32_t tab)
{
    // Checked before anything is hidden, so a bad index leaves the shown tab as it was.
    if (tab < 0 || tab >= TabPrefabs()->Length() || tab >= TabInstances()->Length() ||
        TabInstances()->Length() < kTabCount)
    {
        VexraEngine::Debug::LogError(cv::Concat({CV_LIT(u"The hub backdrop has no tab "), cv::DecimalText(tab)}));
        return;
    }
    // Tabs not created yet are still null here, and ShowObject skips them.
    for (int32_t i = 0; i < kTabCount; ++i)
        ShowObject((*TabInstances())[i], false);
    // Creation and set-up happen only while there is no live instance. Unlocks, companions and
    // event content are therefore settled when the object is made, and a later selection does not
    // set them up again.
    if (!BackdropAlive((*TabInstances())[tab]))
    {
        VexraEngine::Transform* prefab = (*TabPrefabs())[tab];
        if (!BackdropAlive(prefab))
        {
            VexraEngine::Debug::LogError(cv::Concat({CV_LIT(u"The hub backdrop has no prefab for tab "), cv::DecimalText(tab)}));
            return;
        }
        VexraEngine::Transform* made = cv::As<VexraEngine::Transform>(VexraEngine::Object::Instantiate(prefab));
        (*TabInstances())[tab] = made;
        // The instance has to be stored before this set-up, because SetUpHomeTab and
        // DestroyEventContent look children up through TabInstances. Tab 3 keeps its event content
        // only for a completed event, while the home tab keeps its own only for one still in
        // progress.
        if (tab == 0)
            SetUpHomeTab(made);
        else if (tab == 1)
            SetUpFigureTab(made);
        else if (tab == 3 && !StageEventRunning(true))
            DestroyEventContent(made);
    }
    ColorRGBAf colour;
    if (TabColour(tab, colour))
        backdropColour = colour;
    // The fade replays on each selection of the home tab, not just the first.
    if (tab == 0 && unlockedTier1 && GlowFeatureAvailable())
    {
        VexraEngine::Transform* glow = TabChild(0, CV_LIT(BackdropNames::kGlowObject));
        // Two fades running together would both write the grey value of the same material, so the
        // earlier one is stopped first.
        if (glowRoutine != nullptr)
            StopCoroutine(glowRoutine);
        glowRoutine = BackdropAlive(glow) ? StartCoroutine(GlowFadeRoutine(glow)) : nullptr;
        ShowObject(TabChild(0, CV_LIT(BackdropNames::kGlowCover)), true);
    }
    if (BackdropAlive(backdropMaterial))
        backdropMaterial->SetColor(CV_LIT(BackdropNames::kColourProperty), backdropColour);
    // The tab must be active and currentTab updated before markers are placed: UiPanelHelper01
    // searches under currentTab and rejects targets that are not active in the hierarchy.
    ShowObject((*TabInstances())[tab], true);
    currentTab = tab;
    // An empty name hides every marker without dismissing it. This also frees the markers for
    // reuse; without it, showing a name again would put a second marker on the same spot.
    UiPanelHelper01(false, cv::EmptyString());
    ShowMarkersForTab(tab);
}

void SceneCameraBehaviour02::SetUpHomeTab(VexraEngine::Transform* tab)
{
    VexraEngine::Transform* glow = TabChild(0, CV_LIT(BackdropNames::kGlowObject));
    VexraEngine::Transform* cover = TabChild(0, CV_LIT(BackdropNames::kGlowCover));
    if (unlockedTier1)
    {
        const bool available = GlowFeatureAvailable();
        // With the feature available the glow starts at 1, the same level from which
        // GlowFadeRoutine counts down.
        if (VexraEngine::Material* material = RendererMaterial(glow))
            material->SetFloat(HashedNames::Get(HashedNames::kGray), available ? 1.0f : 0.0f);
        ShowObject(cover, !available);
    }
    else
    {
        // Below tier 1 the glow and its cover are destroyed rather than hidden. SelectTab looks
        // them up again only when tier 1 is unlocked.
        DestroyBackdropPart(glow);
        DestroyBackdropPart(cover);
    }
    OfferCompanion(tab, unlockedTier3, false);
    OfferCompanion(tab, unlockedTier2, true);
    if (!StageEventRunning(false))
        DestroyEventContent(tab);
}

// Has three outcomes: below the tier the button is destroyed and the anchor stays as it is;
// unlocked but not in the collection, a locked placeholder is put on the anchor; in the
// collection, the companion itself is attached.
void SceneCameraBehaviour02::OfferCompanion(VexraEngine::Transform* tab, bool unlocked, bool isA)
{
    (void)tab;
    VexraEngine::Transform* button = TabChild(0, isA ? CV_LIT(BackdropNames::kCompanionAButton) : CV_LIT(BackdropNames::kCompanionBButton));
    if (!unlocked)
    {
        DestroyBackdropPart(button);
        return;
    }
    VexraEngine::Transform* anchor = TabChild(0, isA ? CV_LIT(BackdropNames::kCompanionAAnchor) : CV_LIT(BackdropNames::kCompanionBAnchor));
    if (!BackdropAlive(anchor))
    {
        VexraEngine::Debug::LogError(CV_LIT(u"The hub's home tab has no companion anchor"));
        return;
    }
    if (CollectionEntryAbsent(isA ? kCompanionAEntry : kCompanionBEntry))
    {
        auto* handler = BackdropAlive(button) ? button->GetComponent<HubBackdropButton>() : nullptr;
        // The button carries its own locked wording; this makes it the shown text and switches the
        // action code to 14 for companion A or 13 for B.
        if (BackdropAlive(handler))
            handler->Set(handler->lockedText, isA ? kCompanionALockedCode : kCompanionBLockedCode);
        if (VexraEngine::Transform* placeholder = SpawnResource(isA ? CV_LIT(BackdropNames::kCompanionALocked) : CV_LIT(BackdropNames::kCompanionBLocked)))
            PlaceOnAnchor(placeholder, anchor);
    }
    else if (isA)
        AttachCompanionA(anchor);
    else
        AttachCompanionB(anchor);
}

void SceneCameraBehaviour02::SetUpFigureTab(VexraEngine::Transform* tab)
{
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(CV_LIT(BackdropNames::kFigurePrefab));
    if (!BackdropAlive(prefab))
    {
        VexraEngine::Debug::LogError(CV_LIT(u"The hub has no figure prefab"));
        return;
    }
    for (int32_t j = 0; j < 2; ++j)
    {
        VexraEngine::Transform* figure = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab))->get_transform();
        auto* animation = figure->GetComponent<VexraEngine::Animation>();
        if (BackdropAlive(animation))
        {
            // Starts the second figure half a second into the clip, so the pair do not move in
            // step.
            VexraEngine::AnimationState* state = animation->get_Item(CV_LIT(BackdropNames::kFigureAnimation));
            if (state != nullptr)
                state->set_time(static_cast<float>(j) * 0.5f);
        }
        const Vector3f position = (*figurePositions)[j];
        figure->set_position(position);
        figure->set_rotation(VexraEngine::Quaternion::Euler(0.0f, j == 0 ? -110.0f : -150.0f, 0.0f));
        figure->set_localScale(Vector3f(kFigureScale, kFigureScale, kFigureScale));
        if (VexraEngine::Material* shadow = MakeModelShadow(figure))
        {
            // The shadow offset is three times the figure's position. Figure 0 at x 1.98, z 0.62
            // gets 5.94 and 1.86; figure 1 at x 0.476, z 2.026 gets 1.428 and 6.078.
            shadow->SetFloat(CV_LIT(BackdropNames::kShadowOffsetX), position.x * 3.0f);
            shadow->SetFloat(CV_LIT(BackdropNames::kShadowOffsetZ), position.z * 3.0f);
        }
        // Position, rotation and scale were set while the figure had no parent, so it is parented
        // with true to keep that world placement.
        figure->SetParent(tab, true);
    }
}

// Accepts only the objects of tabs 0 and 3: whatever is not the stored home tab is treated as tab
// 3. Children that are absent are skipped.
void SceneCameraBehaviour02::DestroyEventContent(VexraEngine::Transform* tab)
{
    const int32_t index = tab == (*TabInstances())[0] ? 0 : 3;
    DestroyBackdropPart(TabChild(index, CV_LIT(BackdropNames::kEventBanner)));
    DestroyBackdropPart(TabChild(index, CV_LIT(BackdropNames::kEventDecoration)));
}

void SceneCameraBehaviour02::AttachCompanionA(VexraEngine::Transform* anchor)
{
    if (!BackdropAlive(anchor))
        return;
    // Clears the anchor's earlier occupant, such as the locked placeholder, so that a companion
    // attached later replaces it.
    if (anchor->get_childCount() > 0)
        VexraEngine::Object::Destroy(anchor->GetChild(0)->get_gameObject());
    companionA = SpawnResource(CV_LIT(BackdropNames::kCompanionAPrefab));
    if (!companionA)
        return;
    PlaceOnAnchor(companionA, anchor);
    // The controller must be in place before SetCompanionAActive below, which plays one of its
    // states.
    auto* animator = companionA->GetComponent<VexraEngine::Animator>();
    if (BackdropAlive(animator))
        animator->set_runtimeAnimatorController(
            VexraEngine::Resources::Load<VexraEngine::RuntimeAnimatorController>(CV_LIT(BackdropNames::kCompanionAController)));
    MakeModelShadow(companionA);
    SetCompanionAActive(UserCollectionModel::get_Instance()->IsEntryActive(kCompanionAEntry));
}

void SceneCameraBehaviour02::AttachCompanionB(VexraEngine::Transform* anchor)
{
    if (!BackdropAlive(anchor))
        return;
    if (anchor->get_childCount() > 0)
        VexraEngine::Object::Destroy(anchor->GetChild(0)->get_gameObject());
    companionB = SpawnResource(CV_LIT(BackdropNames::kCompanionBPrefab));
    if (!companionB)
        return;
    PlaceOnAnchor(companionB, anchor);
    // Child 0 holds the animated model, while the companion's root is what CompanionBWanderRoutine
    // moves. The resting clip is slowed to 0.3 of its normal speed.
    if (companionB->get_childCount() > 0)
    {
        auto* animation = companionB->GetChild(0)->GetComponent<VexraEngine::Animation>();
        VexraEngine::AnimationState* resting =
            BackdropAlive(animation) ? animation->get_Item(CV_LIT(BackdropNames::kCompanionBResting)) : nullptr;
        if (resting != nullptr)
            resting->set_speed(0.3f);
    }
    MakeModelShadow(companionB);
    SetCompanionBActive(UserCollectionModel::get_Instance()->IsEntryActive(kCompanionBEntry));
}

// Stopping the old coroutine before starting another means repeated calls with true leave one idle
// loop running, and a call with false leaves none.
void SceneCameraBehaviour02::SetCompanionAActive(bool active)
{
    if (!companionA)
        return;
    if (companionARoutine != nullptr)
        StopCoroutine(companionARoutine);
    companionARoutine = nullptr;
    auto* animator = companionA->GetComponent<VexraEngine::Animator>();
    if (active)
        companionARoutine = StartCoroutine(CompanionAIdleRoutine());
    if (BackdropAlive(animator))
        animator->Play(active ? CV_LIT(BackdropNames::kCompanionAAwake) : CV_LIT(BackdropNames::kCompanionAResting));
}

// Works as for companion A, but the clips play on child 0. Deactivating leaves the companion
// wherever its walk was interrupted.
void SceneCameraBehaviour02::SetCompanionBActive(bool active)
{
    if (!companionB)
        return;
    if (companionBRoutine != nullptr)
        StopCoroutine(companionBRoutine);
    companionBRoutine = nullptr;
    if (active)
        companionBRoutine = StartCoroutine(CompanionBWanderRoutine());
    // Without a model child there is nothing to play, and a wander routine just started ends
    // itself after its first wait.
    if (companionB->get_childCount() == 0)
        return;
    auto* animation = companionB->GetChild(0)->GetComponent<VexraEngine::Animation>();
    if (BackdropAlive(animation))
        animation->Play(active ? CV_LIT(BackdropNames::kCompanionBAwake) : CV_LIT(BackdropNames::kCompanionBResting));
}

bool SceneCameraBehaviour02::MarkerShown(int32_t marker)
{
    auto* collection = UserCollectionModel::get_Instance();
    switch (marker)
    {
    case 0: return unlockedTier1 && GlowFeatureAvailable();
    // The marker stays until companion B is both in the collection and seen: level -1 shows it,
    // level 3 with preference 0 still shows it, and level 3 with preference 1 hides it. Case 2
    // applies the same rule to companion A, with tier 2.
    case 1:
        return unlockedTier3 && (collection->GetLevel(kCompanionBEntry) == -1 ||
                                 VexraEngine::PlayerPrefs::GetInt(CV_LIT(BackdropNames::kCompanionBSeenPref), 0) == 0);
    case 2:
        return unlockedTier2 && (collection->GetLevel(kCompanionAEntry) == -1 ||
                                 VexraEngine::PlayerPrefs::GetInt(CV_LIT(BackdropNames::kCompanionASeenPref), 0) == 0);
    default:
        // The timed tasks, the counter and the list the other markers follow are not kept by the
        // player's stores yet: those markers stay hidden.
        return false;
    }
}

// Pass the current tab: the rows are filtered by the argument, but UiPanelHelper01 looks for the
// targets under currentTab.
void SceneCameraBehaviour02::ShowMarkersForTab(int32_t tab)
{
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kBackdropMarkers)); ++i)
        if (kBackdropMarkers[i].tab == tab && MarkerShown(i))
            UiPanelHelper01(true, BackdropMarkerName(i));
}

VexraEngine::Transform* SceneCameraBehaviour02::FindInActiveTab(cv::Str path)
{
    VexraEngine::Transform* root = (*TabInstances())[0];
    for (int32_t i = 0; i < kTabCount; ++i)
    {
        VexraEngine::Transform* candidate = (*TabInstances())[i];
        // Tests the tab's own active flag, so the shown tab is still found while a parent object
        // is inactive.
        if (BackdropAlive(candidate) && candidate->get_gameObject()->get_activeSelf())
        {
            root = candidate;
            break;
        }
    }
    return BackdropAlive(root) ? TransformPathHelper::FindChild(root, path) : nullptr;
}

// Follows currentTab rather than the active flags. That is 0 until the first selection, and the
// result is null while the tab has no object.
VexraEngine::Transform* SceneCameraBehaviour02::GetCurrentMarkerRoot() { return TabChild(currentTab, CV_LIT(BackdropNames::kMarkerRoot)); }

// Switches the markers' common parent only; their own active flags and the dismissed list stay as
// they are.
void SceneCameraBehaviour02::SetMarkerContainerActive(bool active) { ShowObject(markerContainer, active); }

void SceneCameraBehaviour02::HideMarkerForCode(int32_t code)
{
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kBackdropMarkers)); ++i)
        if (code != 0 && (kBackdropMarkers[i].codes[0] == code || kBackdropMarkers[i].codes[1] == code))
        {
            // The name is recorded as dismissed even if its marker is not showing at the moment.
            // Returning at once is enough, since no code appears in two rows.
            UiPanelHelper01(false, BackdropMarkerName(i));
            return;
        }
}

// The container's children act as a pool: hiding deactivates a marker, and showing reuses an
// inactive one before creating another.
void SceneCameraBehaviour02::UiPanelHelper01(bool show, cv::Str name)
{
    if (!markerContainer)
        return;
    VexraEngine::Transform* container = markerContainer;
    const int32_t count = container->get_childCount();
    if (!show)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            VexraEngine::Transform* marker = container->GetChild(i);
            if (cv::Str::IsNullOrEmpty(name) || marker->get_name() == name)
                marker->get_gameObject()->SetActive(false);
        }
        // Only a hide with a name is remembered, so clearing all the markers on a tab change does
        // not stop them from coming back.
        if (!cv::Str::IsNullOrEmpty(name) && dismissedMarkers != nullptr && !dismissedMarkers->Contains(name))
            dismissedMarkers->Add(name);
        return;
    }
    if (cv::Str::IsNullOrEmpty(name) || (dismissedMarkers != nullptr && dismissedMarkers->Contains(name)))
        return;
    VexraEngine::Transform* root = GetCurrentMarkerRoot();
    VexraEngine::Transform* target = BackdropAlive(root) ? root->Find(name) : nullptr;
    // A target that is missing or inactive gets no marker, so the content can suppress one by
    // deactivating its named child.
    if (!BackdropAlive(target) || !target->get_gameObject()->get_activeInHierarchy())
        return;
    VexraEngine::Transform* marker = nullptr;
    for (int32_t i = 0; i < count && marker == nullptr; ++i)
        if (!container->GetChild(i)->get_gameObject()->get_activeSelf())
            marker = container->GetChild(i);
    if (marker == nullptr)
    {
        if (!markerPrefab)
            return;
        marker = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(markerPrefab.Get(), container))->get_transform();
    }
    // The name is the key by which a later hide finds this marker, so a reused one must be
    // renamed. The position is copied once and does not follow the target afterwards.
    marker->set_name(name);
    marker->set_position(target->get_position());
    marker->get_gameObject()->SetActive(true);
}

cv::Coroutine SceneCameraBehaviour02::GlowFadeRoutine(VexraEngine::Transform* glow)
{
    VexraEngine::Material* material = RendererMaterial(glow);
    if (glowParticles)
    {
        glowParticles->set_position(glow->get_position() + Vector3f(0.0f, kGlowParticleLift, 0.0f));
        auto* particles = glowParticles->GetComponent<VexraEngine::ParticleSystem>();
        if (BackdropAlive(particles))
            particles->Play();
    }
    float level = 1.0f;
    while (level > 0.0f)
    {
        // At 0.5 per second the level falls from 1 to 0 in about two seconds, whatever the frame
        // rate.
        level -= VexraEngine::Time::get_deltaTime() * kGlowFadeRate;
        // Checked on every frame, because the glow can be destroyed while the fade is suspended.
        if (BackdropAlive(material))
            material->SetFloat(HashedNames::Get(HashedNames::kGray), level);
        co_yield nullptr;
    }
}

cv::Coroutine SceneCameraBehaviour02::CompanionAIdleRoutine()
{
    if (!companionA)
        co_return;
    for (;;)
    {
        co_yield cv::New<VexraEngine::WaitForSeconds>(VexraEngine::Random::Range(3.0f, 8.0f));
        // The companion may have gone during the wait, so it is tested again before use.
        if (!companionA)
            co_return;
        auto* animator = companionA->GetComponent<VexraEngine::Animator>();
        // The upper bound is exclusive, so the picks are 0 to 3, matching the four idle states
        // idle0 to idle3.
        const int32_t pick = VexraEngine::Random::Range(0, 4);
        const cv::Str variant = cv::Concat({CV_LIT(BackdropNames::kCompanionAIdlePrefix), cv::DecimalText(pick)});
        if (BackdropAlive(animator))
            animator->CrossFade(variant, 0.3f);
    }
}

cv::Coroutine SceneCameraBehaviour02::CompanionBWanderRoutine()
{
    if (!companionB)
        co_return;
    for (;;)
    {
        co_yield cv::New<VexraEngine::WaitForSeconds>(VexraEngine::Random::Range(1.0f, 2.0f));
        if (!companionB || companionB->get_childCount() == 0)
            co_return;
        auto* animation = companionB->GetChild(0)->GetComponent<VexraEngine::Animation>();
        // Picks a point within 0.6 of the anchor and flattens it to the ground plane. Targets are
        // in the anchor's local space, so the walks do not drift away from it.
        Vector3f target = VexraEngine::Random::get_insideUnitSphere() * 0.6f;
        target.y = 0.0f;
        float elapsed = 0.0f;
        bool arrived = false;
        if (BackdropAlive(animation))
            animation->Play(CV_LIT(BackdropNames::kCompanionBWalk));
        while (elapsed < 2.0f)
        {
            if (!companionB)
                co_return;
            const float dt = VexraEngine::Time::get_deltaTime();
            const Vector3f local = companionB->get_localPosition();
            const Vector3f delta = target - local;
            // At 0.8 units per second the longest walk, 1.2 units across the circle, takes 1.5
            // seconds and so fits the two-second leg.
            companionB->set_localPosition(VexraEngine::Vector3::MoveTowards(local, target, dt * 0.8f));
            // The offset was taken before the move, so arrival is noticed on the frame after the
            // last step. The test also keeps a zero direction out of LookRotation.
            if (delta.x != 0.0f || delta.y != 0.0f || delta.z != 0.0f)
                companionB->set_rotation(VexraEngine::Quaternion::Lerp(
                    companionB->get_rotation(), VexraEngine::Quaternion::LookRotation(delta), dt * 4.0f));
            else if (!arrived)
            {
                // Makes the awake clip start once on arrival instead of restarting on each
                // remaining frame of the leg.
                arrived = true;
                if (BackdropAlive(animation))
                    animation->Play(CV_LIT(BackdropNames::kCompanionBAwake));
            }
            elapsed += dt;
            co_yield nullptr;
        }
        // Covers a leg that ran out before arrival was noticed, so the walk clip does not go on
        // during the next wait.
        if (BackdropAlive(animation))
            animation->Play(CV_LIT(BackdropNames::kCompanionBAwake));
    }
}

// HubBackdropRun is declared in its own header but registered here with the other two; a further
// backdrop class needs its own line.
void RegisterHubBackdropClasses(cv::Image* image)
{
    cv::RegisterClass<HubBackdropButton>(image);
    cv::RegisterClass<SceneCameraBehaviour02>(image);
    cv::RegisterClass<HubBackdropRun>(image);
}
}  // namespace Game
