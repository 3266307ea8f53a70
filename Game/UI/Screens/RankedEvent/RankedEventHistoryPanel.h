#pragma once
// The weekly ranked event's history: past records in the server's order (the player state's
// pending list, request 1223, pages of 20 up to 100), each with the player's name, level, score,
// tier, party, how long ago it was and a claim button while it can be claimed; a label shows the
// claims used (the pending count, request 1323) and allowed (kMaxClaimsKey).
//
// Children: 0 › 0 › 0 the wrap content (with its scroll view; its items are kItemCount copies of
// itemPrefab when set, and any items placed with the panel), 0 › 1 the empty-state object, 1 the
// claims label. An item: an IntTag with its list index, child 0 the name, 1 the level, and the
// children kScoreName (0 score, 1 tier emblem, 2 tier name), kTimeName, kClaimName (a button) and
// kPartyName (as a ranking row's). A history record (Response1223Entry): 0 its id, 2 the name, 3
// the claim state (1 claimable, 2 claimed), 4 its time in Unix milliseconds, 5 the tier, 7 the
// level, 8 the score, 9 the party JSON and 10 the looks JSON.
//
// A claim tapped again before its answer sends nothing more; names are escaped and cut as in the
// ranking. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class RankedEventHistoryPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kItemCount = 8;
    static constexpr int32_t kMaxRows = 100;
    static constexpr int32_t kName = 2, kClaimState = 3, kTime = 4, kTier = 5, kLevel = 7, kScore = 8, kUnits = 9,
                             kLooks = 10;
    static constexpr const char16_t kScoreName[] = u"Score";
    static constexpr const char16_t kTimeName[] = u"Time";
    static constexpr const char16_t kClaimName[] = u"Claim";
    static constexpr const char16_t kClaimsFormat[] = u"{0}/{1}";
    static constexpr const char16_t kElapsedSecondsKey[] = u"ranked_elapsed_seconds";
    static constexpr const char16_t kClaimsUsedUpKey[] = u"ranked_claims_used_up";
    static constexpr const char16_t kCannotClaimKey[] = u"ranked_cannot_claim";
    static constexpr const char16_t kMaxClaimsKey[] = u"arena_count_max";

    VexraEngine::Transform* selfTransform = nullptr;
    NGUI::UIWrapContent* wrapContent = nullptr;
    VexraEngine::GameObject* itemPrefab = nullptr;
    NGUI::UILabel* claimsLabel = nullptr;
    // The list index of the claim sent and not answered yet (-1: none).
    int32_t claimPending = -1;

    static int32_t GetMaxClaims();
    // The time since the record as the item shows it (the empty text for none or a later time).
    static cv::Str ElapsedText(System::TimeSpan span);

    void Awake();
    void OnEnable() { OpenHistory(); }
    void OpenHistory();
    void ShowHistory(ServerRequest* reply);
    void RefreshClaimsLabel(ServerRequest* reply);
    void FillHistoryItem(VexraEngine::GameObject* item, int32_t wrapIndex, int32_t realIndex);
    // The clicked claim button's item (UIButton::current's parent's IntTag).
    void OnClaim();
    bool Claim(int32_t index);
    void RefreshClaimedItem(int32_t index);
    void LoadMoreHistory();
    void OnHistoryPageLoaded(ServerRequest* reply);

    CV_CLASS(RankedEventHistoryPanel, VexraEngine::MonoBehaviour, CV_SERIALIZED(itemPrefab),
             CV_NONSERIALIZED(selfTransform, wrapContent, claimsLabel, claimPending),
             CV_METHODS(Awake, OnEnable, OpenHistory, OnClaim, LoadMoreHistory));

private:
    VexraEngine::Transform* EmptyState() const;
    NGUI::UIScrollView* ScrollView() const;
    void WireClaim(VexraEngine::Transform* item);
};
}  // namespace Game
