#pragma once
// The game's light button: it acts on the press itself, not on the click. When a touch goes down
// on its collider (the kit's "OnPress" true) the object's local scale becomes exactly
// (1.1, 1.1, 1.1) and the press list runs at once, with `current` set to this button; the release
// ("OnPress" false) sets the scale to exactly (1, 1, 1), whatever it was before. There is no
// enabled state, sound, effect or colour: whenever the kit delivers a press, the list runs.
// Screens read `current` to learn which element was pressed; the scene manager may run the list
// itself (`RunPressList`) when it simulates a touch on an element without a kit button. Main
// thread only.
//
//     NGUI::EventDelegate::Add(button->onPress, cv::Bind<&Screen::OnItem>(screen));
//     button->OnPress(true);    // scale 1.1, OnItem runs with UIPressScaleButton::current == button
//     button->OnPress(false);   // scale 1
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/EventDelegate.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class UIPressScaleButton final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kPressedScale = 1.1f;

    // Filled by code at run time (the screens add their callbacks), not stored: like the kit's
    // widgets' callback lists, a copy or a load starts with an empty list.
    cv::List<NGUI::EventDelegate*>* onPress = nullptr;
    // The button whose press list runs (null outside it).
    static inline UIPressScaleButton* current = nullptr;

    UIPressScaleButton();
    void OnPress(bool pressed);
    // The press list with `current` set to this button (restored afterwards, also when a
    // callback raises).
    void RunPressList();

    CV_CLASS(UIPressScaleButton, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(onPress), CV_METHODS(OnPress, RunPressList));
};
}  // namespace Game
