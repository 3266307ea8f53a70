#pragma once
// Popup 40: the entries other players posted for one character (request 1216), under a header of
// the character's picture, class icon and texts, in a recycled list of kItemCount items however
// many entries the answer holds; each item's button sends the player's action on its entry
// (request 1316, mode 2) unless the player's own id is already in the list that listMode selects
// (0: the profile's second list, otherwise the first), which shows kOwnEntryKey instead.
//
// Children: 0 › 0 › 0 the wrap content (its items kItemCount copies of itemPrefab when set, and
// any items placed with the panel), 0 › 1 the empty notice, 1 › 0 the header (child 0 the
// picture texture, child 2 the class icon sprite), 1 › 2 › 0 the score label, 3 the texts (its
// label "<id>_text", child 0 "<class id>_text", child 1 "<id>_intro"). An item: a LongTag with
// the entry's key, child 1 text1, 2 the posting time, 3 text2, 4 › 1 the number, and the child
// kEntryButtonName (a kit button).
//
// The shown entries: the second list in order, then each entry of the first whose key is not in
// them yet (an entry in both lists shows once, at its place in the second). Posted texts are
// outside text: each is cut to its label's limit (kMaxTextLines lines, kMaxTextLength UTF-16 units,
// never inside a surrogate pair; the first cut of a panel is logged) and its markup escaped, so it
// prints literally. An answer for another character than the one shown (the player switched) is
// ignored. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Profile/ProfileRecords.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class CharacterEntryListPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kItemCount = 5;
    static constexpr int32_t kMaxTextLines = 3;
    static constexpr int32_t kMaxTextLength = 240;
    static constexpr const char16_t kEntryButtonName[] = u"EntryButton";
    static constexpr const char16_t kNameSuffix[] = u"_text";
    static constexpr const char16_t kProfileSuffix[] = u"_intro";
    static constexpr const char16_t kOwnEntryKey[] = u"entry_list_own_entry";
    static constexpr const char16_t kLimitReachedKey[] = u"entry_list_limit_reached";
    static constexpr const char16_t kSetupCall[] = u"CharacterEntryListPanel.Setup";
    static constexpr const char16_t kReloadCall[] = u"CharacterEntryListPanel.SetupVariant2";

    VexraEngine::GameObject* itemPrefab = nullptr;
    int32_t characterId = 0;
    VexraEngine::Transform* countLabelRoot = nullptr;
    VexraEngine::Transform* headerRoot = nullptr;
    VexraEngine::Transform* textsRoot = nullptr;
    NGUI::UIWrapContent* wrapContent = nullptr;
    VexraEngine::Transform* emptyNotice = nullptr;
    int32_t listMode = 0;
    cv::List<GroupEntry*>* entries = nullptr;
    bool cutLogged = false;

    CharacterEntryListPanel();
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Awake() { FindParts(); }
    void OnEnable() { Open(); }
    void FindParts();
    void Setup(int32_t id) { characterId = id; }
    // The header, then the entries loaded again; nothing before a character was set.
    void Open();
    // Request 1216 for the character (none before a character was set: popup 42's confirm reloads
    // popup 40, which it makes hidden when it was never shown).
    void Reload();
    void SetListMode(int32_t mode);
    // The clicked button's IntTag is the list mode.
    void OnListModeButton();
    void ShowHeader();
    void RefreshList(ServerRequest* reply);
    void FillItem(VexraEngine::GameObject* item, int32_t wrapIndex, int32_t realIndex);
    void OnEntryButton();
    // The entry's action for its key; false (the message shown, nothing sent) when the player's
    // own id is in the list that listMode selects.
    bool SendEntryAction(int64_t key);
    // The answer of the action: the entries loaded again.
    void OnEntryActionDone(ServerRequest*) { Reload(); }
    void OpenPopup41();
    void OpenPopup42();
    static void IgnoreFailure(ServerRequest*) {}
    // A posted text as its label shows it: cut to the limits, its markup escaped. `cut` is set
    // when the text was cut.
    static cv::Str ShownText(cv::Str text, bool& cut);
    // The score as the count label shows it: one decimal (a value that is not finite as 0).
    static cv::Str ScoreText(float score);
    // The posting time as "yyyy/MM/dd HH:mm" of the server clock's date.
    static cv::Str PostedText(int64_t unixSeconds);

    CV_CLASS(CharacterEntryListPanel, PopupScreenComponent, CV_SERIALIZED(itemPrefab),
             CV_NONSERIALIZED(characterId, countLabelRoot, headerRoot, textsRoot, wrapContent, emptyNotice, listMode,
                              entries, cutLogged),
             CV_METHODS(Awake, OnEnable, Open, Reload, SetListMode, OnListModeButton, OnEntryButton, OpenPopup41,
                        OpenPopup42));

private:
    void ShowItemText(VexraEngine::Transform* at, cv::Str text);
};
}  // namespace Game
