#pragma once
// The one service for everything the game server can give or take: currencies, stamina, points,
// charges, counted entries, items, units, equipment, materials, presets, bundles and battle
// effects, each a reward kind by code (or by kind name, UiNameCode). It checks on the client
// whether a reward or cost can be applied (before a request goes out, or when a reward arrives)
// and writes the state the server reports into the owning managers; it names rewards and fills
// their widgets; and it sends the generic user action request (1400), whose answer's rewards come
// back through GrantFromServer.
//
//     Game::RewardManager* rewards = Game::RewardManager::get_Instance();
//     if (rewards->CanApply(1, nullptr, -price, 0)) ...       // a cost of the first currency
//     rewards->GrantChecked(20, key, 3, entryKey, CV_LIT(u"7"), cv::Str());   // the server's count 7
//     rewards->SendUserAction(record, done, failed, 2);       // one popup, then notices
//
// The server is the authority: a grant writes the values the server sent (new balances, new
// counts, new objects); the checks only keep the client from sending requests the server would
// refuse and tell the player why. A reward the server has already applied (an answer's entries)
// is never dropped because a local check disagrees: the refusal is logged and the server's state
// is still written (GrantFromServer). Keys and values that do not convert (a damaged answer) are
// logged and refused as no reward. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class CharacterUnitModel;

// A reward as three numbers: kind code, id and amount (kind 0: none).
class RewardTriple final : public System::Object
{
public:
    int32_t kind = 0;
    int32_t id = 0;
    int32_t amount = 0;

    RewardTriple() = default;
    RewardTriple(int32_t kind_, int32_t id_, int32_t amount_) : kind(kind_), id(id_), amount(amount_) {}
    // The first triple RewardManager::BuildTriples gives for the values (all 0 when none).
    RewardTriple(cv::Str kindName, System::Object* key, int32_t amount);
    bool IsValid() const { return kind != 0; }
    void Clear()
    {
        kind = 0;
        id = 0;
        amount = 0;
    }
    CV_CLASS(RewardTriple, System::Object, CV_SERIALIZED(kind, id, amount));
};

// One entry of a unit-updates reward (kind 103): the unit's key and its new progress.
class UnitProgressUpdate final : public System::Object
{
public:
    int64_t unitKey = 0;
    int32_t level = 0;
    int32_t experience = 0;
    int32_t skillPoints = 0;
    int32_t growthPoints = 0;
    CV_CLASS(UnitProgressUpdate, System::Object, CV_SERIALIZED(unitKey, level, experience, skillPoints, growthPoints));
};

class RewardManager final : public LazySingleton<RewardManager>
{
public:
    // The request of a user action and the keys of its parameters (and of its answer).
    static constexpr int32_t kUserActionRequest = 1400;
    static constexpr int32_t kNotifyNotice = 1;
    static constexpr int32_t kNotifyPopupThenNotices = 2;
    // The popups a granted preset reaches: the toggle list that closes, the unit's popup that opens.
    static constexpr int32_t kPresetListPopup = 25;
    static constexpr int32_t kUnitPopup = 2;

    static cv::Str ActionModeKey() { return CV_LIT(u"mainArg"); }
    static cv::Str ActionDataKey() { return CV_LIT(u"f1400a"); }
    // Message keys of the refusals.
    static cv::Str UnitBoxFullKey() { return CV_LIT(u"msg_unit_box_full"); }
    static cv::Str RewardRefusedKey() { return CV_LIT(u"msg_reward_refused"); }
    // The material keys whose grant redraws the material counter (kinds 40 and 41).
    static cv::Str MaterialKeyRefreshA() { return CV_LIT(u"mat_hourglass_s"); }
    static cv::Str MaterialKeyRefreshB() { return CV_LIT(u"220020"); }

    // Display texts: localisation keys, sprite names and the fixed parts of labels.
    static cv::Str NameKeySuffix() { return CV_LIT(u"_name"); }
    static cv::Str TextKeyCurrencyA() { return CV_LIT(u"reward_currency_a"); }
    static cv::Str TextKeyCurrencyB() { return CV_LIT(u"reward_currency_b"); }
    static cv::Str TextKeyStamina() { return CV_LIT(u"reward_stamina"); }
    static cv::Str TextKeyKind5() { return CV_LIT(u"reward_counted_entry"); }
    static cv::Str TextKeyPoints() { return CV_LIT(u"reward_points"); }
    static cv::Str IconCurrencyA() { return CV_LIT(u"icon_coin"); }
    static cv::Str IconCurrencyB() { return CV_LIT(u"icon_gem"); }
    static cv::Str IconStamina() { return CV_LIT(u"icon_stamina"); }
    static cv::Str IconKind5() { return CV_LIT(u"icon_counted_entry"); }
    static cv::Str IconPoints() { return CV_LIT(u"icon_points"); }
    static cv::Str IconKind8() { return CV_LIT(u"icon_badge"); }
    // The unit frame of grade 1 to 5 (kinds 11 to 15); the empty text outside.
    static cv::Str FrameGrade(int32_t grade);
    static cv::Str EquipFramePrefix() { return CV_LIT(u"frame_equipment_"); }
    static cv::Str EquipFixedText() { return CV_LIT(u"FIX"); }
    static cv::Str EquipLevelPrefix() { return CV_LIT(u"Lv."); }
    static cv::Str AmountPrefix() { return CV_LIT(u"x"); }

    // Set by every grant; screens read it and clear it.
    bool granted = true;
    // 1: a notice for every grant; 2: the popup for the next grant, then 1; other: nothing.
    int32_t notifyMode = kNotifyNotice;

