#pragma once
// Lets the player pick the language on a popup list beside it: at wake-up the list is filled with
// the localisation's languages (left as it is when there are none) and shows the current one; at
// start one shared change callback joins the list's change list (once), and a pick sets the
// language (the current one again changes nothing). Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/NGUI/UIPopupList.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class LanguageSelector final : public VexraEngine::MonoBehaviour
{
public:
    NGUI::UIPopupList* popupList = nullptr;

    void Awake();
    void Start();
    void Refresh();
    // The change callback every selector shares (made on first use).
    static NGUI::EventDelegate::Callback* ChangeCallback();
    CV_CLASS(LanguageSelector, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(popupList),
             CV_METHODS(Awake, Start, Refresh));
};
}  // namespace Game
