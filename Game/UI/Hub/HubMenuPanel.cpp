// The hub menu's pages: navigation, locks, dots, facility labels, the speech bubble and the label
// flash (HubMenuPanel.h).
#include "Game/UI/Hub/HubMenuPanel.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/PlayHud/FollowTargetHud.h"
#include "Game/UI/Hub/HubMenuParts.h"
#include "Game/UI/Hub/HubSceneParts.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWidget.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{

namespace
{

// Passes a null holder through as null, so child lookups can be nested and only the final result
// needs a test.
template <class Part>
Part* PartAt(VexraEngine::Transform* holder)
{
    return holder != nullptr ? holder->GetComponent<Part>() : nullptr;
}

void SetActive(VexraEngine::Transform* holder, bool on)
{
    if (holder != nullptr)
        holder->get_gameObject()->SetActive(on);
}

VexraEngine::ParticleSystem* MarkerParticles(VexraEngine::Transform* marker)
{
    return marker != nullptr ? marker->GetComponentInChildren<VexraEngine::ParticleSystem>() : nullptr;
}

// The label at child 0 of child 0 (a label object's and the bubble's text).
NGUI::UILabel* InnerLabel(VexraEngine::Transform* holder) { return PartAt<NGUI::UILabel>(ScreenParts::ChildAt(ScreenParts::ChildAt(holder, 0), 0)); }

const ColorRGBAf kLockedColour(1.0f, 0.2f, 0.0f, 1.0f);
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Activates the party that belongs to the page and rebuilds the unit views across a frame: the old
// views are cleared first, the new ones shown after the yield. The panel may be gone by then,
// hence the test on self.
cv::Coroutine SwitchPartySteps(HubMenuPanel* panel)
{
    cv::Ref<HubMenuPanel> self(panel);
    const int32_t page = self->currentPage;
    // Page 1 takes index 6, page 2 index 3 and the outside page index 2; pages 0 and 3 both fall
    // through to index 1.
    const int32_t index = page == 1 ? 6 : page == 2 ? 3 : page == HubMenuPanel::kOutsidePage ? 2 : 1;
    UnitRosterManager::get_Instance()->ActivateParty(index, 0, false, true);
    if (!self->pageBackdrop.IsNull())
        self->pageBackdrop->ClearUnitViews();
    co_yield nullptr;
    if (self.IsNull())
        co_return;
    // Reads the live page, not the copy taken at the start, because the player may have moved on
    // during the frame. Page 1 and the outside page show no party units.
    if (self->currentPage != 1 && self->currentPage != HubMenuPanel::kOutsidePage && !self->pageBackdrop.IsNull())
        self->pageBackdrop->ShowPartyUnits();
}

// Shows the facility labels, holds them, fades them out and switches them off. The panel is tested
// after every yield because it can disappear during a wait.
cv::Coroutine LabelFlashSteps(HubMenuPanel* panel)
{
    cv::Ref<HubMenuPanel> self(panel);
    co_yield nullptr;
    if (self.IsNull())
        co_return;
    // A locked page gets neither particles nor labels, but the hold and fade still run to the end,
    // so the hold time is reset and the handle cleared in the same way.
    if (!self->currentPageLocked)
    {
        if (VexraEngine::ParticleSystem* particles = MarkerParticles(self->pageMarker.Get()))
        {
            const ColorRGBAf theme = self->hubScene.IsNull() ? kWhite : self->hubScene->GetThemeColour();
            // Comes to twice the square of the channel: 0.25 becomes 0.125, 0.5 stays 0.5 and 1.0
            // becomes 2.0. Dark channels get darker and bright ones brighter, which strengthens
            // the theme colour.
            auto channel = [](float c) { return (2.0f * c) * (2.0f * c) * 0.5f; };
            particles->get_main().set_startColor(VexraEngine::ParticleSystem::MinMaxGradient(
                ColorRGBAf(channel(theme.r), channel(theme.g), channel(theme.b), 0.9f)));
            particles->Play();
        }
        self->ShowFacilityLabels(true);
    }
    co_yield cv::New<VexraEngine::WaitForSeconds>(static_cast<float>(self->labelHoldSeconds));
    if (self.IsNull())
        co_return;
    // Back to one second once the wait is over, so a longer hold set beforehand serves a single
    // flash.
    self->labelHoldSeconds = 1;
    float faded = 0.0f;
    while (true)
    {
        // Grows by 3 per second, so the fade takes a third of a second: at 60 frames per second
        // each step is 0.05, about 20 frames in all.
        faded += 3.0f * VexraEngine::Time::get_deltaTime();
        VexraEngine::Transform* root = self->labelRoot.IsNull() ? nullptr : self->labelRoot.Get();
        for (int32_t i = 0; root != nullptr && i < root->get_childCount(); ++i)
            if (root->GetChild(i)->get_gameObject()->get_activeSelf())
                if (auto* widget = root->GetChild(i)->GetComponent<NGUI::UIWidget>())
                    widget->set_alpha(1.0f - faded);
        // Switching the labels off makes them free for reuse by the next ShowFacilityLabels.
        // Clearing the handle tells Refresh that there is no flash left to stop.
        if (faded >= 1.0f)
        {
            self->ShowFacilityLabels(false);
            self->labelFlashRoutine = nullptr;
            co_return;
        }
        co_yield nullptr;
        if (self.IsNull())
            co_return;
    }
}

// One round of the bubble: short wait, show, long wait, hide, then perhaps a new round. Each round
// is a coroutine of its own, and bubbleRoutine holds the one StopSpeechBubble has to stop.
cv::Coroutine SpeechBubbleSteps(HubMenuPanel* panel)
{
    cv::Ref<HubMenuPanel> self(panel);
    co_yield self->shortWait;
    if (self.IsNull())
        co_return;
    // Created on first use and kept; later rounds only switch the same object on and off.
    if (self->speechBubble.IsNull())
        self->speechBubble = UIManager::GetInstance()->CreateUnderRoot(HubMenuParts::Text(HubMenuPanel::kBubblePrefab));
    VexraEngine::Transform* bubble = self->speechBubble.IsNull() ? nullptr : self->speechBubble.Get();
    if (bubble == nullptr)
        co_return;
    // Alternates between 0 and 1, so successive rounds use the two anchors in turn.
    self->bubbleSlot = (self->bubbleSlot + 1) % 2;
    if (auto* follow = bubble->GetComponent<UIFollowTargetHud>())
        if (!self->hubScene.IsNull())
            follow->target = self->hubScene->GetBubbleAnchor(self->bubbleSlot);
    if (NGUI::UILabel* label = InnerLabel(bubble))
        label->set_text(Localization::Get(
            cv::Concat({HubMenuParts::Text(HubMenuPanel::kBubbleKeyPrefix),
                        cv::DecimalText(VexraEngine::Random::Range(0, HubMenuPanel::kBubbleTexts))})));
    SetActive(bubble, true);
    co_yield self->longWait;
    if (self.IsNull())
        co_return;
    if (!self->speechBubble.IsNull())
        SetActive(self->speechBubble.Get(), false);
    // Cleared before the draw: unless the draw gives 1 the chain ends here with a null handle, and
    // no bubble comes until ShowPage is next called for page 1.
    self->bubbleRoutine = nullptr;
    if (VexraEngine::Random::Range(0, 2) == 1)
        self->bubbleRoutine = self->StartCoroutine(PlayRoutine::Make(SpeechBubbleSteps(self.Get())));
}
}  // namespace

