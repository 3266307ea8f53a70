#pragma once
// The base library's stack traces: the frames of the calling thread with their methods in the
// managed form and, from the program's debug information, their source files and lines.
//
//     auto* trace = System::Diagnostics::StackTrace::New(1, true);   // the caller's frames
//     for (int32_t i = 0; i < trace->get_FrameCount(); ++i)
//         use(trace->GetFrame(i)->GetFileName(), trace->GetFrame(i)->GetFileLineNumber());
//
// A frame's method is its C++ function as the managed runtime names methods: the namespaces joined
// with "." ("Sample"), the class ("Loader"), the method ("Start") and the parameter types
// ("System.Int32" for int, "System.String" for a managed string, any other C++ type as it is
// spelled, a pointer to a namespaced class by the class); a function without any qualifier has no
// declaring type (demangled names do not tell a namespace from a class: the last qualifier is
// taken as the class), and a frame without a symbol no method. Files are relative to the source root (the build maps the root away); a frame without
// debug information has a null file and line 0. Inlined calls are frames of their own.
//
// Capturing takes only the return addresses (no symbols are read); the names, files and lines
// are looked up when the trace is made from them. An exception keeps the addresses of the place
// cv::Throw raised it; its StackTrace text is formatted from them when first read. Any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace System::Diagnostics
{
CV_NAMESPACE("System.Diagnostics");

class StackFrame final : public System::Object
{
public:
    cv::Str m_Namespace;   // empty for the global namespace; null without a declaring type
    cv::Str m_TypeName;    // null for a function outside a class
    cv::Str m_MethodName;  // null for a frame without a symbol
    cv::Array<System::String*>* m_ParameterTypes = nullptr;
    cv::Str m_FileName;    // null without debug information
    int32_t m_Line = 0;

    // Whether the frame has a method and the method a declaring type.
    bool HasMethod() const { return !m_MethodName.IsNull(); }
    bool HasDeclaringType() const { return !m_TypeName.IsNull(); }
    cv::Str GetFileName() const { return m_FileName; }
    int32_t GetFileLineNumber() const { return m_Line; }
    CV_CLASS(StackFrame, System::Object,
             CV_NONSERIALIZED(m_Namespace, m_TypeName, m_MethodName, m_ParameterTypes, m_FileName, m_Line),
             CV_METHODS(GetFileName, GetFileLineNumber));
};

class StackTrace final : public System::Object
{
public:
    cv::Array<StackFrame*>* m_Frames = nullptr;

    // The calling thread's frames, the first `skipFrames` callers of New left out (0: New's caller
    // is the first frame); without file information the files stay null.
    static StackTrace* New(int32_t skipFrames, bool needFileInfo);
    // The return addresses New(skipFrames, ...) would resolve, unresolved (reads no debug
    // information): at most capacity; the count.
    static int32_t CaptureAddresses(uintptr_t* out, int32_t capacity, int32_t skipFrames);
    // The frames of captured return addresses (cv::CaptureReturnAddresses).
    static StackTrace* FromAddresses(const uintptr_t* addresses, int32_t count, bool needFileInfo);
    int32_t get_FrameCount() const { return m_Frames != nullptr ? m_Frames->Length() : 0; }
    StackFrame* GetFrame(int32_t index) const;
    // One line a frame: "  at Namespace.Type:Method (Parameters) in file:line", the position only
    // with a file ("  at Type:Method ()"), lines joined by "\n".
    cv::Str ToString() const;
    CV_CLASS(StackTrace, System::Object, CV_NONSERIALIZED(m_Frames), CV_METHODS(get_FrameCount, GetFrame, ToString));
};
}  // namespace System::Diagnostics

namespace cv
{
// The return addresses of the calling thread, innermost first, from the return address `from`
// on (0: from this function's caller; inlining cannot shift the start), without the `skip` next
// ones: at most `capacity`; the count written.
int32_t CaptureReturnAddresses(uintptr_t* out, int32_t capacity, uintptr_t from, int32_t skip);
// The managed form of a demangled C++ function name ("Sample::Loader::Start(int)" gives namespace
// "Sample", type "Loader", method "Start", parameters {"System.Int32"}); false for a text that is
// not a function's name. Exposed for tests.
struct ManagedMethodName
{
    std::string nameSpace, typeName, methodName;
    std::vector<std::string> parameterTypes;
    bool hasType = false;
};
bool ParseManagedMethodName(const char* demangled, ManagedMethodName& out);
// A debug-information file name relative to the source root: "../" steps that climb out of the
// build folder are dropped with what they climb out of ("build/default/../../Kits/a.cpp" gives
// "Kits/a.cpp"); an absolute name stays as it is.
std::string SourceRelativeFileName(const char* file);
// The exception's StackTrace text formatted from the addresses cv::Throw kept (null without).
Str FormatThrowAddresses(const void* addresses);
// Keeps the calling thread's return addresses on the exception from the frame that raised it on
// (`raisedFrom`, the raising helper's return address), before cv::Throw raises it.
void KeepThrowAddresses(System::Exception* exception, const void* raisedFrom);
}  // namespace cv
