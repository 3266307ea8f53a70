#include "Game/UI/Field/FieldPanelsRun.h"

#include <cstdio>
#include <string>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Stages/FieldServiceData.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Scene/Camera/CameraFollowOffset.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/UI/Field/FieldServicePanels.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
using VexraEngine::GameObject;

const char FieldPanelsRun::kRecord[] =
    R"({"mode":2,"shop":[)"
    R"({"state":{"id":7,"restoreA":30,"restoreB":50,"price":100,"bought":0},"definition":{"key":"field_potion"}},)"
    R"({"state":{"id":8,"restoreA":0,"restoreB":0,"price":200,"bought":1},"definition":{"key":"field_ether"}}],)"
    R"("craft":[{"product":{"id":3,"rewardKind":31,"rewardId":0,"key":"","made":0},"price":{"price":40}}]})";

namespace FieldPanelsRunParts
{
constexpr int32_t kRunCurrency = 100000;

GameObject* Child(GameObject* parent, const char16_t* name)
{
    auto* object = cv::New<GameObject>();
    GameObject::Internal_CreateGameObject(object, cv::Str(cv::NewString(name, static_cast<int32_t>(std::char_traits<char16_t>::length(name)))));
    if (parent != nullptr)
        object->get_transform()->SetParent(parent->get_transform(), false);
    return object;
}

// The entry prefab the panels copy: picture, title, text and price, the button and the marker.
GameObject* EntryPrefab()
{
    GameObject* prefab = Child(nullptr, u"FieldServiceEntry");
    Child(prefab, u"Picture")->AddComponent<NGUI::UISprite>();
    for (const char16_t* part : {u"Title", u"Text", u"Price"})
        Child(prefab, part)->AddComponent<NGUI::UILabel>();
    GameObject* button = Child(prefab, u"Button");
    button->AddComponent<NGUI::UIButton>();
    Child(button, u"Label")->AddComponent<NGUI::UILabel>();
    Child(prefab, u"Done");
    prefab->SetActive(false);
    return prefab;
}

template <class T>
T* Panel(const char16_t* name, GameObject* prefab)
{
    GameObject* root = Child(nullptr, name);
    Child(root, u"List");
    T* panel = root->AddComponent<T>();
    panel->entryPrefab = prefab;
    panel->Initialize();
    return panel;
}

void LogOffset(const char* what)
{
    CameraFollowOffset* rig = FieldServiceParts::FindCameraRig();
    if (rig == nullptr)
    {
        GameLog::Info(cv::Format(CV_LIT(u"FieldPanelsRun: {0}: no camera rig"), cv::Str(what)));
        return;
    }
    const Vector3f shift = rig->Offset - rig->BaseOffset;
    char text[160];
    std::snprintf(text, sizeof text, "FieldPanelsRun: %s: camera shifted by %.1f,%.1f,%.1f", what, shift.x + 0.0f,
                  shift.y + 0.0f, shift.z + 0.0f);
    GameLog::Info(cv::Str(text));
}

void LogGauges(const char* when)
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    for (int32_t i = 0; i < 2 && i < units->get_Count(); ++i)
    {
        BattleUnit* unit = units->GetAt(i);
        if (unit == nullptr || unit->Controller == nullptr)
            continue;
        GameLog::Info(cv::Format(CV_LIT(u"FieldPanelsRun: {0}: unit {1} gauges {2}/{3} {4}/{5}"), cv::Str(when), i,
                                 unit->GetHp(), unit->Controller->GetMaxHp(), unit->GetSp(),
                                 unit->Controller->GetMaxSp()));
    }
}
}  // namespace FieldPanelsRunParts