// Finds both scene partners by tag. Either may stay null, and the methods that use them test for
// that. The two wait objects are made once here and shared by all bubble rounds, so Awake must run
// before the first bubble.
void HubMenuPanel::Awake()
{
    cv::Ref<VexraEngine::GameObject> controller(VexraEngine::GameObject::FindWithTag(cv::Str(kControllerTag)));
    pageBackdrop = controller.IsNull() ? nullptr : controller->GetComponent<UiAnimatorBehaviour02>();
    cv::Ref<VexraEngine::GameObject> scene(VexraEngine::GameObject::FindWithTag(cv::Str(kHubSceneTag)));
    hubScene = scene.IsNull() ? nullptr : scene->GetComponent<SceneAnimLogic03>();
    shortWait = cv::New<VexraEngine::WaitForSeconds>(0.5f);
    longWait = cv::New<VexraEngine::WaitForSeconds>(3.0f);
}

// The last page, a negative number and the outside page all lead to 0.
int32_t HubMenuPanel::NextPage(int32_t page) { return page >= 0 && page < kPageCount - 1 ? page + 1 : 0; }

// Page 0 wraps to the last page. Without the first test, page 99 would give 98, which is no page.
int32_t HubMenuPanel::PreviousPage(int32_t page)
{
    // Page 99 lies outside the cycle: back from it, like forward, is page 0.
    if (page == kOutsidePage)
        return 0;
    return page <= 0 ? kPageCount - 1 : page - 1;
}

