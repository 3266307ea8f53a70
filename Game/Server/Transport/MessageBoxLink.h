#pragma once
// Message boxes as the request layer and the player's state show them: a box by localisation key,
// and a confirmation box with callbacks. The game's message boxes sit above both layers
// (MessageBoxManager, Game/UI): the UI layer's InstallUiHooks (Game/UI/UiHooks.cpp, called from
// RegisterGameClasses) sets the showers. Until one is set, a key (or a box's text) only goes to the
// game's log and no box is made. Main thread only.
//
//     Game::ShowMessageBoxKey(CV_LIT(u"server.too_many_pending"));
//     System::Object* box = Game::ShowMessageDialog(2, text, onConfirm, nullptr, icon, price,
//                                                   cv::EmptyString(), cv::EmptyString());
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"

namespace Game
{
using MessageBoxKeyShower = void (*)(cv::Str key);
void SetMessageBoxKeyShower(MessageBoxKeyShower shower);
void ShowMessageBoxKey(cv::Str key);

// A box of the given type with its text, the callbacks of its confirm and second buttons, and the
// icon and value texts it shows. The box is the UI's record of it (a MessageDialog); the layers
// below pass it on without reading it, so it is a plain object here.
using MessageDialogShower = System::Object* (*)(int32_t type, cv::Str text, cv::Delegate<void()>* onConfirm,
                                                cv::Delegate<void()>* onSecond, cv::Str iconName, cv::Str valueText,
                                                cv::Str text3, cv::Str text4);
void SetMessageDialogShower(MessageDialogShower shower);
// The shower set (null when none), so that a scripted run can pass boxes on to it and put it back.
MessageDialogShower GetMessageDialogShower();
// The box shown; null when no shower is set (the text is logged).
System::Object* ShowMessageDialog(int32_t type, cv::Str text, cv::Delegate<void()>* onConfirm,
                                  cv::Delegate<void()>* onSecond, cv::Str iconName, cv::Str valueText, cv::Str text3,
                                  cv::Str text4);
}  // namespace Game
