#include "Kits/UIKit/GameController.h"

namespace uikit
{
namespace
{
struct Registry
{
    std::vector<std::unique_ptr<GameController>> owned;
    std::vector<GameController*> list;
    bool available = false;
    int32_t lookUps = 0;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}
}  // namespace

std::unique_ptr<GameController> GameController::Extended(std::string vendor)
{
    auto controller = std::make_unique<GameController>();
    controller->extended.emplace();
    controller->vendorName = std::move(vendor);
    return controller;
}

std::unique_ptr<GameController> GameController::Basic(std::string vendor)
{
    auto controller = std::make_unique<GameController>();
    controller->basic.emplace();
    controller->vendorName = std::move(vendor);
    return controller;
}

void GameController::PressPause()
{
    if (pausedHandler)
        pausedHandler(*this);
}

bool LookUpControllerClass()
{
    Registry& r = GetRegistry();
    ++r.lookUps;
    return r.available;
}

int32_t GetControllerClassLookUps()
{
    return GetRegistry().lookUps;
}

void SetGameControllerFrameworkAvailable(bool available)
{
    GetRegistry().available = available;
}

const std::vector<GameController*>& GetGameControllers()
{
    return GetRegistry().list;
}

GameController* ConnectGameController(std::unique_ptr<GameController> controller)
{
    Registry& r = GetRegistry();
    r.available = true;
    GameController* raw = controller.get();
    r.owned.push_back(std::move(controller));
    r.list.push_back(raw);
    return raw;
}

bool DisconnectGameController(size_t index)
{
    Registry& r = GetRegistry();
    if (index >= r.list.size())
        return false;
    r.list.erase(r.list.begin() + static_cast<std::ptrdiff_t>(index));
    r.owned.erase(r.owned.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

void ResetGameControllers()
{
    Registry& r = GetRegistry();
    r.list.clear();
    r.owned.clear();
    r.available = false;
    r.lookUps = 0;
}
}  // namespace uikit