// The two wraps are tested first because plain comparison would turn them round: with four pages,
// 3 to 0 is a step forward (1), though 0 is the smaller number. Staying on the same page also
// gives 1.
int32_t HubMenuPanel::PageDirection(int32_t from, int32_t to)
{
    if (from == kPageCount - 1 && to == 0)
        return 1;
    if (from == 0 && to == kPageCount - 1)
        return -1;
    return to < from ? -1 : 1;
}

// The page number is changed first, since ShowPage lays everything out from currentPage. The root
// switched off here is switched on again by ShowPage.
void HubMenuPanel::ShowNextPage()
{
    currentPage = NextPage(currentPage);
    SetActive(pagesRoot.IsNull() ? nullptr : pagesRoot.Get(), false);
    if (!pageBackdrop.IsNull())
        pageBackdrop->PlayPageTransition(currentPage, 1);
    ShowPage(1);
}

// The direction is fixed at -1, so the wrap from page 0 to the last page also moves backwards.
void HubMenuPanel::ShowPreviousPage()
{
    currentPage = PreviousPage(currentPage);
    SetActive(pagesRoot.IsNull() ? nullptr : pagesRoot.Get(), false);
    if (!pageBackdrop.IsNull())
        pageBackdrop->PlayPageTransition(currentPage, -1);
    ShowPage(-1);
}

void HubMenuPanel::GoToPage(int32_t page)
{
    SetActive(pagesRoot.IsNull() ? nullptr : pagesRoot.Get(), false);
    // Must be worked out before currentPage is overwritten; afterwards both ends would be the same
    // page and the result would always be 1.
    const int32_t direction = PageDirection(currentPage, page);
    currentPage = page;
    if (!pageBackdrop.IsNull())
        pageBackdrop->PlayPageTransition(page, direction);
    ShowPage(direction);
}

VexraEngine::Transform* HubMenuPanel::LockMark(VexraEngine::Transform* root)
{
    return root != nullptr ? root->Find(HubMenuParts::Text(kLockChild)) : nullptr;
}

// Lays out the pages for currentPage, which the caller has already set; direction only decides
// where the root starts. It then switches the party, updates the dots and restarts or ends the
// speech bubble. Without a pages root none of this happens.
void HubMenuPanel::ShowPage(int32_t direction)
{
    VexraEngine::Transform* root = pagesRoot.IsNull() ? nullptr : pagesRoot.Get();
    if (root == nullptr)
        return;
    SetActive(root, true);
    VexraEngine::Transform* marker = pageMarker.IsNull() ? nullptr : pageMarker.Get();
    // Stopped while the marker changes page; LabelFlashSteps plays the particles again if the page
    // is unlocked.
    if (VexraEngine::ParticleSystem* particles = MarkerParticles(marker))
        particles->Stop();
    const int32_t c = currentPage;
    // Neighbours wrap round: with four pages, page 0 has 3 before it and 1 after it, and page 3
    // has 2 and 0.
    const int32_t previous = c - 1 < 0 ? kPageCount - 1 : c - 1;
    const int32_t next = c >= kPageCount - 1 ? 0 : c + 1;
    for (int32_t i = 0; i < root->get_childCount(); ++i)
    {
        VexraEngine::Transform* page = root->GetChild(i);
        // Has to run before the current page's lock mark is read below, as it switches that mark
        // on or off.
        RefreshPageLock(i, page);
        if (i == c)
        {
            SetActive(page, true);
            page->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
            page->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
            if (marker != nullptr)
            {
                // With false the marker keeps its local values under the new parent, not its place
                // in the world; the height is then set relative to the page.
                marker->SetParent(page, false);
                marker->set_localPosition(Vector3f(0.0f, kMarkerHeight, 0.0f));
            }
            VexraEngine::Transform* lock = LockMark(page);
            // Active in the hierarchy needs the root and the page switched on as well, so both are
            // activated before this read.
            currentPageLocked = lock != nullptr && lock->get_gameObject()->get_activeInHierarchy();
        }
        else if (i == previous || i == next)
        {
            // The neighbours stay visible at the sides, scaled by kSidePageScale; all other pages
            // are switched off.
            SetActive(page, true);
            page->set_localPosition(Vector3f(i == previous ? -kPageOffset : kPageOffset, 0.0f, 0.0f));
            page->set_localScale(Vector3f(kSidePageScale, kSidePageScale, kSidePageScale));
        }
        else
            SetActive(page, false);
    }
    // Starts the root one page offset to the side: direction 1 puts it at +kPageOffset, so the new
    // current page appears where a next page sits.
    root->set_localPosition(Vector3f(kPageOffset * static_cast<float>(direction), 0.0f, 0.0f));
    // Guided play keeps whatever party is active.
    if (!SceneObjectController::IsGuidedPlay())
        StartCoroutine(PlayRoutine::Make(SwitchPartySteps(this)));
    if (VexraEngine::Transform* dots = pageDots.IsNull() ? nullptr : pageDots.Get())
    {
        VexraEngine::Transform* first = ScreenParts::ChildAt(dots, 0);
        for (int32_t j = 0; j < kPageCount && first != nullptr; ++j)
        {
            VexraEngine::Transform* dot = ScreenParts::ChildAt(dots, j);
            // Missing dots are copied from the first, so at least one must be there as a template.
            // Later calls find the full row and only place and colour it.
            if (dot == nullptr)
                dot = NGUI::NGUITools::AddChild(dots->get_gameObject(), first->get_gameObject())->get_transform();
            dot->set_localPosition(GameSceneManager::CenteredRowOffset(kPageCount, j, kDotSpacing));
            if (auto* sprite = dot->GetComponent<NGUI::UISprite>())
                sprite->set_color(j == c ? kWhite : inactiveDotColour);
        }
    }
    // Stopped first in every case, so a second bubble chain cannot run beside the old one, and
    // leaving page 1 also hides its bubble.
    StopSpeechBubble();
    if (currentPage == 1)
        bubbleRoutine = StartCoroutine(PlayRoutine::Make(SpeechBubbleSteps(this)));
}

