// The hub's map panel over the generated map, its count bars, the banner, the text box and the
// overlay object (UIManager.h, "The map panel, the banner, the text box and the overlay").
#include "Game/UI/Manager/UIManager.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/Hub/GeneratedTextureView.h"
#include "Game/UI/Hub/HubHudParts.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
// The view sits on the first child of the panel's first child. A null panel passes through the
// helpers as null, so callers may hand over GetMapPanel's result unchecked.
GeneratedTextureView* MapViewOf(VexraEngine::Transform* panel)
{
    return HubHud::ComponentOf<GeneratedTextureView>(HubHud::Child(HubHud::Child(panel, 0), 0));
}

// The texts are taken by value because the routine outlives the call that starts it.
cv::Coroutine BannerSteps(UIManager* ui, cv::Str text, cv::Str spriteName)
{
    VexraEngine::Transform* banner = ui->GetBanner();
    if (banner == nullptr)
        co_return;
    HubHud::SetActive(banner, true);
    VexraEngine::Transform* line = HubHud::Child(banner, 0);
    if (auto* label = HubHud::ComponentOf<NGUI::UILabel>(line))
        label->set_text(text);
    if (auto* icon = HubHud::ComponentOf<NGUI::UISprite>(HubHud::Child(line, 0)))
        icon->set_spriteName(spriteName);
    co_yield cv::New<VexraEngine::WaitForSeconds>(2.0f);
    // The banner is read again from the field, since it may have been destroyed during the two
    // seconds and the pointer from before the wait would be stale.
    HubHud::SetActive(ui->banner.IsNull() ? nullptr : ui->banner.Get(), false);
}

// Holds the line as a Ref so that it can be tested after the wait. Only the line is hidden; the
// text box around it stays as it is.
cv::Coroutine TextBoxHideSteps(cv::Ref<VexraEngine::Transform> line)
{
    co_yield cv::New<VexraEngine::WaitForSeconds>(3.0f);
    HubHud::SetActive(line.IsNull() ? nullptr : line.Get(), false);
}
}  // namespace

// The profile's state is tested before the kept panel, so outside that state the answer is null
// even when the panel has been made. The button is wired only when a panel is made, which gives
// each panel one callback.
VexraEngine::Transform* UIManager::GetMapPanel()
{
    if (!UserProfile::get_Instance()->IsState3())
        return nullptr;
    if (!mapPanel.IsNull())
        return mapPanel.Get();
    VexraEngine::Transform* panel = MakeInContainer(kMapContainer, kMapPanelPath);
    if (panel == nullptr)
        return nullptr;
    mapPanel = panel;
    if (VexraEngine::Transform* holder = panel->Find(TextOf(kMapButtonName)))
        if (auto* button = holder->GetComponentInChildren<NGUI::UIButton>())
            NGUI::EventDelegate::Add(button->onClick, cv::Bind<&UIManager::OnMapButtonClicked>(this));
    return panel;
}

// Null means that the panel or its view could not be had; in the second case the panel has already
// been switched on. The view is refreshed with the colour before its material is handed out.
VexraEngine::Material* UIManager::ShowMapPanel(float r, float g, float b, float a)
{
    VexraEngine::Transform* panel = GetMapPanel();
    if (panel == nullptr)
        return nullptr;
    HubHud::SetActive(panel, true);
    GeneratedTextureView* view = MapViewOf(panel);
    if (view == nullptr)
        return nullptr;
    view->Refresh(r, g, b, a);
    return view->GetMaterial();
}

VexraEngine::Texture* UIManager::GetMapTexture()
{
    VexraEngine::Transform* panel = GetMapPanel();
    GeneratedTextureView* view = panel != nullptr ? MapViewOf(panel) : nullptr;
    // The material's main texture is the view's own.
    return view != nullptr ? view->GetTexture() : nullptr;
}

// A cell set while there is no panel or view is dropped, not kept for later.
void UIManager::SetMapCell(int32_t x, int32_t y, int32_t kind)
{
    if (GeneratedTextureView* view = MapViewOf(GetMapPanel()))
        view->SetCell(x, y, kind);
}

void UIManager::RefreshMapCounts()
{
    VexraEngine::Transform* panel = GetMapPanel();
    if (panel == nullptr)
        return;
    VexraEngine::Transform* counts = panel->Find(TextOf(kMapCountsName));
    if (counts == nullptr)
        return;
    DataRecordSet* records = DataRecordSet::get_Instance();
    const int32_t total = records->GetTotalCount();
    const int32_t current = records->GetFirstCount();
    // The counts are shown only when both tests pass; otherwise the whole group is hidden.
    if (records->GetLinkedValueIfSet() != 3 && !records->FirstIsKind5())
    {
        if (auto* totalBar = HubHud::ComponentOf<NGUI::UIWidget>(HubHud::Child(counts, 0)))
            totalBar->set_width(total * kMapBarUnit);
        if (auto* currentBar = HubHud::ComponentOf<NGUI::UIWidget>(HubHud::Child(counts, 1)))
            currentBar->set_width(current * kMapBarUnit);
        if (auto* label = HubHud::ComponentOf<NGUI::UILabel>(HubHud::Child(counts, 2)))
            label->set_text(cv::Concat({cv::DecimalText(current), TextOf(kMapCountSeparator), cv::DecimalText(total)}));
        return;
    }
    HubHud::SetActive(counts, false);
}