void FieldPanelsRun::Update()
{
    if (step == 0 && frame > 0 && VexraEngine::Time::get_frameCount() >= frame)
    {
        if (Begin())
            step = 1;
        else if (!waitLogged)
        {
            waitLogged = true;
            GameLog::Info(cv::Format(CV_LIT(u"FieldPanelsRun: waiting for the party ({0} units)"),
                                     BattleUnitList::get_Instance()->get_Count()));
        }
    }
    else if (step == 1 && ServerClient::Instance()->FindPendingByCode(1400)->get_Count() == 0)
    {
        step = 2;
        Finish();
    }
}

bool FieldPanelsRun::Begin()
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    // The party stands once two units have their models.
    if (units->get_Count() < 2 || units->GetAt(0) == nullptr || units->GetAt(1) == nullptr ||
        units->GetAt(0)->Controller == nullptr || units->GetAt(1)->Controller == nullptr)
        return false;
    UserProfile* profile = UserProfile::get_Instance();
    if (profile->levelInfo == nullptr || profile->levelInfo->record == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->loaded = profile->readyFlag = true;
    profile->levelInfo->record->CurrencyA = FieldPanelsRunParts::kRunCurrency;
    FieldServiceData* data = FieldServiceData::get_Instance();
    if (!data->Load(cv::Str(kRecord)))
        return false;
    if (EquipmentRecord* piece = MasterDataRegistry::get_Instance()->get_EquipmentTable()->GetAt(0))
    {
        CraftProduct* product = data->GetCraftEntry(0)->get_Product();
        product->key = piece->nameKey;
        product->rewardId = piece->id;
    }
    for (int32_t i = 0; i < 2; ++i)
    {
        BattleUnit* unit = units->GetAt(i);
        unit->SetHp(1);
        unit->SetSp(0);
    }
    FieldPanelsRunParts::LogGauges("before");
    GameObject* prefab = FieldPanelsRunParts::EntryPrefab();
    shop = FieldPanelsRunParts::Panel<FieldShopPanel>(u"FieldShopPanel", prefab);
    craft = FieldPanelsRunParts::Panel<FieldCraftPanel>(u"FieldCraftPanel", prefab);
    shop->Open();
    FieldPanelsRunParts::LogOffset("shop open");
    const bool sent = shop->BuyEntry(0);
    GameLog::Info(cv::Format(CV_LIT(u"FieldPanelsRun: buy entry 0: {0}"), sent ? CV_LIT(u"sent") : CV_LIT(u"refused")));
    return true;
}

void FieldPanelsRun::Finish()
{
    FieldServiceData* data = FieldServiceData::get_Instance();
    GameLog::Info(cv::Format(CV_LIT(u"FieldPanelsRun: entry 0 bought {0}, saved {1}"),
                             data->GetShopEntry(0)->get_State()->bought, data->saveCount));
    FieldPanelsRunParts::LogGauges("after");
    const bool again = shop->BuyEntry(0);
    GameLog::Info(cv::Format(CV_LIT(u"FieldPanelsRun: buy entry 0 again: {0}"), again ? CV_LIT(u"sent") : CV_LIT(u"refused")));

    data->record->mode = FieldServiceData::kModeCraft;
    craft->Open();
    FieldPanelsRunParts::LogOffset("craft open over the shop");
    UserStorage* storage = UserStorage::get_Instance();
    EquipmentRecord* piece = MasterDataRegistry::get_Instance()->get_EquipmentTable()->GetAt(0);
    if (piece != nullptr)
    {
        storage->kind201List->Add(cv::New<DataEntry>(201, piece->id, 0, false));
        for (int32_t i = 0; i < 10000 && !storage->IsFull(1); ++i)
            storage->kind1List->Add(cv::New<DataEntry>(1, piece->id, 0, false));
    }
    craft->selectedIndex = 0;
    const bool crafted = craft->Craft();
    GameLog::Info(cv::Format(CV_LIT(u"FieldPanelsRun: craft with a full storage: {0}"),
                             crafted ? CV_LIT(u"sent") : CV_LIT(u"refused")));
    craft->Close();
    shop->Close();
    FieldPanelsRunParts::LogOffset("both closed");
}
}  // namespace Game
