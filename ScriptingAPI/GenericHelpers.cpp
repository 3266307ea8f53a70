/*
 * Turns a failed cast into an exception: both classes' full names pass through 256-byte buffers
 * into a formatted managed message, which replaces the empty one the exception is created with.
 */
#include "ScriptingAPI/GenericHelpers.h"

#include "Kits/Corvic/Format.h"

namespace VexraEngine
{
void ThrowEventDataMismatch(System::Object* data, const cv::Class* expected)
{
    // Tested first because the class name below is read from the object itself.
    if (data == nullptr)
        cv::ThrowNullReference();
    char actualName[256];
    char expectedName[256];
    cv::GetFullName(data->GetClass(), actualName, sizeof(actualName));
    cv::GetFullName(expected, expectedName, sizeof(expectedName));
    const cv::Str text = cv::Format(CV_LIT(u"The event data of type {0} is not a {1}."), cv::Str(actualName),
                                    cv::Str(expectedName));
    System::Exception* error = cv::NewException(System::ArgumentException::StaticClass(), "");
    error->message = text;
    cv::Throw(error);
}
}  // namespace VexraEngine