void UIManager::SetMapPanelHidden(bool hidden)
{
    if (hidden)
    {
        HubHud::SetActive(GetMapPanel(), false);
        return;
    }
    // Showing uses the kept panel only and never makes one, whereas hiding goes through
    // GetMapPanel, with its state test and its making of a missing panel.
    HubHud::SetActive(mapPanel.IsNull() ? nullptr : mapPanel.Get(), true);
}

void UIManager::OnMapButtonClicked() { PopupManager::GetInstance()->ShowPopup82(); }

VexraEngine::Transform* UIManager::GetBanner()
{
    if (!banner.IsNull())
        return banner.Get();
    // A missing container is logged (MakeInContainer) and answers null.
    VexraEngine::Transform* made = MakeInContainer(kBannerContainer, kBannerPath);
    // Kept only on success, so a failed attempt is repeated on the next call.
    if (made != nullptr)
        banner = made;
    return made;
}

void UIManager::ShowBanner(cv::Str key, cv::Str spriteName)
{
    // The earlier routine must be stopped first: a banner shown 1.5 s after another would
    // otherwise be hidden by the old routine after only 0.5 s.
    HubHud::StopRoutine(bannerRoutine);
    bannerRoutine = HubHud::StartRoutine(BannerSteps(this, Localization::Get(key), spriteName));
}

void UIManager::ShowBannerFormatted(cv::Str key, System::Object* argument, cv::Str spriteName)
{
    HubHud::StopRoutine(bannerRoutine);
    // The text is completed here, before the routine starts, so the argument is not needed during
    // the banner's steps.
    const cv::Str text = GameSceneManager::GetInstance()->FormatIfPlaceholders(Localization::Get(key), argument, nullptr);
    bannerRoutine = HubHud::StartRoutine(BannerSteps(this, text, spriteName));
}

VexraEngine::Transform* UIManager::GetTextBox()
{
    if (!textBox.IsNull())
        return textBox.Get();
    VexraEngine::Transform* root = GetInterfaceRoot();
    VexraEngine::Transform* container = root != nullptr ? root->Find(cv::Str(kStatusContainer)) : nullptr;
    // Tested here first so that a missing container answers null without the line MakeInContainer
    // would log.
    if (container == nullptr)
        return nullptr;
    VexraEngine::Transform* made = MakeInContainer(kStatusContainer, kTextBoxPath);
    if (made != nullptr)
        textBox = made;
    return made;
}

// A message that comes while the session is not ready, play is busy or the profile is in the
// excluded state is dropped, not queued. A new message replaces the text at once and restarts the
// three seconds.
void UIManager::ShowTextBoxMessage(cv::Str text)
{
    if (!ServerSession::get_Instance()->IsReady() || IsPlayBusy() || UserProfile::get_Instance()->IsState9())
        return;
    VexraEngine::Transform* box = GetTextBox();
    if (box == nullptr)
        return;
    text = StripSecondSegment(text);
    VexraEngine::Transform* line = HubHud::Child(box, 0);
    if (line == nullptr)
        return;
    HubHud::SetActive(line, true);
    if (auto* label = HubHud::ComponentOf<NGUI::UILabel>(line))
        label->set_text(text);
    HubHud::StopRoutine(textBoxRoutine);
    textBoxRoutine = HubHud::StartRoutine(TextBoxHideSteps(cv::Ref<VexraEngine::Transform>(line)));
}

// Takes the part between the first two bars, puts it into the strip pattern and removes every
// occurrence of the result. A text without a bar comes back unchanged.
cv::Str UIManager::StripSecondSegment(cv::Str text)
{
    if (text.IsNull())
        return text;
    const std::u16string_view whole(text.Chars(), static_cast<size_t>(text.Length()));
    const size_t first = whole.find(u'|');
    if (first == std::u16string_view::npos)
        return text;
    const size_t second = whole.find(u'|', first + 1);
    // In "Hi|x|yo" the bars are at 2 and 4, so the part starts at 3 and is 4 - 2 - 1 = 1 unit
    // long: "x". Without a second bar it runs to the end of the text.
    const std::u16string_view part = whole.substr(first + 1, second == std::u16string_view::npos ? std::u16string_view::npos : second - first - 1);
    const cv::Str removal = cv::Format(TextOf(kStripPattern), cv::Str(cv::NewString(part.data(), static_cast<int32_t>(part.size()))));
    const std::u16string_view cut(removal.Chars(), static_cast<size_t>(removal.Length()));
    // An empty match would fit at every position and move `at` by nothing, so the loop below would
    // not end.
    if (cut.empty())
        return text;
    std::u16string result;
    for (size_t at = 0; at < whole.size();)
    {
        // The compare is cut short at the end of the text, so a partial match there counts as
        // different and its units are copied.
        if (whole.compare(at, cut.size(), cut) == 0)
            at += cut.size();
        else
            result.push_back(whole[at++]);
    }
    return cv::Str(cv::NewString(result.data(), static_cast<int32_t>(result.size())));
}

void UIManager::SetOverlayObjectActive(bool active)
{
    // The object is made on first use, even when the call is to switch it off; if that fails, the
    // next call tries again.
    if (overlayObject.IsNull())
    {
        VexraEngine::Transform* made = CreateUnderRoot(TextOf(kOverlayPath));
        if (made == nullptr)
            return;
        overlayObject = made->get_gameObject();
    }
    overlayObject->SetActive(active);
}
}  // namespace Game
