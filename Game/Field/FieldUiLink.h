#pragma once
// The game's screens as the field (hub) scene reaches them: the interface root its talk markers sit
// under, the field talk popup a character's talk opens, and the speech bubble of the field-message
// popup. The screens sit above the field (UIManager and PopupManager, Game/UI): the UI layer's
// InstallUiHooks (Game/UI/UiHooks.cpp, called from RegisterGameClasses) installs their answers with
// FieldUiLink::Install. Until it does, there is no interface root (null: markers are made at the top
// of the scene) and opening, showing or hiding a popup does nothing. Main thread only.
//
//     talkPoint->Setup(cv::BindStatic<&Game::FieldUiLink::OpenFieldTalk>(), prefix, markerPrefab);
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class FieldUiLink final
{
public:
    // The UI's answers; the UI layer installs a table with every entry set.
    struct Hooks
    {
        VexraEngine::Transform* (*getInterfaceRoot)();
        void (*openFieldTalk)();
        void (*showFieldMessage)(VexraEngine::Transform* anchor, cv::Str title, cv::Str body, cv::Str second,
                                 cv::Delegate<void()>* onClose);
        void (*hideFieldMessage)();
    };

    // Installs the table (kept, not copied); null removes it.
    static void Install(const Hooks* hooks);

    // The transform of the interface root; null when there is none.
    static VexraEngine::Transform* GetInterfaceRoot();
    // Opens the field talk popup.
    static void OpenFieldTalk();
    // Shows the speech bubble anchored to the transform, replacing the last; onClose runs when it
    // is closed.
    static void ShowFieldMessage(VexraEngine::Transform* anchor, cv::Str title, cv::Str body, cv::Str second,
                                 cv::Delegate<void()>* onClose);
    // Hides the speech bubble when one is shown.
    static void HideFieldMessage();
};
}  // namespace Game
