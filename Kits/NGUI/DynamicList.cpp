/*
 * Holds the single record for the list's generic definition, registers it into an image, and
 * raises the list's not-supported error.
 */
#include "Kits/NGUI/DynamicList.h"

namespace NGUI
{
cv::Class* DynamicListDefinition()
{
    static constinit cv::Class record;
    return &record;
}

void RegisterDynamicListDefinition(cv::Image* image)
{
    // A name already set marks the record as built, so later calls do nothing.
    if (DynamicListDefinition()->name != nullptr)
        return;
    cv::ClassBuilder builder(image);
    builder.BeginRecord(DynamicListDefinition(), "DynamicList`1", "", cv::corlib::Object(), 32);
    builder.SetFlags(cv::kClassGenericDefinition);
    builder.End();
}

void ThrowDynamicListNotSupported()
{
    cv::ThrowByName("System", "NotSupportedException", "Specified method is not supported.");
}
}  // namespace NGUI