    // --- Checks -----------------------------------------------------------------------------------
    // Capacity (for a positive amount), then validation, then the kind's amount check.
    bool CanApply(int32_t kind, System::Object* key, int32_t amount, int32_t box);
    // Whether the kind and key name something that exists (kinds 8, 0 and codes outside the
    // table never do).
    bool Validate(int32_t kind, System::Object* key);
    bool ValidateByName(cv::Str kindName, System::Object* key);
    // Whether there is room: units below the roster's capacity (else the unit box message), items
    // when box is not full (else the refusal message), equipment when its box is not full (no
    // message); every other kind has room.
    bool CheckCapacity(int32_t kind, int32_t box);
    // Box 1 for item, material and equipment kinds, 0 for every other kind.
    static int32_t StorageBoxOf(int32_t kind);

    // --- Grants -----------------------------------------------------------------------------------
    // Writes the server's state for the reward and tells the player; the result is the amount for
    // the value kinds (0 or less without a notice), 1 for an added unit or piece, -1 for a removed
    // piece, else 0.
    int32_t Grant(int32_t kind, System::Object* key, int32_t amount, cv::Str targetKey, cv::Str value, cv::Str extra);
    // Grant when CanApply accepts (with the kind's storage box); else the refusal message and 0.
    int32_t GrantChecked(int32_t kind, System::Object* key, int32_t amount, cv::Str targetKey, cv::Str value,
                         cv::Str extra);
    int32_t GrantByName(cv::Str kindName, System::Object* key, int32_t amount, cv::Str targetKey, cv::Str value);
    // The entry's int1 kind, text1 key, int2 amount, text2 target key and text3 value.
    int32_t GrantFromRecord(UserValueEntry* entry);
    // A reward the server has already applied (an entry of its answer): checked like
    // GrantFromRecord, but a refusal does not drop it: the refusal is logged and the server's state
    // is written all the same, so the local store follows the server. The extra text is the one of
    // the answer the entry came with (the empty text without one). A null entry raises
    // NullReferenceException.
    int32_t GrantFromServer(UserValueEntry* entry) { return GrantFromServer(entry, cv::Str()); }
    int32_t GrantFromServer(UserValueEntry* entry, cv::Str extra);

    static cv::List<RewardTriple*>* BuildTriples(cv::Str kindName, System::Object* key, int32_t amount);
    static RewardTriple* FirstTriple(cv::Str kindName, System::Object* key, int32_t amount);

    bool get_Granted() const { return granted; }
    void set_Granted(bool value) { granted = value; }
    int32_t get_NotifyMode() const { return notifyMode; }
    void set_NotifyMode(int32_t value) { notifyMode = value; }
    // Called by the data model after it changed a record; nothing to do here.
    void Notify(System::Object*) {}

    // --- Display ----------------------------------------------------------------------------------
    cv::Str GetDisplayName(int32_t kind, System::Object* key);
    cv::Str GetDisplayNameByName(cv::Str kindName, System::Object* key);
    cv::Str GetIconName(int32_t kind, System::Object* key);
    cv::Str GetIconNameByName(cv::Str kindName, System::Object* key);
    // Fills the widgets that are present (null or destroyed ones are skipped); 0 when the reward's
    // record is missing (nothing filled), else 1. The widgets are the UI kit's sprites (icon and
    // frames) and labels (amount and name), filled through Game/Player/Links/GameUi.h.
    int32_t SetupWidgets(int32_t kind, System::Object* key, int32_t amount, System::Object* icon, System::Object* frame,
                         System::Object* frame2, System::Object* amountLabel, System::Object* nameLabel);
    int32_t SetupWidgetsByName(cv::Str kindName, System::Object* key, int32_t amount, System::Object* icon,
                               System::Object* frame, System::Object* frame2, System::Object* amountLabel,
                               System::Object* nameLabel);

    // --- User action request ----------------------------------------------------------------------
    // Sets the notification mode, then sends request 1400 with the record's action code under
    // ActionModeKey and the record's JSON under ActionDataKey, through the call gate with the
    // indicator flag, the request's result handler and the callbacks (either may be null). A null
    // record raises NullReferenceException. True.
    bool SendUserAction(UserValueRecord* record, RequestListener* onSuccess, RequestListener* onFailure, int32_t notify);
    // The action record an answer of the request carries under ActionDataKey; null (nothing
    // logged) for no answer, no such text or a text that is no record.
    static UserValueRecord* ReadActionRecord(ServerRequest* answer);

    // The units' new progress from a JSON list of UnitProgressUpdate (kind 103, and an accepted
    // level item's answer): each unit the roster holds takes its four values, and then, when given,
    // onUpdated is told the unit with its level and level progress from before; a text that is no
    // such list is logged and changes nothing.
    using UnitUpdated = cv::Delegate<void(CharacterUnitModel* unit, int32_t oldLevel, float oldProgress)>;
    void GrantUnitUpdates(cv::Str value, UnitUpdated* onUpdated = nullptr);
    CV_CLASS(RewardManager, LazySingleton<RewardManager>, CV_NONSERIALIZED(granted, notifyMode));

private:
    int32_t GrantUnit(int32_t kind, System::Object* key, int32_t amount, cv::Str targetKey, cv::Str value,
                      int64_t& newUnitKey);
    int32_t GrantEquipment(int32_t kind, System::Object* key, int32_t amount, cv::Str targetKey, cv::Str value);
    void GrantPreset(int32_t kind, System::Object* key, cv::Str targetKey, cv::Str value);
    void ShowGrant(int32_t kind, System::Object* key, int32_t count);
    bool PreCheck(int32_t kind, System::Object* key, int32_t amount, int32_t box);
};
}  // namespace Game
