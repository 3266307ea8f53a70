#pragma once
// The text of the player's progress that the field's HUD announces at a stage's start in the
// progress stages 2 and 6. A least form until the progress texts are read from the story's
// records (that work fills it): the text is the empty text until set. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class ProgressTextSource final : public LazySingleton<ProgressTextSource>
{
public:
    cv::Str text = cv::EmptyString();
    static cv::Str GetText() { return get_Instance()->text; }
    CV_CLASS(ProgressTextSource, LazySingleton<ProgressTextSource>, CV_NONSERIALIZED(text));
};
}  // namespace Game
