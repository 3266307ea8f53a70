/*
 * Looks the key up and writes the result to the label on the same object, if any.
 */
#include "Game/UI/Widgets/LocalizedLabel.h"

#include "Game/Common/Localization.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
void LocalizedLabel::OnLocalize()
{
    if (cv::Str::IsNullOrEmpty(key))
        return;
    if (NGUI::UILabel* label = GetComponent<NGUI::UILabel>())
        label->set_text(Localization::Get(key));
}
}  // namespace Game
