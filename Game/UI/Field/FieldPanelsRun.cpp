/*
 * Runs the field service panels through one fixed sequence and logs what each action did. Update
 * is a small state machine over `step`: it loads a built-in record, buys, waits for the reply,
 * switches to crafting, tries a craft and closes both windows. Begin prepares the shared profile,
 * FieldServiceData and units that the panels read, so it has to succeed before a later step can
 * run. The panels are driven through their own methods and the windows through their close
 * buttons, and the log lines give the outcome.
 */
#include "Game/UI/Field/FieldPanelsRun.h"

#include <cstdio>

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

namespace Game
{
// Entry 0 is unbought and restores 30 and 50 for 100; entry 1 has bought 1, so the shop lists it
// as done. Begin overwrites the craft product's key and rewardId after loading when the equipment
// table has a first row.
const char FieldPanelsRun::kRecord[] =
    R"({"mode":2,"shop":[)"
    R"({"state":{"id":7,"restoreA":30,"restoreB":50,"price":100,"bought":0},"definition":{"key":"field_potion"}},)"
    R"({"state":{"id":8,"restoreA":0,"restoreB":0,"price":200,"bought":1},"definition":{"key":"field_ether"}}],)"
    R"("craft":[{"product":{"id":3,"rewardKind":31,"rewardId":0,"key":"","made":0},"price":{"price":40}}]})";

namespace FieldPanelsRunParts
{
// Goes into CurrencyA, far above the record's prices of 100, 200 and 40.
constexpr int32_t kRunCurrency = 100000;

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
    // Adding 0.0f turns a negative zero into plain zero, so an unshifted axis prints 0.0 and not
    // -0.0.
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
        // The maximum values come from the controller, so a unit without one is skipped.
        if (unit == nullptr || unit->Controller == nullptr)
            continue;
        GameLog::Info(cv::Format(CV_LIT(u"FieldPanelsRun: {0}: unit {1} gauges {2}/{3} {4}/{5}"), cv::Str(when), i,
                                 unit->GetHp(), unit->Controller->GetMaxHp(), unit->GetSp(),
                                 unit->Controller->GetMaxSp()));
    }
}
}  // namespace FieldPanelsRunParts

// The else-if chain runs at most one step per call, so steps whose frames have all passed still
// run in order, on successive updates. A `frame` of zero or less keeps the run from starting.
void FieldPanelsRun::Update()
{
    const int32_t now = VexraEngine::Time::get_frameCount();
    if (step == 0 && frame > 0 && now >= frame)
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
    else if (step == 1 && now >= buyFrame)
    {
        // The step advances whether the purchase is sent or refused, so BuyEntry(0) is tried once
        // here.
        step = 2;
        const bool sent = shop->BuyEntry(0);
        GameLog::Info(cv::Format(CV_LIT(u"FieldPanelsRun: buy entry 0: {0}"), sent ? CV_LIT(u"sent") : CV_LIT(u"refused")));
    }
    else if (step == 2 && ServerClient::Instance()->FindPendingByCode(1400)->get_Count() == 0)
    {
        step = 3;
        Finish();
    }
    else if (step == 3 && now >= craftFrame)
    {
        step = 4;
        OpenCraft();
    }
    else if (step == 4 && now >= closeFrame)
    {
        step = 5;
        TryCraft();
        CloseBoth();
    }
}

// False means try again at the next update, except when the shop panel is missing: then `frame` is
// cleared as well. The setup before a failure may run again, so it must stand being repeated.
bool FieldPanelsRun::Begin()
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    // The party stands once two units have their models.
    if (units->get_Count() < 2 || units->GetAt(0) == nullptr || units->GetAt(1) == nullptr ||
        units->GetAt(0)->Controller == nullptr || units->GetAt(1)->Controller == nullptr)
        return false;
    UserProfile* profile = UserProfile::get_Instance();
    // An existing record is kept; CreateNew runs only when there is none, and must come before the
    // write to CurrencyA, which goes through that record.
    if (profile->levelInfo == nullptr || profile->levelInfo->record == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->loaded = profile->readyFlag = true;
    profile->levelInfo->record->CurrencyA = FieldPanelsRunParts::kRunCurrency;
    FieldServiceData* data = FieldServiceData::get_Instance();
    if (!data->Load(cv::Str(kRecord)))
        return false;
    // FieldCraftPanel finds the equipment row by rewardId, while its Craft compares key with the
    // nameKey of owned pieces, so both must come from the same row.
    if (EquipmentRecord* piece = MasterDataRegistry::get_Instance()->get_EquipmentTable()->GetAt(0))
    {
        CraftProduct* product = data->GetCraftEntry(0)->get_Product();
        product->key = piece->nameKey;
        product->rewardId = piece->id;
    }
    for (int32_t i = 0; i < 2; ++i)
    {
        BattleUnit* unit = units->GetAt(i);
        // Low gauges let the purchase's restore show as a difference between the "before" and
        // "after" lines.
        unit->SetHp(1);
        unit->SetSp(0);
    }
    FieldPanelsRunParts::LogGauges("before");
    // Show fills the panel at once from FieldServiceData, so the record has to be loaded by now.
    shopWindow = FieldServiceWindow::Show(FieldServiceWindow::kShop);
    shop = shopWindow != nullptr ? shopWindow->GetComponent<FieldShopPanel>() : nullptr;
    if (shop == nullptr)
    {
        GameLog::Error(CV_LIT(u"FieldPanelsRun: the shop panel did not open; the run stops"));
        // Makes the step 0 condition in Update false for good, which ends the retries.
        frame = 0;
        return false;
    }
    FieldPanelsRunParts::LogOffset("shop open");
    return true;
}

