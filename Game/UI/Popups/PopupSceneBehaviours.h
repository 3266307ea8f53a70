#pragma once
// The small behaviours a scene's interface is wired with while its screens are not built: a tag
// given at Awake (the bundle writer has no per-object tag yet), a button that runs the first
// opener of a popup id on its click, one that closes a popup, a button that sends a message up its parents on its click
// (the quit confirmation's confirm and cancel reach its CloseRelay), the back key handed to the
// popup manager, a log line per popup message ("PopupTrace: <object> open|close|restored"), and
// the rows of the language table that a content prefab carries (the bundle writer packs no text
// resource). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class SceneTag final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str tag;
    // Also makes the game/scene manager when the scene is the first one loaded (the interface
    // creates its elements through it).
    void Awake();
    CV_CLASS(SceneTag, VexraEngine::MonoBehaviour, CV_SERIALIZED(tag), CV_METHODS(Awake));
};

class PopupOpenButton final : public VexraEngine::MonoBehaviour
{
public:
    int32_t popup = 0;
    // The first opener row of the id, with no arguments; an id without a row is logged.
    void OnClick();
    CV_CLASS(PopupOpenButton, VexraEngine::MonoBehaviour, CV_SERIALIZED(popup), CV_METHODS(OnClick));
};

// A popup's own close button: closes the popup of its id on its click (a popup without a screen
// component of its own, as the ticket notice 33).
class PopupCloseButton final : public VexraEngine::MonoBehaviour
{
public:
    int32_t popup = 0;
    void OnClick();
    CV_CLASS(PopupCloseButton, VexraEngine::MonoBehaviour, CV_SERIALIZED(popup), CV_METHODS(OnClick));
};

// Sends its message up its parents on its click, with the kit's current button set to its own
// while the message runs (handlers read the clicked button from it).
class ClickRelay final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str message;
    void OnClick();
    CV_CLASS(ClickRelay, VexraEngine::MonoBehaviour, CV_SERIALIZED(message), CV_METHODS(OnClick));
};

// The back key handed to the popup manager. A press the manager takes (a popup closed, a box
// answered) is spent for the frame: until LateUpdate the managers report busy
// (PopupManager::CheckManagerStates), so the hub's own reading of the key does not also ask to
// quit over the screen below.
class BackKeyListener final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kBackKey = 27;  // the engine's Escape, the device's back key
    void Update();
    void LateUpdate();
    CV_CLASS(BackKeyListener, VexraEngine::MonoBehaviour, CV_METHODS(Update, LateUpdate));
};

class PopupTrace final : public VexraEngine::MonoBehaviour
{
public:
    void OnPopupOpen(VexraEngine::Transform* root);
    void OnPopupClose();
    void OnPopupRestored();
    CV_CLASS(PopupTrace, VexraEngine::MonoBehaviour, CV_METHODS(OnPopupOpen, OnPopupClose, OnPopupRestored));
};

// One row of the language table as its text ("key,text of the first language,..."); the table's
// prefab carries the header row on its root and a key's row on each child.
class LanguageTableRow final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str row;
    CV_CLASS(LanguageTableRow, VexraEngine::MonoBehaviour, CV_SERIALIZED(row));
};

// The table text of a prefab resource of LanguageTableRows: its root's row, then each child's in
// order, one a line; null when the resource is no such prefab (Localization's table loader). The
// whole table (Localization::TableName) is followed by the children's rows of the start's table
// (Localization::StartTableName) when that names the same languages in its header, else the
// mismatch is logged and those rows are left out.
cv::Str LanguageTableOf(cv::Str resourceName);
}  // namespace Game
