#pragma once
// Popup 15: the current party and the session's record list. Without an active record the party
// view shows four options (one highlighted), the counter (the stored count against 3) and eight
// party slots with icon, level and two full bars per member; with one the record list view shows
// the numbered entries (the current one marked) and the party slots with icons only, which then
// tick units into a selection.
//
// Children: 0 the header (hidden), 1 the body: 1/0 the options (each a LongTag of its index, child
// 2 the label, child 3 the highlight), 1/1 the list area (1/1/0 the wrap content), 1/2 the party
// area (1/2/0 the slots), 1/4 the view markers (1/4/0 the party view's, its 0/0 the counter label),
// 1/5 and 1/6 shown in the list view only. A party slot: a LongTag of the unit's serial (0 empty),
// 0 the icon with 0/0 the level, 2 the tick, 3 the empty mark, the bars kBarA and kBarB, a button.
// A record row: 1 the number, 5 and 6 the current-entry marks, a button. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class PartyRecordListPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 15;
    static constexpr int32_t kSlotCount = 8;
    static constexpr float kSlotSpacing = 90.0f;
    static constexpr int32_t kCounterTotal = 3;
    static constexpr int32_t kRecordMode = 3;
    static constexpr char16_t kRefreshCall[] = u"PartyRecordListPanel.Refresh";
    static constexpr char16_t kOptionFormatKey[] = u"party_option_format";
    static constexpr char16_t kCounterFormatKey[] = u"shared_progress_format";
    static constexpr char16_t kRowNumberKey[] = u"party_record_number";
    static constexpr char16_t kInfoKey[] = u"party_record_info";
    static constexpr char16_t kResetKey[] = u"party_record_reset_confirm";
    static constexpr char16_t kLevelPrefix[] = u"Lv.";
    static constexpr char16_t kBarA[] = u"BarA";
    static constexpr char16_t kBarB[] = u"BarB";
    static constexpr const char16_t* kOptionKeys[4] = {u"party_option_0", u"party_option_1", u"party_option_2",
                                                       u"party_option_3"};

    VexraEngine::Transform* header = nullptr;
    VexraEngine::Transform* body = nullptr;
    VexraEngine::Transform* cachedTransform = nullptr;
    NGUI::UIWrapContent* recordWrap = nullptr;
    VexraEngine::Transform* options = nullptr;
    VexraEngine::Transform* listArea = nullptr;
    VexraEngine::Transform* partyArea = nullptr;
    VexraEngine::GameObject* recordRowPrefab = nullptr;
    VexraEngine::Transform* selectedRow = nullptr;
    int64_t selectedOption = 0;
    VexraEngine::Transform* optionHighlight = nullptr;
    int32_t rowPoolSize = 5;
    bool listMode = false;
    VexraEngine::GameObject* partySlotPrefab = nullptr;
    cv::List<int64_t>* selectedUnits = cv::New<cv::List<int64_t>>();

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Initialise();
    // Each showing (the opener's call); the first one runs Initialise.
    void Refresh();
    void ShowParty();
    void ShowRecordList();
    void InitRecordRow(VexraEngine::GameObject* row, int32_t wrapIndex, int32_t dataIndex);
    void OnRowClicked();
    void OnOptionClicked();
    void OnPartySlotClicked();
    // Marks the data-record set's first record and switches the game to kRecordMode.
    static void StartMode();
    void OnStartClicked() { StartMode(); }
    void ShowInfo();
    void ConfirmReset();
    void ConfirmResetUntitled();
    void ResetRecord();
    void Close();
    // The party slot j (null past the built ones).
    VexraEngine::Transform* SlotAt(int32_t j) const;

    CV_CLASS(PartyRecordListPanel, PopupScreenComponent, CV_SERIALIZED(recordRowPrefab, partySlotPrefab, rowPoolSize),
             CV_NONSERIALIZED(header, body, cachedTransform, recordWrap, options, listArea, partyArea, selectedRow,
                              selectedOption, optionHighlight, listMode, selectedUnits),
             CV_METHODS(Initialise, Refresh, InitRecordRow, OnRowClicked, OnOptionClicked, OnPartySlotClicked,
                        OnStartClicked, ShowInfo, ConfirmReset, ConfirmResetUntitled, Close));
};

void RegisterPartyRecordClasses(cv::Image* image);
}  // namespace Game
