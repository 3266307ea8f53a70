#pragma once
// Popup 73: the look of one character unit. Slot 0 is the character's default look, slots 1 to 4
// the character's looks (preset rows whose character key is the unit's) in table order, each shown
// when the player owns it and locked (kLockedPicture, lockedTint, no name) otherwise. Clicking an
// owned slot moves the selection mark; applying tells the preset store (the default look stops the
// character's presets in use and closes the popup; another look is put in use and the popup stays)
// and the object tagged kNotifyTag hears kNotifyMessage with the unit's key. A button opens the
// pack shop (popup 100 in mode 4), where looks are sold.
//
//     PopupManager::GetInstance()->ShowPopup73(cv::BoxValue<int64_t>(unitKey));
//
// Children: 0 › 0 › 0 carries the wrap content of the five items, 2 the footer. An item: child 0 a
// UITexture (the picture), child 1 a UILabel (the name), the named kMarkName (selection mark),
// kDetailName (a UILabel with a UILabel on its child 0) and kExtraName; an IntTag holds 1 (the
// default look), the preset id (an owned look) or 0 (locked). Clicks outside scene build index 1
// show kWrongPlaceKey and change nothing. After an apply appliedLookId is the look applied, so the
// default look can be chosen again while the popup stays open. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class GroupDPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 73;
    static constexpr int32_t kItemCount = 5;
    static constexpr int32_t kDefaultLookId = 1;
    static constexpr int32_t kPackShopMode = 4;
    static constexpr const char16_t kMarkName[] = u"Selected";
    static constexpr const char16_t kDetailName[] = u"Detail";
    static constexpr const char16_t kExtraName[] = u"Extra";
    static constexpr const char16_t kLookNameSuffix[] = u"_look_name";
    static constexpr const char16_t kNameSuffix[] = u"_name";
    static constexpr const char16_t kDetailSuffix[] = u"_look_detail";
    static constexpr const char16_t kSecondDetailSuffix[] = u"_look_detail2";
    static constexpr const char16_t kNameSeparator[] = u" ";
    static constexpr const char16_t kLockedPicture[] = u"UI/Looks/look_locked";
    static constexpr const char16_t kWrongPlaceKey[] = u"look_wrong_place";
    static constexpr const char16_t kNotifyTag[] = u"LookListener";
    static constexpr const char16_t kNotifyMessage[] = u"OnLookChanged";

    VexraEngine::GameObject* itemPrefab = nullptr;
    int64_t unitKey = 0;
    int32_t chosenLookId = kDefaultLookId;
    int32_t appliedLookId = kDefaultLookId;
    CharacterUnitModel* unit = nullptr;
    VexraEngine::Transform* root = nullptr;
    NGUI::UIWrapContent* lookWrap = nullptr;
    cv::List<CharacterPresetRecord*>* looks = nullptr;
    VexraEngine::Transform* footer = nullptr;
    ColorRGBAf lockedTint = ColorRGBAf(0.3f, 0.3f, 0.3f, 1.0f);

    GroupDPanel();
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Setup(int64_t key);
    void Awake();
    void OnEnable();
    void OnInitializeItem(VexraEngine::GameObject* item, int32_t wrapIndex, int32_t realIndex);
    void OnItemClick();
    void OnApply();
    static void OpenPackShop();
    void OnClickPackShop() { OpenPackShop(); }
    bool IsCharacterLook(CharacterPresetRecord* look) const;

    CV_CLASS(GroupDPanel, PopupScreenComponent, CV_SERIALIZED(itemPrefab),
             CV_NONSERIALIZED(unitKey, chosenLookId, appliedLookId, unit, root, lookWrap, looks, footer,
                              lockedTint),
             CV_METHODS(Awake, OnEnable, OnItemClick, OnApply, OnClickPackShop));

private:
    cv::Str CharacterKey() const;
    void Notify();
};

void RegisterLookPanelClasses(cv::Image* image);
}  // namespace Game
