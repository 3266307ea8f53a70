#pragma once
// The progress card as the play HUD's counter and notice read it, in its least form until the
// card's own records are built: whether it is active, the count of steps reached, the number of
// steps, its state (0 nothing new, 1 a step waiting to be seen, 2 without a record: the default)
// and whether its notices are suppressed; the record's owner sets them. The message of a step is
// the localised "progress_card_step" with the step's number. Main thread only.
//
//     Game::ProgressCardModel* card = Game::ProgressCardModel::get_Instance();
//     if (card->IsActive() && card->GetState() == 1) ...
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class ProgressCardModel final : public LazySingleton<ProgressCardModel>
{
public:
    static constexpr char16_t kStepMessageKey[] = u"progress_card_step";
    bool active = false;
    int32_t count = 0;
    int32_t steps = 0;
    int32_t state = 2;
    bool noticeSuppressed = false;

    bool IsActive() const { return active; }
    int32_t GetCount() const { return count; }
    int32_t GetStepCount() const { return steps; }
    // The count capped at the number of steps.
    int32_t GetShownCount() const { return count < steps ? count : steps; }
    int32_t GetState() const { return state; }
    bool IsNoticeSuppressed() const { return noticeSuppressed; }
    cv::Str GetStepMessage(int32_t step) const;
    CV_CLASS(ProgressCardModel, LazySingleton<ProgressCardModel>,
             CV_NONSERIALIZED(active, count, steps, state, noticeSuppressed));
};
}  // namespace Game
