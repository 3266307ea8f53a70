// The hub menu's operations that serve the guide: markers pointing at hub buttons and the buttons
// a finished guide track unlocks.
#include "Game/UI/Hub/HubMenuPanel.h"

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/UI/PlayHud/FollowTargetHud.h"
#include "Game/UI/Hub/HubButtonDescriptor.h"
#include "Game/UI/Hub/HubMenuParts.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UITweener.h"

namespace Game
{
namespace
{
// The list is created on the first dismissal, so a null list means that nothing has been dismissed
// yet.
bool Dismissed(cv::List<cv::Str>* names, cv::Str name)
{
    return names != nullptr && names->Contains(name);
}

// Gives null for a marker without the follow component, which then matches no button in
// SetGuideMarker.
VexraEngine::Transform* MarkerTarget(VexraEngine::Transform* marker)
{
    auto* holder = marker->GetComponent<UIFollowTargetHud>();
    return holder != nullptr ? holder->target : nullptr;
}
}  // namespace

// Any page number outside the children falls back to child 0: with four children, page 99 gives
// index 0. Null comes back only when there is no root or it has no children.
VexraEngine::Transform* HubMenuPanel::PageRoot(int32_t page)
{
    if (pagesRoot.IsNull() || pagesRoot->get_childCount() == 0)
        return nullptr;
    const int32_t index = page >= 0 && page < pagesRoot->get_childCount() ? page : 0;
    return pagesRoot->GetChild(index);
}

// Passes null through, so it can wrap PageRoot without a check in between.
VexraEngine::Transform* HubMenuPanel::ButtonRoot(VexraEngine::Transform* page)
{
    return page != nullptr ? page->Find(HubMenuParts::Text(kButtonRootChild)) : nullptr;
}

// Lets a dismissed marker be shown again; until then SetGuideMarker ignores requests to show that
// name. The result tells whether the name was on the list. Dismissed is false for a null list, so
// the removal below has a list to work on.
bool HubMenuPanel::ClearMarkerDismissal(cv::Str name)
{
    if (!Dismissed(dismissedMarkers, name))
        return false;
    dismissedMarkers->Remove(name);
    return true;
}

void HubMenuPanel::SetGuideMarker(bool show, cv::Str name)
{
    if (markerRoot.IsNull())
        return;
    VexraEngine::Transform* container = markerRoot.Get();
    // Hiding without a name turns off all markers and records no dismissal, so each can be shown
    // again later.
    if (!show && cv::Str::IsNullOrEmpty(name))
    {
        for (int32_t i = 0; i < container->get_childCount(); ++i)
            container->GetChild(i)->get_gameObject()->SetActive(false);
        return;
    }
    if (show && Dismissed(dismissedMarkers, name))
        return;
    // Names are looked up under the current page only; a button that exists just on another page
    // is not found.
    cv::Ref<VexraEngine::Transform> root(ButtonRoot(PageRoot(currentPage)));
    if (root.IsNull())
        return;
    cv::Ref<VexraEngine::Transform> button(root->Find(name));
    if (!show)
    {
        for (int32_t i = 0; i < container->get_childCount(); ++i)
        {
            VexraEngine::Transform* marker = container->GetChild(i);
            if (button.IsNull() || MarkerTarget(marker) != button.Get())
                continue;
            marker->get_gameObject()->SetActive(false);
            if (dismissedMarkers == nullptr)
                dismissedMarkers = cv::New<cv::List<cv::Str>>();
            // Recorded only once a marker aimed at this button has been found, so hiding a button
            // that never had one does not block a later show.
            dismissedMarkers->Add(name);
            return;
        }
        return;
    }
    // A marker is placed only on a button that is really visible, its parents included.
    if (button.IsNull() || !button->get_gameObject()->get_activeInHierarchy())
        return;
    // Switched-off markers are reused before a new one is made, so the container grows only when
    // all existing ones are in use.
    VexraEngine::Transform* marker = GameSceneManager::FindFirstInactiveChild(container);
    if (marker == nullptr)
    {
        if (markerPrefab.IsNull())
            return;
        marker = NGUI::NGUITools::AddChild(container->get_gameObject(), markerPrefab.Get())->get_transform();
    }
    // Set before the marker is switched on, replacing the target of its earlier use; a later hide
    // finds the marker by this value.
    if (auto* holder = marker->GetComponent<UIFollowTargetHud>())
        holder->target = button.Get();
    if (auto* tween = marker->GetComponent<NGUI::UITweener>())
        tween->Play(true);
    marker->get_gameObject()->SetActive(true);
}

// Works on page 0 whatever page is current. Button and icon are handled separately, so a missing
// button does not keep the icon from being added.
void HubMenuPanel::PrepareTrackButton(const char16_t* buttonPath, const char16_t* captionKey, int32_t action,
                                      const char16_t* iconChild)
{
    VexraEngine::Transform* main = PageRoot(0);
    if (main == nullptr)
        return;
    cv::Ref<VexraEngine::Transform> button(main->Find(HubMenuParts::Text(buttonPath)));
    if (!button.IsNull())
    {
        // An existing descriptor is reused, so a repeated call overwrites its values and does not
        // add a second component.
        HubButtonDescriptor* descriptor = button->GetComponent<HubButtonDescriptor>();
        if (descriptor == nullptr)
            descriptor = button->get_gameObject()->AddComponent<HubButtonDescriptor>();
        descriptor->captionKey = HubMenuParts::Text(captionKey);
        descriptor->action = action;
        button->get_gameObject()->SetActive(true);
    }
    cv::Ref<VexraEngine::Transform> place(main->Find(HubMenuParts::Text(iconChild)));
    // A place that already has a child is left alone, which keeps repeated calls from stacking
    // icons.
    if (place.IsNull() || place->get_childCount() > 0)
        return;
    auto* icon = VexraEngine::Resources::Load<VexraEngine::GameObject>(HubMenuParts::Text(kNewFeatureIcon));
    if (icon != nullptr)
        NGUI::NGUITools::AddChild(place->get_gameObject(), icon);
}

void HubMenuPanel::PrepareTrack1Button()
{
    PrepareTrackButton(kTrack1Button, kTrack1CaptionKey, kTrack1Action, kTrack1IconChild);
}

void HubMenuPanel::PrepareTrack2Button()
{
    PrepareTrackButton(kTrack2Button, kTrack2CaptionKey, kTrack2Action, kTrack2IconChild);
}
}  // namespace Game
