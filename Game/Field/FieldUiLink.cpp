/*
 * Passes the field's calls on to a function table reached through one static pointer, which each
 * call tests first. Only the pointer is tested, not the entry, so an installed table must have
 * every entry set.
 */
#include "Game/Field/FieldUiLink.h"

namespace Game
{
namespace
{
// Installed once at registration, read on the main thread: plain static storage.
constinit const FieldUiLink::Hooks* installedFieldUi = nullptr;
}  // namespace

// The table must outlive every later call through it; a second install replaces the first.
void FieldUiLink::Install(const Hooks* hooks) { installedFieldUi = hooks; }

VexraEngine::Transform* FieldUiLink::GetInterfaceRoot()
{
    return installedFieldUi != nullptr ? installedFieldUi->getInterfaceRoot() : nullptr;
}

void FieldUiLink::OpenFieldTalk()
{
    if (installedFieldUi != nullptr)
        installedFieldUi->openFieldTalk();
}

void FieldUiLink::ShowFieldMessage(VexraEngine::Transform* anchor, cv::Str title, cv::Str body, cv::Str second,
                                   cv::Delegate<void()>* onClose)
{
    if (installedFieldUi != nullptr)
        installedFieldUi->showFieldMessage(anchor, title, body, second, onClose);
}

void FieldUiLink::HideFieldMessage()
{
    if (installedFieldUi != nullptr)
        installedFieldUi->hideFieldMessage();
}
}  // namespace Game
