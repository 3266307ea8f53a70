/*
 * Carries a hooked battle effect across a save and restore of the battle. Apply and Remove keep
 * the bearer's key in the record current, and Save adds the live fields and writes the record as
 * JSON. On restore, Load must come before Reattach, because Reattach finds the unit by the key
 * that Load brought in. Key 0 stands for no bearer.
 */
#include "Game/Battle/BattleEffects.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
// Load also leaves a record in place on each of its paths, so the other methods use Record without
// a null test.
SavedDescriptor::SavedDescriptor() : Record(cv::New<DescriptorSaveRecord>()) {}

void SavedDescriptor::Apply(BattleUnit* bearer)
{
    if (bearer == nullptr)
        return;
    Hook(bearer, true);
    Record->OwnerKey = bearer->GetControllerData();
}

void SavedDescriptor::Remove(BattleUnit* bearer)
{
    if (bearer != nullptr)
        Hook(bearer, false);
    // The key is cleared even for a null bearer, so a later Reattach hooks nothing.
    Record->OwnerKey = 0;
}

cv::Str SavedDescriptor::Save()
{
    // OwnerKey is not copied here, since Apply and Remove have already set it.
    Record->Amount = Amount;
    Record->IsDebuff = IsDebuff;
    Record->IsPercent = IsPercent;
    Record->ApplyOnce = ApplyOnce;
    Record->ApplyCount = ApplyCount;
    Record->EventFlag = EventFlag;
    Record->Kind = cv::Str(GetClass()->name);
    return JsonUtil::Serialize(Record);
}

void SavedDescriptor::Load(cv::Str json)
{
    const cv::Str name(GetClass()->name);
    auto* loaded =
        static_cast<DescriptorSaveRecord*>(ReadSavedState(json, DescriptorSaveRecord::StaticClass(), name));
    if (loaded != nullptr && !cv::Str::Equals(loaded->Kind, name))
    {
        GameLog::Error(cv::Format(CV_LIT(u"{0}: the saved state is the record of another effect ({1}); the effect keeps its values and stays detached."),
                                  name, loaded->Kind));
        loaded = nullptr;
    }
    // The amounts are made from 32-bit integers: one beyond that range is refused, not wrapped.
    if (loaded != nullptr && !(loaded->Amount > -2147483648.0f && loaded->Amount < 2147483648.0f))
    {
        // The range test is negated so that NaN, which fails every comparison, ends up here too.
        // The two bounds themselves are refused as well.
        GameLog::Error(cv::Format(CV_LIT(u"{0}: the saved amount is out of range; the effect keeps its values and stays detached."), name));
        loaded = nullptr;
    }
    if (loaded == nullptr)
    {
        // A new record holds no key, so Reattach hooks the effect nowhere.
        Record = cv::New<DescriptorSaveRecord>();
        return;
    }
    // The loaded record is adopted whole, which brings in the saved key along with the values.
    Record = loaded;
    Amount = loaded->Amount;
    IsDebuff = loaded->IsDebuff;
    IsPercent = loaded->IsPercent;
    ApplyOnce = loaded->ApplyOnce;
    ApplyCount = loaded->ApplyCount;
    EventFlag = loaded->EventFlag;
}

BattleUnit* SavedDescriptor::SavedBearer() const
{
    if (Record->OwnerKey == 0)
        return nullptr;
    return BattleUnitList::get_Instance()->FindUnitByKey(Record->OwnerKey);
}

void SavedDescriptor::Reattach()
{
    // Calls Hook and not Apply, as the record already holds the key.
    if (BattleUnit* bearer = SavedBearer())
        Hook(bearer, true);
}
}  // namespace Game
