/*
 * Registers, in one pass over the given image, the marker classes the header declares:
 * serialization and editor attributes, the callback interface, the two bone records and the job
 * containers' attributes.
 */
#include "ScriptingAPI/MarkerClasses.h"

namespace VexraEngine
{
void RegisterMarkerClasses(cv::Image* image)
{
    // One row per class: a marker newly declared in the header stays unregistered until it gets
    // its own row here.
    cv::RegisterClass<SerializeField>(image);
    cv::RegisterClass<SerializePrivateVariables>(image);
    cv::RegisterClass<PreferBinarySerialization>(image);
    cv::RegisterClass<ISerializationCallbackReceiver>(image);
    cv::RegisterClass<SharedBetweenAnimatorsAttribute>(image);
    cv::RegisterClass<ContextMenu>(image);
    cv::RegisterClass<AssemblyIsEditorAssembly>(image);
    cv::RegisterClass<HumanBone>(image);
    cv::RegisterClass<SkeletonBone>(image);
    cv::RegisterClass<Collections::NativeContainerAttribute>(image);
    cv::RegisterClass<Collections::NativeContainerSupportsAtomicWriteAttribute>(image);
    cv::RegisterClass<Collections::NativeContainerSupportsMinMaxWriteRestrictionAttribute>(image);
    cv::RegisterClass<Collections::ReadOnlyAttribute>(image);
    cv::RegisterClass<Collections::ReadWriteAttribute>(image);
    cv::RegisterClass<Collections::WriteOnlyAttribute>(image);
    cv::RegisterClass<Collections::DeallocateOnJobCompletionAttribute>(image);
}
}  // namespace VexraEngine
