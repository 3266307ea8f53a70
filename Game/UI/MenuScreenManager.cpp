#include "Game/UI/MenuScreenManager.h"

#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
struct MenuScreenStatics
{
    MenuScreenManager* current = nullptr;
};
MenuScreenStatics& MenuScreenState() { return cv::Statics<MenuScreenStatics>(); }

bool CloseIfOpen(cv::Ref<VexraEngine::GameObject>& window)
{
    if (window == nullptr || !window->get_activeSelf())
        return false;
    window->SetActive(false);
    return true;
}
}  // namespace

MenuScreenManager* MenuScreenManager::GetInstance()
{
    cv::Ref<MenuScreenManager> current(MenuScreenState().current);
    return current != nullptr ? current.Get() : nullptr;
}

void MenuScreenManager::Awake() { MenuScreenState().current = this; }

void MenuScreenManager::OnDestroy()
{
    if (MenuScreenState().current == this)
        MenuScreenState().current = nullptr;
}

bool MenuScreenManager::CloseTopWindow() { return CloseIfOpen(slot1) || CloseIfOpen(slot0); }

void MenuScreenManager::CloseAll()
{
    CloseIfOpen(slot0);
    CloseIfOpen(slot1);
}
}  // namespace Game
