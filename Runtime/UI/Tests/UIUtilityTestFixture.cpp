#include "Runtime/UI/Tests/UIUtilityTestFixture.h"

#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(GroupChangeProbe)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(GroupChangeProbe)
VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(SnapTestCanvas)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(SnapTestCanvas)

namespace
{
// The cast is unchecked, so the queries must only be given SnapTestCanvas components.
const SnapTestCanvas& AsCanvas(const Vexra::Component& c)
{
    return static_cast<const SnapTestCanvas&>(c);
}
}  // namespace

const UI::CanvasPixelSnapQueries SnapTestCanvas::kQueries = {
    [](const Vexra::Component& c) { return AsCanvas(c).renderMode; },
    [](const Vexra::Component& c) { return AsCanvas(c).rootScaleFactor; },
    [](const Vexra::Component& c) { return AsCanvas(c).pixelPerfect; },
    [](const Vexra::Component& c) -> Vexra::Component* { return AsCanvas(c).parent; },
};