// Hands kPage1LevelDefault to the table as the value for a key that is not there yet; Page2Level
// passes no default.
int32_t HubMenuPanel::Page1Level()
{
    return CommonUtil::ToInt(
        ModelTable::get_Instance()->GetOrCreate(HubMenuParts::Text(kPage1LevelKey), cv::BoxValue<int32_t>(kPage1LevelDefault)));
}

int32_t HubMenuPanel::Page2Level()
{
    return ValueConvert::ToInt(ModelTable::get_Instance()->GetValueOrEmpty(HubMenuParts::Text(kPage2LevelKey)));
}

// Page 3 needs at least as many positive entries as there are areas of kind kBoxCategory: with 5
// such areas, 4 entries are short and 5 are enough. With no such area the page is never short.
bool HubMenuPanel::Page3Short()
{
    int32_t areas = 0;
    for (AreaRecord* area : *MasterDataRegistry::get_Instance()->get_AreaTable()->GetAll())
        if (area->areaKind == kBoxCategory)
            ++areas;
    return PrizeBoxData::get_Instance()->CountPositiveEntries() < areas;
}

// Works out whether a page is locked and sets its lock mark, text, icon and caption to match. Page
// 0 has no lock and is left untouched.
void HubMenuPanel::RefreshPageLock(int32_t page, VexraEngine::Transform* root)
{
    if (page <= 0 || root == nullptr)
        return;
    VexraEngine::Transform* lock = LockMark(root);
    NGUI::UILabel* lockText = PartAt<NGUI::UILabel>(ScreenParts::ChildAt(lock, 0));
    // Emptied first, so that a page which is now unlocked or no longer current does not keep an
    // old text.
    if (lockText != nullptr)
        lockText->set_text(cv::EmptyString());
    bool locked = false;
    cv::Str text = cv::EmptyString();
    if (page <= kPageCount - 1)
    {
        const int32_t leaderLevel = UnitRosterManager::get_Instance()->GetLeaderLevel();
        if (page == 1 || page == 2)
        {
            const int32_t required = page == 1 ? Page1Level() : Page2Level();
            locked = leaderLevel < required;
            if (locked)
                text = cv::Format(Localization::Get(HubMenuParts::Text(kLevelLockKey)), required);
        }
        else
        {
            locked = Page3Short();
            if (locked)
                text = Localization::Get(HubMenuParts::Text(kAreaLockKey));
        }
    }
    // Only the current page spells out the reason; locked side pages show just the mark and the
    // colour.
    if (locked && page == currentPage && lockText != nullptr)
        lockText->set_text(text);
    SetActive(lock, locked);
    // A page past the last one is not locked but has no sprite of its own: with four pages, child
    // 4 gets the locked sprite in white and no lock mark.
    const bool ownSprite = !locked && page <= kPageCount - 1;
    const cv::Str sprite = ownSprite ? cv::Concat({HubMenuParts::Text(kPageSpritePrefix), cv::DecimalText(page)}) : HubMenuParts::Text(kLockedSprite);
    const ColorRGBAf colour = locked ? kLockedColour : kWhite;
    if (auto* icon = PartAt<NGUI::UISprite>(ScreenParts::ChildAt(root, 0)))
    {
        icon->set_spriteName(sprite);
        icon->set_color(colour);
    }
    if (auto* caption = PartAt<NGUI::UILabel>(ScreenParts::ChildAt(root, 1)))
        caption->set_color(colour);
}

