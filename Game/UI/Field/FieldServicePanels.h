#pragma once
// The five service panels over the play field, each over the field service lists
// (FieldServiceData):
//
// - FieldShopPanel: the shop entries in a column 110 apart (picture kShopSpritePrefix + key, the
//   key's name, the key + kDescriptionSuffix text, the price); a tap buys an entry once (command
//   10, the entry id): the price is checked first, and the answer restores the battle units'
//   gauges (restore A and B in percent), stores the bought count the answer gives and saves.
// - FieldUnitOfferPanel: the units on offer (the roster's kind-11 list by index) in a row 180
//   apart with their picture, name and price; a tap opens the unit's detail screen (popup 2). A
//   unit no longer of kind 11 shows the done marker instead of the price.
// - FieldCraftPanel: the craft entries in a column 154 apart (the piece's reward widgets, its
//   category's text, the price); a tap shows the product on the menu screen with the craft as its
//   confirm action; the craft needs the owned item (list 201 by key), the price and free room in
//   storage list 1 (full: message kStorageFullKey), then sends command 9 (the product id).
// - FieldUpgradePanel: the upgrade's cost on its kCostLabel; the tap pays it with command 12 and
//   the answer marks the upgrade done and starts the controller's field routine.
// - FieldExchangePanel: the exchange entries in a column 154 apart (item rows for kind 21,
//   material rows for 41; any other kind shows and costs kUnreachablePrice); a tap checks the
//   price and the reward, then sends command 13 (the entry index); the answer counts it done.
//
// Every panel on opening fills its list, shifts the main camera's follow offset (only when it is
// at home, so a second open panel adds nothing) and resets its scroll view; closing puts the
// offset home and refreshes the popup manager. Entries are built from entryPrefab under listRoot
// (child 0) and reused; a done marker replaces the button and the price once an entry is done. A
// command's answer arriving outside the play scene (no play controller on the object tagged
// kPlayerTag) changes nothing on the shop panel. The game ships each panel as a prefab with its
// entry template (FieldServiceWindow::kPrefabs in kPrefabFolder) and opens it through FieldServiceWindow::Show.
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Scene/Camera/CameraFollowOffset.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class ServerRequest;
class UserValueRecord;

// The parts the five panels share: names, the camera shift, the list filling, the command.
class FieldServiceParts final
{
public:
    static constexpr char kPlayerTag[] = "PlayController";
    static constexpr char16_t kButton[] = u"Button";
    static constexpr char16_t kButtonLabel[] = u"Label";
    static constexpr char16_t kDone[] = u"Done";
    static constexpr char16_t kPriceGroup[] = u"PriceGroup";
    static constexpr char16_t kName[] = u"Name";
    static constexpr char16_t kShopSpritePrefix[] = u"field_shop_";
    static constexpr char16_t kDescriptionSuffix[] = u"_desc";
    static constexpr char16_t kCategorySuffix[] = u"_category";
    static constexpr char16_t kExchangeSuffix[] = u"_exchange";
    static constexpr char16_t kCraftButtonKey[] = u"field_craft_button";
    static constexpr char16_t kStorageFullKey[] = u"field_storage_full";
    static constexpr int32_t kShopCommand = 10;
    static constexpr int32_t kCraftCommand = 9;
    static constexpr int32_t kUpgradeCommand = 12;
    static constexpr int32_t kExchangeCommand = 13;
    static constexpr int32_t kOfferKind = 11;
    static constexpr int32_t kOwnedItemKind = 201;
    static constexpr int32_t kStorageList = 1;
    static constexpr int32_t kItemKind = 21;
    static constexpr int32_t kMaterialKind = 41;
    static constexpr int32_t kUnreachablePrice = 99999;
    static const Vector3f kShift;
    static const Vector3f kOfferShift;

    // The rig on the main camera, or null.
    static CameraFollowOffset* FindCameraRig();
    // Shifts the rig's offset when it is at home.
    static void Shift(CameraFollowOffset* rig, Vector3f amount);
    static void Unshift(CameraFollowOffset* rig);
    static void ResetScroll(VexraEngine::Transform* listRoot);
    // The play controller on the object tagged kPlayerTag, or null.
    static VexraEngine::MonoBehaviour* FindPlayController();
    // Tells the play controller that the field data changed (nothing outside the play scene).
    static void TellFieldChanged();
    // The number the answer's action record holds in its D text; false (logged) when none.
    static bool AnswerNumber(ServerRequest* reply, int32_t& value);
};

class FieldShopPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kSpacing = 110;
    VexraEngine::Transform* listRoot = nullptr;
    VexraEngine::GameObject* entryPrefab = nullptr;
    CameraFollowOffset* cameraRig = nullptr;

    void Initialize();
    void Open();
    void Close();
    void Refresh();
    // The entry tap: the index from the clicking button's IntTag.
    void OnClickEntry();
    // False when nothing was sent.
    bool BuyEntry(int32_t index);
    void OnBuyResponse(int32_t index, ServerRequest* reply);

    CV_CLASS(FieldShopPanel, VexraEngine::MonoBehaviour, CV_SERIALIZED(entryPrefab), CV_NONSERIALIZED(listRoot, cameraRig),
             CV_METHODS(Initialize, Open, Close, Refresh, OnClickEntry));
};

class FieldUnitOfferPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kSpacing = 180.0f;
    VexraEngine::Transform* listRoot = nullptr;
    VexraEngine::GameObject* entryPrefab = nullptr;
    CameraFollowOffset* cameraRig = nullptr;

    void Initialize();
    void Open();
    void Close();
    void Refresh();
    void OnClickEntry();
    bool ShowUnit(int32_t index);

    CV_CLASS(FieldUnitOfferPanel, VexraEngine::MonoBehaviour, CV_SERIALIZED(entryPrefab),
             CV_NONSERIALIZED(listRoot, cameraRig), CV_METHODS(Initialize, Open, Close, Refresh, OnClickEntry));
};

class FieldCraftPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kSpacing = 154;
    VexraEngine::Transform* listRoot = nullptr;
    VexraEngine::GameObject* entryPrefab = nullptr;
    CameraFollowOffset* cameraRig = nullptr;
    int32_t selectedIndex = 0;

    void Initialize();
    void Open();
    void Close();
    void Refresh();
    // Shows the tapped entry's product on the menu screen, with Craft as its confirm action.
    void OnClickEntry();
    // The same without a confirm action.
    void OnClickInfo();
    void ShowList();
    // The confirm action; false when nothing was sent.
    bool Craft();
    void OnCraftResponse(int32_t index, ServerRequest* reply);

    CV_CLASS(FieldCraftPanel, VexraEngine::MonoBehaviour, CV_SERIALIZED(entryPrefab),
             CV_NONSERIALIZED(listRoot, cameraRig, selectedIndex),
             CV_METHODS(Initialize, Open, Close, Refresh, OnClickEntry, OnClickInfo, ShowList, Craft));

private:
    void ShowProduct(bool confirm);
};

class FieldUpgradePanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr char16_t kCostLabel[] = u"Cost";
    CameraFollowOffset* cameraRig = nullptr;

    void Initialize();
    void Open();
    void Close();
    void Refresh();
    bool OnClickUpgrade();
    void OnUpgradeResponse(ServerRequest* reply);

    CV_CLASS(FieldUpgradePanel, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(cameraRig),
             CV_METHODS(Initialize, Open, Close, Refresh, OnClickUpgrade));
};

class FieldExchangePanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kSpacing = 154;
    VexraEngine::Transform* listRoot = nullptr;
    VexraEngine::GameObject* entryPrefab = nullptr;
    CameraFollowOffset* cameraRig = nullptr;

    void Initialize();
    void Open();
    void Close();
    void Refresh();
    void OnClickEntry();
    bool Exchange(int32_t index);
    void OnExchangeResponse(int32_t index, ServerRequest* reply);
    // The price of an exchange entry: its row's value for kinds 21 and 41 (kUnreachablePrice
    // without a row), kUnreachablePrice for any other kind.
    static int32_t PriceOf(int32_t rewardKind, int32_t rewardId);

    CV_CLASS(FieldExchangePanel, VexraEngine::MonoBehaviour, CV_SERIALIZED(entryPrefab),
             CV_NONSERIALIZED(listRoot, cameraRig), CV_METHODS(Initialize, Open, Close, Refresh, OnClickEntry));
};

// The window of a field service panel, beside the panel on its prefab's root: Show makes the
// panel of a kind from its prefab (kPrefabs) under the interface root (the object tagged
// kRootTag) on first use, named as the prefab, where later calls find it again; then shows it and
// opens it (the panel's Initialize once, at its making, then its Open). ClosePanel (the close
// button's relay) closes the panel (its Close) and hides it. Without the interface root or the
// prefab, Show logs the error and returns null. A panel shown while others show draws over them
// all: it becomes the root's last child and its kit panels stand one depth above the topmost
// shown one's (its window over that one's list, its list over both; ties draw in child order);
// shown alone, it takes its prefab's depths again.
class FieldServiceWindow final : public VexraEngine::MonoBehaviour
{
public:
    enum Kind : int32_t
    {
        kShop,
        kUnitOffer,
        kCraft,
        kUpgrade,
        kExchange,
        kKindCount
    };
    static constexpr char kRootTag[] = "UIRoot";
    // The prefabs: kPrefabFolder + each kind's name, which its copy under the root takes.
    static constexpr char16_t kPrefabFolder[] = u"UI/Field/";
    static constexpr const char16_t* kPrefabs[kKindCount] = {u"ServiceShop", u"ServiceUnitOffer", u"ServiceCraft",
                                                            u"ServiceUpgrade", u"ServiceExchange"};
    static FieldServiceWindow* Show(int32_t kind);
    void ClosePanel();
    // How many depths the window's kit panels stand above their prefab's (0 alone, one more than
    // the topmost window shown under it).
    int32_t raised = 0;

    CV_CLASS(FieldServiceWindow, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(raised), CV_METHODS(ClosePanel));
};

void RegisterFieldServicePanelClasses(cv::Image* image);
}  // namespace Game
