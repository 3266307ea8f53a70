/*
 * Enters the classes of the player layer into one image, which every registration call here
 * receives. Control runs straight down without a branch, so the order of the lines is the order of
 * registration, and that order is what an edit must keep: several groups stand where they do
 * because a later model, list or manager names them. Where a class has a singleton template, that
 * template's instantiation goes in ahead of the class, either written out or through a macro local
 * to the function. Four helper functions add groups of their own at set points in the sequence.
 */
#include "Game/Player/PlayerClasses.h"
#include "Game/Player/Profile/DailyRecords.h"

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/ProgressTextSource.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Stages/FieldRegistry.h"
#include "Game/Player/Stages/EncounterRoller.h"
#include "Game/Player/Stores/PlayStores.h"
#include "Game/Player/Units/FeatureLevelManager.h"
#include "Game/Player/Stores/PlayerBonusStore.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Stores/CharacterPresetStore.h"
#include "Game/Player/Units/NodeBoardManager.h"
#include "Game/Player/Profile/ExpansionOffers.h"
#include "Game/Player/Stores/GiftBox.h"
#include "Game/Player/Stages/FieldTargetSearch.h"
#include "Game/Player/Stages/GuideMarker.h"
#include "Game/Player/Stages/IPlayController.h"
#include "Game/Player/Stores/LanguageTextStore.h"
#include "Game/Player/Results/MissionBoard.h"
#include "Game/Player/Units/PlacedObjectManager.h"
#include "Game/Player/Stores/PlacementRecordStore.h"
#include "Game/Player/Stages/FieldServiceData.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Player/Profile/ProfileRecords.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Server/Stores/CountedEntryStore.h"
#include "Game/Player/Stores/InventoryRun.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Server/Records/ObtainedUnitRecord.h"
#include "Game/Server/Stores/NoticeService.h"
#include "Game/Player/Roster/UnitDispatchManager.h"
#include "Game/Player/Units/UnitExtraState.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/ProgressCardModel.h"
#include "Game/Player/Profile/UserListModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Player/Stores/AreaRewardProgress.h"
#include "Game/Player/Results/WeeklyEventManager.h"
#include "Game/Player/Results/ProgressRun.h"
#include "Game/Server/Session/DataWipe.h"
#include "Game/Server/Stores/KeyTextStore.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/Server/Session/ServerSessionData.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/Player/Stores/ServerStorageB.h"
#include "Game/Player/Units/CharacterSkinRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/PlacedObjectManager.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Results/StartupRecords.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Records/ObtainedUnitRecord.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Player/Results/TimedRewardData.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Server/Records/ListEntry.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Player/Units/StatFormula.h"
#include "Game/Common/Localization.h"
#include "Game/Server/Stores/NoticeService.h"
#include "Game/Player/Results/TeamSnapshot.h"
#include "Game/Player/Units/CharacterGroupManager.h"
// The shop's term.
#include "Game/Player/Results/TermRewards.h"