// Renews locks without moving pages; the child index serves as the page number.
void HubMenuPanel::RefreshPageLocks()
{
    VexraEngine::Transform* root = pagesRoot.IsNull() ? nullptr : pagesRoot.Get();
    for (int32_t i = 0; root != nullptr && i < root->get_childCount(); ++i)
        RefreshPageLock(i, root->GetChild(i));
}

// For calls that are to be recorded with the UI manager as 1 or 0. The label flash uses
// ShowFacilityLabels directly and so leaves no record.
void HubMenuPanel::ShowLabels(bool show)
{
    UIManager::GetInstance()->RecordCall(kMenuLabelsCall, show ? 1 : 0, 0);
    ShowFacilityLabels(show);
}

// Gives each visible facility a label that follows it, taking labels from the switched-off
// children of labelRoot. Hiding switches them all off, needs no hub scene and makes them available
// again.
void HubMenuPanel::ShowFacilityLabels(bool show)
{
    VexraEngine::Transform* root = labelRoot.IsNull() ? nullptr : labelRoot.Get();
    if (root == nullptr)
        return;
    if (!show)
    {
        for (int32_t i = 0; i < root->get_childCount(); ++i)
            SetActive(root->GetChild(i), false);
        return;
    }
    cv::Ref<VexraEngine::Transform> facilities(hubScene.IsNull() ? nullptr : hubScene->GetFacilityRoot());
    if (facilities.IsNull())
        return;
    for (int32_t i = 0; i < facilities->get_childCount(); ++i)
    {
        VexraEngine::Transform* facility = facilities->GetChild(i);
        if (!facility->get_gameObject()->get_activeInHierarchy())
            continue;
        VexraEngine::Transform* label = GameSceneManager::FindFirstInactiveChild(root);
        if (label == nullptr)
        {
            // Ends the whole pass: with no free label and no prefab, the remaining facilities
            // could get none either.
            if (labelPrefab.IsNull())
                return;
            label = NGUI::NGUITools::AddChild(root->get_gameObject(), labelPrefab.Get())->get_transform();
        }
        if (auto* follow = label->GetComponent<UIFollowTargetHud>())
            follow->target = facility;
        // A reused label comes back from the fade with no alpha left and would stay invisible
        // without this.
        if (auto* widget = label->GetComponent<NGUI::UIWidget>())
            widget->set_alpha(1.0f);
        // Also marks the label as taken, since the search for the next facility looks for an
        // inactive child.
        SetActive(label, true);
        if (NGUI::UILabel* text = InnerLabel(label))
        {
            auto* named = facility->GetComponent<HubFacility>();
            // A facility without a name component gets an empty text; otherwise a reused label
            // would show the name of its earlier facility.
            text->set_text(named != nullptr ? Localization::Get(named->nameKey) : cv::Str(cv::EmptyString()));
        }
    }
}

// Does nothing until the session is ready. The flash starts only when no popup is open, while the
// notice on page 0 is updated either way.
void HubMenuPanel::Refresh()
{
    if (!ServerSession::get_Instance()->IsReady())
        return;
    if (PopupManager::GetInstance()->GetOpenPopupCount() == 0)
    {
        // A flash still running is stopped first, or two coroutines would fade the same labels at
        // once.
        if (labelFlashRoutine != nullptr)
            StopCoroutine(labelFlashRoutine);
        labelFlashRoutine = StartCoroutine(PlayRoutine::Make(LabelFlashSteps(this)));
    }
    if (currentPage == 0 && !hubScene.IsNull())
        hubScene->SetNoticeActive(UserCollectionModel::get_Instance()->IsEntryActive(1));
}

// A null handle means no round is running, and a finished round has already hidden its bubble. A
// round stopped halfway never reaches its own hide step, so the bubble is switched off here.
void HubMenuPanel::StopSpeechBubble()
{
    if (bubbleRoutine == nullptr)
        return;
    StopCoroutine(bubbleRoutine);
    bubbleRoutine = nullptr;
    if (!speechBubble.IsNull())
        SetActive(speechBubble.Get(), false);
}
}  // namespace Game