void FieldPanelsRun::Finish()
{
    FieldServiceData* data = FieldServiceData::get_Instance();
    GameLog::Info(cv::Format(CV_LIT(u"FieldPanelsRun: entry 0 bought {0}, saved {1}"),
                             data->GetShopEntry(0)->get_State()->bought, data->saveCount));
    FieldPanelsRunParts::LogGauges("after");
    if (VexraEngine::Transform* entry = shop->listRoot != nullptr && shop->listRoot->get_childCount() > 0 ? shop->listRoot->GetChild(0) : nullptr)
    {
        VexraEngine::Transform* done = entry->Find(cv::Str(CV_LIT(u"Done")));
        VexraEngine::Transform* button = entry->Find(cv::Str(CV_LIT(u"Button")));
        // After a recorded purchase the mark should read yes and the button no, since ShowDone
        // switches them as opposites.
        GameLog::Info(cv::Format(CV_LIT(u"FieldPanelsRun: entry 0 shows its mark {0}, its button {1}"),
                                 done != nullptr && done->get_gameObject()->get_activeSelf() ? CV_LIT(u"yes") : CV_LIT(u"no"),
                                 button != nullptr && button->get_gameObject()->get_activeSelf() ? CV_LIT(u"yes") : CV_LIT(u"no")));
    }
    const bool again = shop->BuyEntry(0);
    GameLog::Info(cv::Format(CV_LIT(u"FieldPanelsRun: buy entry 0 again: {0}"), again ? CV_LIT(u"sent") : CV_LIT(u"refused")));
}

void FieldPanelsRun::OpenCraft()
{
    FieldServiceData* data = FieldServiceData::get_Instance();
    // The mode is set before Show because the craft panel lists nothing in another mode.
    data->record->mode = FieldServiceData::kModeCraft;
    craftWindow = FieldServiceWindow::Show(FieldServiceWindow::kCraft);
    craft = craftWindow != nullptr ? craftWindow->GetComponent<FieldCraftPanel>() : nullptr;
    if (craft == nullptr)
    {
        GameLog::Error(CV_LIT(u"FieldPanelsRun: the craft panel did not open"));
        return;
    }
    FieldPanelsRunParts::LogOffset("craft open over the shop");
}

void FieldPanelsRun::TryCraft()
{
    if (craft == nullptr)
        return;
    UserStorage* storage = UserStorage::get_Instance();
    EquipmentRecord* piece = MasterDataRegistry::get_Instance()->get_EquipmentTable()->GetAt(0);
    if (piece != nullptr)
    {
        // Craft looks for an owned piece before it looks at storage space, so this entry is needed
        // to get as far as the full-storage refusal.
        storage->kind201List->Add(cv::New<DataEntry>(201, piece->id, 0, false));
        // The bound of 10000 ends the loop even if the list never reports itself full.
        for (int32_t i = 0; i < 10000 && !storage->IsFull(1); ++i)
            storage->kind1List->Add(cv::New<DataEntry>(1, piece->id, 0, false));
    }
    // A tap would set this through ShowProduct; here it is set directly to the record's one craft
    // entry.
    craft->selectedIndex = 0;
    const bool crafted = craft->Craft();
    GameLog::Info(cv::Format(CV_LIT(u"FieldPanelsRun: craft with a full storage: {0}"),
                             crafted ? CV_LIT(u"sent") : CV_LIT(u"refused")));
}

// Closes in reverse order of opening, craft first, by sending OnClick to each window's Close
// child. A window that never opened is null and is skipped.
void FieldPanelsRun::CloseBoth()
{
    for (FieldServiceWindow* window : {craftWindow, shopWindow})
        if (window != nullptr)
            window->get_transform()->Find(cv::Str(CV_LIT(u"Close")))->get_gameObject()->SendMessage(cv::Str(CV_LIT(u"OnClick")));
    FieldPanelsRunParts::LogOffset("both closed");
}
}  // namespace Game