namespace Game
{
// A new class belongs after the types that its base, interfaces and fields name, and before the
// classes that name it. If its base is a template over the class itself, that base needs a
// registration of its own. The function returns nothing, so a caller gets no result to check.
void RegisterPlayerClasses(cv::Image* image)
{
    // Hands over the address of DefaultHandler without calling it here. This is the one step that
    // does not take the image, so it depends on none of the registrations below.
    SetResultHandlerLookup(&ServerResultHandlers::DefaultHandler);
    // The answers' record class first: the stores' record lists are described over it.
    cv::RegisterClass<ServerRecord>(image);
    // PlayerModel, registered much further down, keeps its units in a list of this type.
    cv::RegisterClass<UserUnitData>(image);
    cv::RegisterClass<StatFormula>(image);
    // Each instantiation of a template is a type of its own in C++, so registering Singleton for
    // one class covers no other class. That is why the pair is repeated for each class, the
    // instantiation first and the class after it.
    cv::RegisterClass<Singleton<ModelTable>>(image);
    cv::RegisterClass<ModelTable>(image);
    cv::RegisterClass<Singleton<CharacterBondManager>>(image);
    cv::RegisterClass<CharacterBondManager>(image);
    // LazySingleton is a different template from Singleton, and the two are not interchangeable
    // here. The line has to name the template the class really derives from, so changing a class's
    // base means changing its registration too.
    cv::RegisterClass<LazySingleton<ProgressTextSource>>(image);
    cv::RegisterClass<ProgressTextSource>(image);
    cv::RegisterClass<LazySingleton<PlayerProfile>>(image);
    cv::RegisterClass<PlayerProfile>(image);
    cv::RegisterClass<RewardKinds>(image);
    cv::RegisterClass<UserValueEntry>(image);
    cv::RegisterClass<UserValueRecord>(image);
    cv::RegisterClass<TimedRewardSlot>(image);
    cv::RegisterClass<TimedRewardData>(image);
    cv::RegisterClass<UserValueFormatter>(image);
    cv::RegisterClass<ListEntry>(image);
    cv::RegisterClass<ServerDataEntry>(image);
    cv::RegisterClass<RequestParams>(image);
    cv::RegisterClass<SkinEntry>(image);
    cv::RegisterClass<SkinBonusEntry>(image);
    cv::RegisterClass<LazySingleton<CharacterSkinRegistry>>(image);
    cv::RegisterClass<CharacterSkinRegistry>(image);
    // The equipment pieces, before the unit models that hold their sets.
    cv::RegisterClass<DataEntryValue>(image);
    // The equipment value type registered just before this one is also the element type of the
    // item lists that PlayerStateManager keeps per unit key, so it has to precede that manager as
    // well as the unit models.
    cv::RegisterClass<EquipmentSkillOption>(image);
    cv::RegisterClass<DataEntry>(image);
    cv::RegisterClass<EquipmentSet>(image);
    cv::RegisterClass<EquipmentRoll>(image);
    cv::RegisterClass<UnitExtraState>(image);
    // The placed objects, before the unit models that hold their character's set.
    cv::RegisterClass<PlacedObjectData>(image);
    cv::RegisterClass<StatBonusTotals>(image);
    cv::RegisterClass<PlacedObjectModel>(image);
    cv::RegisterClass<FourValueRecord>(image);
    cv::RegisterClass<CharacterPlacedObjects>(image);
    // The interface before the unit models that implement it.
    cv::RegisterClass<IBattleController>(image);
    cv::RegisterClass<UnitModel>(image);
    // PlayerStateManager keeps a list of these models in builtUnits, which is a further reason for
    // them to stay above the managers.
    cv::RegisterClass<CharacterUnitModel>(image);
    // After the unit models: the roster holds a list of them.
    cv::RegisterClass<PartyData>(image);
    cv::RegisterClass<UnitParty>(image);
    cv::RegisterClass<PartyCollection>(image);
    cv::RegisterClass<UnitUpdateRecord>(image);
    cv::RegisterClass<ObtainedUnitRecord>(image);
    cv::RegisterClass<GuestUnitSave>(image);
    cv::RegisterClass<UnitActionAnswer>(image);
    cv::RegisterClass<Singleton<UnitRosterManager>>(image);
    // This roster takes three registrations: its Singleton, its GenericRegistry and the class
    // itself. UserStorage and the two inventories follow the same pattern. When copying such a
    // group, change the type argument in all three lines.
    cv::RegisterClass<GenericRegistry<UnitRosterManager>>(image);
    cv::RegisterClass<UnitRosterManager>(image);
    cv::RegisterClass<Localization>(image);
    cv::RegisterClass<StartupTexts>(image);
    cv::RegisterClass<StartupStateRecord>(image);
    cv::RegisterClass<GroupEntryMatch>(image);
    cv::RegisterClass<Singleton<UserStorage>>(image);
    cv::RegisterClass<GenericRegistry<UserStorage>>(image);
    cv::RegisterClass<UserStorage>(image);
    cv::RegisterClass<FeatureLevelRecord>(image);
    cv::RegisterClass<FeatureLevelEntry>(image);
    // Written out in full because the macro that produces this same pair is defined only further
    // down, and a macro can be used only after its definition.
    cv::RegisterClass<LazySingleton<FeatureLevelManager>>(image);
    cv::RegisterClass<FeatureLevelManager>(image);
    // The user profile, its records and the managers its sequences run.
    cv::RegisterClass<UserProfileData>(image);
    cv::RegisterClass<UserProfileRecord>(image);
    cv::RegisterClass<PlayerLevelInfo>(image);
    cv::RegisterClass<SlotEntryRecord>(image);
    cv::RegisterClass<SlotUpdateRecord>(image);
    cv::RegisterClass<GroupEntryRecord>(image);
    cv::RegisterClass<ListEntryRecord>(image);
    cv::RegisterClass<KeyedValueRecord>(image);
    cv::RegisterClass<EventProgressRecord>(image);
    cv::RegisterClass<StaminaStatusRecord>(image);
    cv::RegisterClass<UpdatePairRecord>(image);
    // Goes in as a class alone, with no singleton template beside it, whereas UserStateHelperA
    // goes through the macro below and gets both registrations.
    cv::RegisterClass<UserStateHelperB>(image);
    // The character entry lists the profile holds.
    cv::RegisterClass<GroupEntrySummary>(image);
    cv::RegisterClass<GroupEntry>(image);
    // The profile uses Singleton, not LazySingleton, so the macro below would register the wrong
    // template for it.
    cv::RegisterClass<Singleton<UserProfile>>(image);
    cv::RegisterClass<UserProfile>(image);
    cv::RegisterClass<CapacityExpansionOffer>(image);
    cv::RegisterClass<TierExpansionOffer>(image);
    cv::RegisterClass<GiftItem>(image);
    cv::RegisterClass<Singleton<GiftBox>>(image);
    cv::RegisterClass<GiftBox>(image);
    cv::RegisterClass<KeyTextEntry>(image);
    cv::RegisterClass<KeyTextStore>(image);
    cv::RegisterClass<DataRecord>(image);
    // The route map's route nodes.
    cv::RegisterClass<RouteNode>(image);
    cv::RegisterClass<PresetBonus>(image);
    cv::RegisterClass<OwnedPresetRecord>(image);
    cv::RegisterClass<LazySingleton<ServerDataList>>(image);
    cv::RegisterClass<ServerDataList>(image);
    cv::RegisterClass<RewardTriple>(image);
    cv::RegisterClass<UnitProgressUpdate>(image);
    cv::RegisterClass<OwnedCount>(image);
    cv::RegisterClass<OwnedCountList>(image);
    cv::RegisterClass<CountedEntry>(image);
    cv::RegisterClass<PlayerStatusRecord>(image);
    cv::RegisterClass<ChargeUpdate>(image);
    cv::RegisterClass<TallyEvent>(image);
    cv::RegisterClass<TallyPair>(image);
    cv::RegisterClass<TallyValue>(image);
    cv::RegisterClass<LayoutPosition>(image);
    cv::RegisterClass<PlayerSettings>(image);
    cv::RegisterClass<TimedEntry>(image);
    cv::RegisterClass<UserCollectionEntry>(image);
    cv::RegisterClass<PendingStartRecord>(image);
    cv::RegisterClass<RefillItemInfo>(image);
    cv::RegisterClass<UserStepRecord>(image);
    cv::RegisterClass<ServerApiCall>(image);
    // The mission board's records, the auto-play records and the field services auto play reaches.
    cv::RegisterClass<MissionRequirement>(image);
    cv::RegisterClass<MissionBoardEntry>(image);
    cv::RegisterClass<MissionSlotRecord>(image);
    cv::RegisterClass<MissionBoardStateRecord>(image);
    cv::RegisterClass<MissionBoostResult>(image);
    cv::RegisterClass<IPlayController>(image);
    cv::RegisterClass<IFieldTargetSearch>(image);
    cv::RegisterClass<IGuideMarker>(image);
    // The possession records the stores hold, before the stores (the transport's registration
    // comes later in some programs; registering again does nothing).
    RegisterPossessionRecords(image);
// Expands to two statements and already ends in a semicolon, so its uses carry none. Being two
// statements, it must not become the body of an if without braces, where just the first would be
// governed. It picks up the name image from the surrounding function. The preprocessor ignores C++
// scope, so the definition would outlive the function without the #undef at the end.
#define GAME_REGISTER_MANAGER(T)                       \
    cv::RegisterClass<LazySingleton<T>>(image); \
    cv::RegisterClass<T>(image);
    // With DataRecordSet as T, this becomes a registration of LazySingleton<DataRecordSet>
    // followed by one of DataRecordSet. The uses that follow differ just in the type.
    GAME_REGISTER_MANAGER(DataRecordSet)
    GAME_REGISTER_MANAGER(FieldRegistry)
    GAME_REGISTER_MANAGER(PlayerBonusStore)
    GAME_REGISTER_MANAGER(CharacterPresetStore)
    GAME_REGISTER_MANAGER(PlacedObjectManager)
    GAME_REGISTER_MANAGER(UnitDispatchManager)
    GAME_REGISTER_MANAGER(StoryTriggerList)
    GAME_REGISTER_MANAGER(UserStateHelperA)
    GAME_REGISTER_MANAGER(PendingRecordSet)
    cv::RegisterClass<PendingEntry>(image);
    cv::RegisterClass<CurrentRecord>(image);
    cv::RegisterClass<KeyedEntry>(image);
    cv::RegisterClass<PlayerStatusRecord>(image);
    cv::RegisterClass<ServerUnitEntry>(image);
    // PlayerStateManager names this class in its currentPlayer field and its players list, so it
    // goes in before that manager.
    cv::RegisterClass<PlayerModel>(image);
    // The manager's field types PendingEntry, PlayerStatusRecord, PlayerModel, CharacterUnitModel,
    // DataEntryValue and ServerRecord have all been registered by this point. A new field of
    // another registered class should keep to that.
    GAME_REGISTER_MANAGER(PlayerStateManager)
    GAME_REGISTER_MANAGER(MissionBoard)
    GAME_REGISTER_MANAGER(LanguageTextStore)
    GAME_REGISTER_MANAGER(UserCollectionModel)
    GAME_REGISTER_MANAGER(ProgressCardModel)
    GAME_REGISTER_MANAGER(UserListModel)
    GAME_REGISTER_MANAGER(ServerStorage)
    GAME_REGISTER_MANAGER(ServerStorageB)
    // The session data's user lists name these: registered before it.
    cv::RegisterClass<UserRecord>(image);
    cv::RegisterClass<UserSummary>(image);
    GAME_REGISTER_MANAGER(ServerSessionData)
    GAME_REGISTER_MANAGER(RewardManager)
    cv::RegisterClass<Singleton<ItemInventory>>(image);
    // ItemInventory and MaterialInventory each need a GenericRegistry line besides their
    // Singleton, so the macro, which writes one LazySingleton and the class, cannot replace these
    // groups.
    cv::RegisterClass<GenericRegistry<ItemInventory>>(image);
    cv::RegisterClass<ItemInventory>(image);
    cv::RegisterClass<Singleton<MaterialInventory>>(image);
    cv::RegisterClass<GenericRegistry<MaterialInventory>>(image);
    cv::RegisterClass<MaterialInventory>(image);
    // The two run helpers receive the same image and put in their groups here, after both
    // inventories and before the team records.
    RegisterInventoryRunClasses(image);
    RegisterProgressRunClasses(image);
    cv::RegisterClass<TeamUnitEntry>(image);
    cv::RegisterClass<TeamSnapshot>(image);
    cv::RegisterClass<Response1218Entry>(image);
    // Registers the pair of two 32-bit ints and nothing else: a pair with other argument types is
    // another class and needs its own line. The comma between the type arguments would also split
    // it into two arguments if it were passed to the macro above.
    cv::RegisterClass<ValuePair<int32_t, int32_t>>(image);
    cv::RegisterClass<TeamDisplayRecord>(image);
    cv::RegisterClass<TeamBonusRecord>(image);
    GAME_REGISTER_MANAGER(WeeklyEventManager)
    cv::RegisterClass<LazySingleton<CharacterGroupManager>>(image);
    // Together with the line before it, this is exactly what the macro would produce for
    // CharacterGroupManager.
    cv::RegisterClass<CharacterGroupManager>(image);
    // The progress's record list names the transport's area record, which the test programs
    // register after this layer (a second registration does nothing).
    cv::RegisterClass<Response1211Entry>(image);
    cv::RegisterClass<ClaimedReward>(image);
    cv::RegisterClass<RewardEntry>(image);
    cv::RegisterClass<AreaRewardList>(image);
    cv::RegisterClass<EncounterRoller>(image);
    GAME_REGISTER_MANAGER(AreaRewardProgress)
    GAME_REGISTER_MANAGER(DataWipe)
    GAME_REGISTER_MANAGER(CountedEntryStore)
    GAME_REGISTER_MANAGER(NoticeService)
    // The growth boards the collection reads.
    cv::RegisterClass<BoardNode>(image);
    cv::RegisterClass<NodeBoard>(image);
    // The board classes go in from the part to the whole, with the manager of the boards last.
    GAME_REGISTER_MANAGER(NodeBoardManager)
    // The placement board's record.
    cv::RegisterClass<PlacementRecord>(image);
    GAME_REGISTER_MANAGER(PlacementRecordStore)
    // The field's service lists.
    RegisterFieldServiceClasses(image);
    // The shop's term.
    cv::RegisterClass<TermReward>(image);
    // Spelled out because this class has a Singleton, while the macro writes LazySingleton.
    cv::RegisterClass<Singleton<TermRewards>>(image);
    cv::RegisterClass<TermRewards>(image);
    // The daily reward calendars and task lists.
    cv::RegisterClass<CalendarEntryRecord>(image);
    // UserProfile::ApplyDailyRecords creates one of these for each status in an answer, and
    // SetCalendarClaimed creates one when a kind has no status yet.
    cv::RegisterClass<CalendarStatusRecord>(image);
    // TaskEntryRecord::From builds these out of server records, and UserProfile keeps them in one
    // list per kind.
    cv::RegisterClass<TaskEntryRecord>(image);
#undef GAME_REGISTER_MANAGER
}
}  // namespace Game
