#include "Game/UI/Popups/PopupSceneBehaviours.h"

#include <string>

#include "Game/Common/Localization.h"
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
namespace
{
// The prefab resource of LanguageTableRows under the name, or null (also with no engine beneath:
// the game's own test programs).
LanguageTableRow* LanguageTableHeader(cv::Str resourceName)
{
    VexraEngine::GameObject* prefab = nullptr;
    try
    {
        prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(resourceName);
    }
    catch (System::Exception*)
    {
        return nullptr;
    }
    return prefab != nullptr ? prefab->GetComponent<LanguageTableRow>() : nullptr;
}

// Appends each child's row of the table, one a line; whether any was.
bool AppendChildRows(LanguageTableRow* header, std::u16string& text)
{
    bool joined = false;
    VexraEngine::Transform* root = header->get_transform();
    for (int32_t i = 0; i < root->get_childCount(); ++i)
        if (LanguageTableRow* row = root->GetChild(i)->GetComponent<LanguageTableRow>())
        {
            text.push_back(u'\n');
            if (!row->row.IsNull())
                text.append(row->row.Chars(), static_cast<size_t>(row->row.Length()));
            joined = true;
        }
    return joined;
}
}  // namespace

cv::Str LanguageTableOf(cv::Str resourceName)
{
    LanguageTableRow* header = LanguageTableHeader(resourceName);
    if (header == nullptr)
        return cv::Str();
    // The rows are joined in one buffer: a table has thousands, and joining them pair by pair
    // copied the whole text once a row.
    std::u16string text;
    if (!header->row.IsNull())
        text.append(header->row.Chars(), static_cast<size_t>(header->row.Length()));
    bool joined = AppendChildRows(header, text);
    // The whole table holds the start's rows too, which ship apart under the same header.
    if (resourceName == Localization::TableName())
        if (LanguageTableRow* start = LanguageTableHeader(Localization::StartTableName()))
        {
            if (start->row == header->row)
                joined = AppendChildRows(start, text) || joined;
            else
                VexraEngine::Debug::LogError(cv::Str("Localization: the start's rows name other languages (\"") +
                                             start->row + cv::Str("\") than the table (\"") + header->row +
                                             cv::Str("\"); they are left out"));
        }
    if (!joined)
        return header->row;
    return cv::Str(cv::NewString(text.data(), static_cast<int32_t>(text.size())));
}
}  // namespace Game
