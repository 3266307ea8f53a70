/*
 * Keeps the connected game controllers in one process-wide registry and applies scripted
 * controller events to them. Connecting, whether by a direct call or by an event, appends to the
 * registry, and an event then addresses a controller by its position there. Disconnecting shifts
 * later controllers down by one index.
 */
#include "Kits/UIKit/GameController.h"

#include "Kits/UIKit/Scenario.h"

namespace uikit
{
namespace
{
// Both vectors run in parallel: entry i of `list` points to the object held by entry i of `owned`,
// so every change must touch both.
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
    // Counts each query, including those answered false.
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
    // Stays true after the last controller disconnects; a reset or an explicit call clears it.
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
    // Destroys the controller, so pointers returned earlier by ConnectGameController for it dangle
    // from here.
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
bool ApplyControllerEvent(const ScenarioEvent& event)
{
    Registry& r = GetRegistry();
    // Handled before the index check, since a connect event refers to no existing controller.
    if (event.kind == ScenarioEventKind::ControllerConnect)
    {
        ConnectGameController(event.extendedProfile ? GameController::Extended(event.text) : GameController::Basic(event.text));
        return true;
    }
    if (event.controllerIndex < 0 || static_cast<size_t>(event.controllerIndex) >= r.list.size())
        return false;
    const size_t index = static_cast<size_t>(event.controllerIndex);
    GameController& c = *r.list[index];
    switch (event.kind)
    {
        case ScenarioEventKind::ControllerDisconnect: return DisconnectGameController(index);
        case ScenarioEventKind::ControllerPause: c.PressPause(); return true;
        case ScenarioEventKind::ControllerButton:
        {
            if (event.element < 0 || event.element >= kControllerButtonCount)
                return false;
            const bool trigger = event.element == kLeftTrigger || event.element == kRightTrigger;
            // The extended profile wins when both exist. A trigger on a basic profile yields null,
            // so the event is refused.
            ControllerButton* buttons = c.extended ? c.extended->buttons : c.basic && !trigger ? c.basic->buttons : nullptr;
            if (!buttons)
                return false;
            // A negative `pressed` means the state follows the value: 0.6 reads as pressed, 0.5
            // does not. Otherwise `pressed` decides alone, so 1 with value 0.2 is pressed.
            buttons[event.element] = {event.value, event.pressed >= 0 ? event.pressed == 1 : event.value > 0.5f};
            return true;
        }
        case ScenarioEventKind::ControllerStick:
            // Elements 0 and 1 need the extended profile and element 2 the basic one; element 0 on
            // a controller with only the basic profile returns false and changes nothing.
            if (c.extended && event.element == 0)
                c.extended->leftX = event.x, c.extended->leftY = event.y;
            else if (c.extended && event.element == 1)
                c.extended->rightX = event.x, c.extended->rightY = event.y;
            else if (c.basic && event.element == 2)
                c.basic->dpadX = event.x, c.basic->dpadY = event.y;
            else
                return false;
            return true;
        default: return false;
    }
}
}  // namespace uikit
