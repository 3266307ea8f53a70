#include "Game/UI/Popups/PopupSceneBehaviours.h"

#include <string>

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/NGUI/UIButton.h"

namespace Game
{
namespace
{
void Trace(VexraEngine::Component* self, const char* what)
{
    VexraEngine::Debug::Log(cv::Str("PopupTrace: ") + self->get_gameObject()->get_name() + cv::Str(" ") + cv::Str(what));
}
}  // namespace

void SceneTag::Awake()
{
    if (!cv::Str::IsNullOrEmpty(tag))
        get_gameObject()->set_tag(tag);
    GameSceneManager::GetInstance();
}

void PopupOpenButton::OnClick()
{
    const PopupOpenerRow* rows = GetPopupOpenerRows();
    for (int32_t i = 0; i < GetPopupOpenerRowCount(); ++i)
        if (rows[i].id == popup)
        {
            PopupManager::GetInstance()->RunOpener(i, cv::Array<System::Object*>::New(0), cv::Array<System::Object*>::New(0));
            return;
        }
    VexraEngine::Debug::LogError(cv::Str(("PopupOpenButton: no opener for the popup " + std::to_string(popup)).c_str()));
}

void PopupCloseButton::OnClick() { PopupManager::GetInstance()->ClosePopup(popup, false); }

void ClickRelay::OnClick()
{
    if (cv::Str::IsNullOrEmpty(message))
        return;
    // The kit's button on this object has run and cleared its current-button reference by the time
    // the click reaches this relay: the relayed handler reads this object's button as the clicked one.
    NGUI::UIButton* previous = NGUI::UIButton::current;
    if (previous == nullptr)
        NGUI::UIButton::current = GetComponent<NGUI::UIButton>();
    SendMessageUpwards(message, VexraEngine::SendMessageOptions::DontRequireReceiver);
    NGUI::UIButton::current = previous;
}

void BackKeyListener::Update()
{
    if (VexraEngine::Input::GetKeyDown(kBackKey) && PopupManager::GetInstance()->HandleBackKey())
        PopupManager::SetBackKeySpent(true);
}

void BackKeyListener::LateUpdate() { PopupManager::SetBackKeySpent(false); }

void PopupTrace::OnPopupOpen(VexraEngine::Transform*) { Trace(this, "open"); }
void PopupTrace::OnPopupClose() { Trace(this, "close"); }
void PopupTrace::OnPopupRestored() { Trace(this, "restored"); }
cv::Str LanguageTableOf(cv::Str resourceName)
{
    VexraEngine::GameObject* prefab = nullptr;
    try
    {
        prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(resourceName);
    }
    catch (System::Exception*)
    {
        return cv::Str();  // no engine beneath (the game's own test programs): no table
    }
    LanguageTableRow* header = prefab != nullptr ? prefab->GetComponent<LanguageTableRow>() : nullptr;
    if (header == nullptr)
        return cv::Str();
    // The rows are joined in one buffer: a table has thousands, and joining them pair by pair
    // copied the whole text once a row.
    std::u16string text;
    const auto append = [&text](const cv::Str& row) {
        if (!row.IsNull())
            text.append(row.Chars(), static_cast<size_t>(row.Length()));
    };
    append(header->row);
    bool joined = false;
    VexraEngine::Transform* root = prefab->get_transform();
    for (int32_t i = 0; i < root->get_childCount(); ++i)
        if (LanguageTableRow* row = root->GetChild(i)->GetComponent<LanguageTableRow>())
        {
            text.push_back(u'\n');
            append(row->row);
            joined = true;
        }
    if (!joined)
        return header->row;
    return cv::Str(cv::NewString(text.data(), static_cast<int32_t>(text.size())));
}
}  // namespace Game
