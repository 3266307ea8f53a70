#pragma once
// The small steps the dispatch and feature screens share: parts found by name, texts, sprites,
// bars and objects set when the part exists, the confirmation box and the message by key, and a
// format key filled with one or two numbers. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Common/Localization.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Game/Player/Results/MissionBoard.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/AssetClasses.h"

namespace Game::DispatchParts
{
inline MissionBoard* DispatchBoard() { return MissionBoard::get_Instance(); }

inline VexraEngine::Transform* Named(VexraEngine::Transform* parent, cv::Str name)
{
    return ScreenParts::IsLive(parent) ? parent->Find(name) : nullptr;
}

inline void SetText(NGUI::UILabel* label, cv::Str text)
{
    if (ScreenParts::IsLive(label))
        label->set_text(text);
}

inline void SetSprite(NGUI::UISprite* sprite, cv::Str name)
{
    if (ScreenParts::IsLive(sprite))
        sprite->set_spriteName(name);
}

inline void SetBar(NGUI::UIProgressBar* bar, float value)
{
    if (ScreenParts::IsLive(bar))
        bar->set_value(value);
}

inline void ShowObject(VexraEngine::GameObject* object, bool shown)
{
    if (ScreenParts::IsLive(object))
        object->SetActive(shown);
}

// The localised message of the key.
inline void Message(cv::Str key) { MessageBoxManager::ShowMessageKey(Localization::Get(key)); }

// A yes-no box (type 2) with the text and the confirm action, no extra texts.
inline void Confirm(cv::Str text, cv::Delegate<void()>* onConfirm)
{
    MessageBoxManager::Show(2, text, onConfirm, nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(),
                            cv::EmptyString());
}

// A new object of the name under the parent (none: a root), for the layouts the scripted runs make.
inline VexraEngine::Transform* NewPart(VexraEngine::Transform* parent, const char16_t* name)
{
    auto* child = cv::New<VexraEngine::GameObject>();
    int32_t length = 0;
    while (name[length] != u'\0')
        ++length;
    child->Construct(cv::Str(cv::NewString(name, length)));
    if (parent != nullptr)
        child->get_transform()->SetParent(parent, false);
    return child->get_transform();
}

// The label's text at the part, the empty text without one.
inline cv::Str TextOf(VexraEngine::Transform* at)
{
    NGUI::UILabel* label = ScreenParts::PartOf<NGUI::UILabel>(at);
    return label != nullptr && !label->get_text().IsNull() ? label->get_text() : cv::Str(cv::EmptyString());
}

inline cv::Str Format1(cv::Str key, int64_t a) { return Localization::Format(key, a); }

inline cv::Str Format2(cv::Str key, int64_t a, int64_t b)
{
    return Localization::Format(key, cv::BoxValue<int64_t>(a), cv::BoxValue<int64_t>(b));
}
}  // namespace Game::DispatchParts
