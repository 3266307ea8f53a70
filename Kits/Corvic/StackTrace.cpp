/*
 * Builds managed-style stack traces in two stages. Capturing unwinds the stack and stores bare
 * addresses, which is cheap enough for every raise; resolving later asks libbacktrace for
 * functions, files and lines, demangles the C++ names and rewrites them in the managed spelling.
 * StackTrace::New runs both stages at once, while an exception keeps its addresses in a counted
 * block that is resolved when its text is formatted. Both stages share one libbacktrace state; a
 * mutex serialises resolving, and a per-thread flag stops a capture from nesting inside the one
 * that serves a raise.
 */
#include "Kits/Corvic/StackTrace.h"

#include <algorithm>
#include <backtrace.h>
#include <cstring>
#include <cxxabi.h>
#include <cstdlib>
#include <mutex>

#include "Kits/Corvic/Corlib.h"

namespace cv
{
namespace trace
{
namespace
{
// The one lookup state of the program (made at the first use; it reads the debug information
// at the first lookup of a file and line).
backtrace_state* LookupState()
{
    // The 1 asks libbacktrace for a state that several threads may use, and the null file name
    // lets it find the running program itself. Its errors are swallowed, so a failure shows as a
    // null state, which Resolve and CaptureReturnAddresses check for.
    static backtrace_state* state = backtrace_create_state(nullptr, 1, [](void*, const char*, int) {}, nullptr);
    return state;
}

// Managed names of the C++ spellings of the primitive types.
struct TypeName
{
    const char* cpp;
    const char* managed;
};
// Compared with the whole type text after qualifiers, references and outer spaces are gone. Both
// long and long long map to the 64-bit names, which fits platforms whose long has 64 bits.
constexpr TypeName kTypeNames[] = {
    {"bool", "System.Boolean"},       {"char", "System.SByte"},          {"signed char", "System.SByte"},
    {"unsigned char", "System.Byte"}, {"short", "System.Int16"},         {"unsigned short", "System.UInt16"},
    {"int", "System.Int32"},          {"unsigned int", "System.UInt32"}, {"long", "System.Int64"},
    {"unsigned long", "System.UInt64"}, {"long long", "System.Int64"},   {"unsigned long long", "System.UInt64"},
    {"float", "System.Single"},       {"double", "System.Double"},       {"char16_t", "System.Char"},
    {"cv::Str", "System.String"},     {"System::String*", "System.String"}, {"System::Object*", "System.Object"},
};

// Strips spaces only, not tabs or newlines; a text of nothing but spaces gives an empty string.
std::string Trim(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    return text.substr(begin, end - begin);
}

// A parameter's type in the managed spelling: qualifiers dropped, "::" as ".", the primitives by
// their managed names.
std::string ManagedTypeName(std::string type)
{
    // Both spellings of const are needed because the demangler writes it after the type:
    // "Sample::Item const&" loses " const" here and "&" below, and ends as "Sample.Item".
    for (const char* drop : {"const ", " const", "volatile "})
        for (size_t at = type.find(drop); at != std::string::npos; at = type.find(drop))
            type.erase(at, std::strlen(drop));
    type = Trim(type);
    // A loop rather than one test, so that "&&" goes as well as "&".
    while (!type.empty() && type.back() == '&')
        type.pop_back();
    type = Trim(type);
    for (const TypeName& name : kTypeNames)
        if (type == name.cpp)
            return name.managed;
    // A pointer to a namespaced class is a managed reference: named by its class.
    if (type.size() > 1 && type.back() == '*' && type[type.size() - 2] != '*' && type.find("::") != std::string::npos &&
        type.find('(') == std::string::npos)
        type = Trim(type.substr(0, type.size() - 1));
    // Runs after the pointer rule, which recognises a namespaced class by its "::".
    // "Sample::Item*" arrives as "Sample::Item" and becomes "Sample.Item"; "int*" and
    // "Sample::Item**" keep their stars.
    for (size_t at = type.find("::"); at != std::string::npos; at = type.find("::"))
        type.replace(at, 2, ".");
    return type;
}

// The parts of `text` split at `separator` outside brackets of any kind.
std::vector<std::string> SplitOutside(const std::string& text, const std::string& separator)
{
    // The result has at least one part, even for an empty text, so callers may use back() without
    // a check.
    std::vector<std::string> parts;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '(' || c == '<' || c == '[' || c == '{')
            ++depth;
        else if (c == ')' || c == '>' || c == ']' || c == '}')
            --depth;
        else if (depth == 0 && text.compare(i, separator.size(), separator) == 0)
        {
            parts.push_back(text.substr(start, i - start));
            // The loop's own ++i steps over the separator's last character. For "a::b" the match
            // at 1 stores "a", i becomes 2 and start 3, and the tail "b" is added after the loop.
            i += separator.size() - 1;
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

// One line of a trace in native form, before any managed object is made. An empty function means
// that no symbol was found.
struct Frame
{
    std::string function;  // demangled, or the symbol's name
    std::string file;      // empty without debug information
    int line = 0;
    bool hasFile = false;
};

// The context OnLine gets through libbacktrace's void pointer. It points at Resolve's own vector,
// so it is valid only during the backtrace_pcinfo call.
struct Collected
{
    std::vector<Frame>* frames;
    uintptr_t pc;
};

// Called by backtrace_pcinfo for each function at an address, inlined ones included; returning 0
// asks for the next. Without debug information it may be called with null names, which adds an
// empty frame that Resolve then names from the symbol table.
int OnLine(void* data, uintptr_t, const char* file, int line, const char* function)
{
    auto& collected = *static_cast<Collected*>(data);
    Frame frame;
    if (function != nullptr)
    {
        int status = 0;
        // With a null buffer the demangler allocates the result by malloc, hence the free below
        // once the text is copied. A name it cannot demangle, such as a C function's, is kept as
        // it is.
        char* demangled = abi::__cxa_demangle(function, nullptr, nullptr, &status);
        frame.function = status == 0 && demangled != nullptr ? demangled : function;
        std::free(demangled);
    }
    if (file != nullptr)
    {
        frame.file = SourceRelativeFileName(file);
        frame.line = line;
        frame.hasFile = true;
    }
    collected.frames->push_back(std::move(frame));
    return 0;
}

// Fills the name of the one frame Resolve passes in. Without a symbol the function stays empty,
// which tells Resolve to keep the name it already has.
void OnSymbol(void* data, uintptr_t, const char* symbol, uintptr_t, uintptr_t)
{
    auto& frame = *static_cast<Frame*>(data);
    if (symbol == nullptr)
        return;
    int status = 0;
    char* demangled = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
    frame.function = status == 0 && demangled != nullptr ? demangled : symbol;
    std::free(demangled);
}

// Serialises the lookups: the lookup state is made for threads, but it synchronises through its
// own atomic operations, which the thread sanitizer does not see (it then reports the state's
// vectors as written by two threads at once), and a log line's trace is rare enough to wait.
std::mutex& LookupLock()
{
    static std::mutex lock;
    return lock;
}

// Gives at least one frame for each address, and more where calls were inlined, so the result can
// be longer than count.
std::vector<Frame> Resolve(const uintptr_t* addresses, int32_t count, bool needFileInfo)
{
    std::vector<Frame> frames;
    backtrace_state* state = LookupState();
    std::lock_guard<std::mutex> guard(LookupLock());
    for (int32_t i = 0; i < count; ++i)
    {
        // The captured addresses already point into their calls (the unwinder steps back one).
        const uintptr_t pc = addresses[i];
        // Marks where this address's frames begin. With 3 frames so far and one call inlined at
        // the address, OnLine adds frames 3 and 4, and frame 4 is the enclosing function whose
        // name is completed below.
        const size_t before = frames.size();
        if (state != nullptr)
        {
            Collected collected{&frames, pc};
            backtrace_pcinfo(state, pc, &OnLine, [](void*, const char*, int) {}, &collected);
        }
        // The debug information names inlined calls (innermost first) by their plain names; the
        // function of the code itself (the last one) is named in full by the symbol table.
        if (frames.size() == before || frames.back().function.find('(') == std::string::npos)
        {
            Frame symbol;
            if (state != nullptr)
                backtrace_syminfo(state, pc, &OnSymbol, [](void*, const char*, int) {}, &symbol);
            // No line information at all: the symbol's frame is added even when its name is empty,
            // so the address still holds its place in the trace.
            if (frames.size() == before)
                frames.push_back(std::move(symbol));
            else if (!symbol.function.empty())
                frames.back().function = std::move(symbol.function);
        }
        // The files are dropped only after the full lookup, so the inlined frames are the same
        // with and without file information.
        if (!needFileInfo)
            for (size_t k = before; k < frames.size(); ++k)
                frames[k] = Frame{frames[k].function, "", 0, false};
    }
    return frames;
}

// Sets the parameter array whenever it sets the method name, even for no parameters; ToString
// reads the array of a frame with a method without a null check. A name that does not parse leaves
// the method, type and parameters null, but the file and line are still filled in.
System::Diagnostics::StackFrame* MakeFrame(const Frame& frame)
{
    auto* made = New<System::Diagnostics::StackFrame>();
    ManagedMethodName name;
    if (!frame.function.empty() && ParseManagedMethodName(frame.function.c_str(), name))
    {
        made->m_MethodName = Str(name.methodName.c_str());
        if (name.hasType)
        {
            made->m_TypeName = Str(name.typeName.c_str());
            made->m_Namespace = Str(name.nameSpace.c_str());
        }
        auto* parameters = Array<System::String*>::New(static_cast<int32_t>(name.parameterTypes.size()));
        for (size_t i = 0; i < name.parameterTypes.size(); ++i)
            (*parameters)[static_cast<int32_t>(i)] = Str(name.parameterTypes[i].c_str()).Get();
        made->m_ParameterTypes = parameters;
    }
    if (frame.hasFile)
    {
        made->m_FileName = Str(frame.file.c_str());
        made->m_Line = frame.line;
    }
    return made;
}

// A null string gives an empty one. The converted bytes come from malloc and are freed here after
// the copy.
std::string UTF8(const Str& text)
{
    if (text.IsNull())
        return std::string();
    char* bytes = StringToUTF8Malloc(text.Get());
    std::string result = bytes != nullptr ? bytes : "";
    std::free(bytes);
    return result;
}

// Bounds the stack buffer in KeepThrowAddresses; deeper callers are cut off, and the innermost
// frames are the ones kept.
constexpr int32_t kMaxThrowFrames = 64;
// Per thread, so a capture on one thread does not suppress one on another.
thread_local bool t_Capturing = false;
}  // namespace
}  // namespace trace
using namespace trace;

// Walks the stack and discards frames until it meets `from`, then stores up to capacity addresses
// and removes the skipped ones last. A `from` that matches no frame gives 0.
int32_t CaptureReturnAddresses(uintptr_t* out, int32_t capacity, uintptr_t from, int32_t skip)
{
    struct Capture
    {
        uintptr_t* out;
        int32_t capacity, count;
        uintptr_t from;
        bool started;
    } capture{out, capacity, 0, from, from == 0};
    backtrace_state* state = LookupState();
    // The callback stores an address before it compares the count with the capacity, so a capacity
    // of 0 must not get past this point.
    if (state == nullptr || capacity <= 0)
        return 0;
    backtrace_simple(
        state, 0,
        [](void* data, uintptr_t pc) {
            auto& c = *static_cast<Capture*>(data);
            // Either value marks the end of the stack; a nonzero return stops the walk.
            if (pc == 0 || pc == UINTPTR_MAX)
                return 1;
            // The unwinder hands over each return address less one (inside its call).
            c.started = c.started || pc + 1 == c.from;
            if (c.started)
                c.out[c.count++] = pc;
            // Stops as soon as the buffer is full, which keeps the next store inside it.
            return c.count < c.capacity ? 0 : 1;
        },
        [](void*, const char*, int) {}, &capture);
    // Limits skip to 0 up to the count: of 5 addresses, skip 2 leaves 3, skip 9 leaves none and
    // skip -1 leaves all. Skipped addresses have already used up capacity, so a full buffer of 128
    // with skip 3 returns 125.
    const int32_t dropped = skip < capture.count ? (skip > 0 ? skip : 0) : capture.count;
    // Moves the rest to the front in place; going upwards is right because the target is never
    // beyond the source.
    for (int32_t i = dropped; i < capture.count; ++i)
        out[i - dropped] = out[i];
    return capture.count - dropped;
}

// Works from the end of the text to the front: qualifiers, parameter list, return type, then the
// qualified name split into method, type and namespace. Each false return comes before a part is
// stored, so `out` is then empty.
bool ParseManagedMethodName(const char* demangled, ManagedMethodName& out)
{
    out = ManagedMethodName();
    std::string text = demangled != nullptr ? demangled : "";
    // The parameter list: the last bracketed group at depth 0 that ends the name (before any
    // qualifiers of a member function).
    for (const char* tail : {" const", " &&", " &", " volatile", " noexcept"})
        if (text.size() > std::strlen(tail) && text.compare(text.size() - std::strlen(tail), std::string::npos, tail) == 0)
            text.erase(text.size() - std::strlen(tail));
    if (text.empty())
        return false;
    if (text.back() != ')')
    {
        // A plain name (an inlined function as the debug information names it): a method alone.
        if (text.find_first_of(" <>(:") != std::string::npos)
            return false;
        out.methodName = text;
        return true;
    }
    // Scans backwards so that nested brackets stay in the list: in "Sample::Run(void (*)(int))"
    // the depth returns to 0 only at the bracket after Run, which gives the parameters "void
    // (*)(int)".
    int depth = 0;
    size_t open = std::string::npos;
    for (size_t i = text.size(); i-- > 0;)
    {
        if (text[i] == ')')
            ++depth;
        else if (text[i] == '(' && --depth == 0)
        {
            open = i;
            break;
        }
    }
    if (open == std::string::npos || open == 0)
        return false;
    // The 2 takes off the opening and the closing bracket.
    const std::string parameters = text.substr(open + 1, text.size() - open - 2);
    std::string qualified = text.substr(0, open);
    // A return type before the name (function templates): the last space outside brackets.
    const std::vector<std::string> words = SplitOutside(qualified, " ");
    // "void Sample::Make<int>" leaves "Sample::Make<int>"; spaces inside template arguments or
    // "(anonymous namespace)" do not split it.
    qualified = words.back();
    std::vector<std::string> parts = SplitOutside(qualified, "::");
    for (std::string& part : parts)
        if (part.empty())
            return false;
    out.methodName = parts.back();
    parts.pop_back();
    if (!parts.empty())
    {
        out.hasType = true;
        out.typeName = parts.back();
        parts.pop_back();
        // "A::B::C::D(int)" has given method D and type C by now, so "A" and "B" join to "A.B".
        // With a type but no namespace it stays empty.
        for (size_t i = 0; i < parts.size(); ++i)
            out.nameSpace += (i == 0 ? "" : ".") + parts[i];
    }
    // An empty list must be caught here, since SplitOutside would return one empty part and so
    // invent a parameter.
    if (Trim(parameters) != "" && Trim(parameters) != "void")
        for (const std::string& parameter : SplitOutside(parameters, ","))
            out.parameterTypes.push_back(ManagedTypeName(parameter));
    return true;
}

// Rebuilds the name from its parts, keeping a stack of folders that ".." pops. A null name gives
// an empty one.
std::string SourceRelativeFileName(const char* file)
{
    std::string name = file != nullptr ? file : "";
    if (!name.empty() && name[0] == '/')
        return name;
    // Drop "<folder>/../" pairs, then any "../" or "./" left at the front.
    std::vector<std::string> kept;
    size_t start = 0;
    // The <= still takes in a last part without a slash after it; that part sets start to size +
    // 1, which ends the loop.
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..")
        {
            // With nothing left to pop, the ".." is simply dropped: "../../Kits/a.cpp" gives
            // "Kits/a.cpp".
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
        }
        else if (!part.empty() && part != ".")
            kept.push_back(part);
        start = end + 1;
    }
    std::string joined;
    for (const std::string& part : kept)
        joined += (joined.empty() ? "" : "/") + part;
    return joined;
}

Str FormatThrowAddresses(const void* addresses)
{
    if (addresses == nullptr)
        return Str();
    // Reads the block KeepThrowAddresses wrote: the count in word 0, the addresses from word 1 on.
    const auto* words = static_cast<const uintptr_t*>(addresses);
    return System::Diagnostics::StackTrace::FromAddresses(words + 1, static_cast<int32_t>(words[0]), true)->ToString();
}

void KeepThrowAddresses(System::Exception* exception, const void* raisedFrom)
{
    // Not for a rethrow (the first raise is kept), nor while memory is out or a capture runs.
    if (exception->throwAddresses != nullptr || !Str::IsNullOrEmpty(exception->stackTrace) || t_Capturing ||
        exception->GetClass() == System::OutOfMemoryException::StaticClass())
        return;
    // Until this is cleared below, a further raise on this thread returns at the check above
    // instead of capturing again.
    t_Capturing = true;
    uintptr_t addresses[kMaxThrowFrames];
    const int32_t count =
        CaptureReturnAddresses(addresses, kMaxThrowFrames, reinterpret_cast<uintptr_t>(raisedFrom), 0);
    // One word more than the addresses, for the count: 3 addresses take 4 words. If the allocation
    // gives null, the exception goes on without addresses.
    auto* kept = static_cast<uintptr_t*>(Allocate(sizeof(uintptr_t) * static_cast<size_t>(count + 1), true));
    if (kept != nullptr)
    {
        kept[0] = static_cast<uintptr_t>(count);
        std::memcpy(kept + 1, addresses, sizeof(uintptr_t) * static_cast<size_t>(count));
        exception->throwAddresses = kept;
    }
    t_Capturing = false;
}
}  // namespace cv

namespace System::Diagnostics
{
// Must not be inlined: __builtin_return_address(0) then lies in New's caller, and the capture
// starts there however the helpers below are inlined.
__attribute__((noinline)) StackTrace* StackTrace::New(int32_t skipFrames, bool needFileInfo)
{
    uintptr_t addresses[128];
    const int32_t count = cv::CaptureReturnAddresses(
        addresses, 128, reinterpret_cast<uintptr_t>(__builtin_return_address(0)), skipFrames > 0 ? skipFrames : 0);
    return FromAddresses(addresses, count, needFileInfo);
}

// Not inlined for the same reason as New, so both start at their own caller.
__attribute__((noinline)) int32_t StackTrace::CaptureAddresses(uintptr_t* out, int32_t capacity, int32_t skipFrames)
{
    return cv::CaptureReturnAddresses(out, capacity, reinterpret_cast<uintptr_t>(__builtin_return_address(0)),
                                      skipFrames > 0 ? skipFrames : 0);
}

StackTrace* StackTrace::FromAddresses(const uintptr_t* addresses, int32_t count, bool needFileInfo)
{
    // The lookup lock is released when Resolve returns, so no managed object is allocated while it
    // is held.
    const std::vector<cv::trace::Frame> frames = cv::trace::Resolve(addresses, count, needFileInfo);
    auto* trace = cv::New<StackTrace>();
    trace->m_Frames = cv::Array<StackFrame*>::New(static_cast<int32_t>(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i)
        (*trace->m_Frames)[static_cast<int32_t>(i)] = cv::trace::MakeFrame(frames[i]);
    return trace;
}

// An index out of range, or a trace without frames, gives null rather than an exception.
StackFrame* StackTrace::GetFrame(int32_t index) const
{
    if (m_Frames == nullptr || index < 0 || index >= m_Frames->Length())
        return nullptr;
    return (*m_Frames)[index];
}

// Frames without a method leave no line, so the text can have fewer lines than get_FrameCount. A
// full line reads "  at Sample.Loader:Start (System.Int32) in Kits/a.cpp:12".
cv::Str StackTrace::ToString() const
{
    std::string text;
    for (int32_t i = 0; i < get_FrameCount(); ++i)
    {
        const StackFrame* frame = (*m_Frames)[i];
        if (!frame->HasMethod())
            continue;
        // Tests the text and not the index, so the first line written gets no line break even when
        // frames before it were left out.
        text += text.empty() ? "  at " : "\n  at ";
        if (frame->HasDeclaringType())
        {
            const std::string nameSpace = cv::trace::UTF8(frame->m_Namespace);
            // A class in the global namespace is written without a leading dot.
            if (!nameSpace.empty())
                text += nameSpace + ".";
            text += cv::trace::UTF8(frame->m_TypeName) + ":";
        }
        text += cv::trace::UTF8(frame->m_MethodName) + " (";
        for (int32_t p = 0; p < frame->m_ParameterTypes->Length(); ++p)
            text += (p == 0 ? "" : ", ") + cv::trace::UTF8(cv::Str((*frame->m_ParameterTypes)[p]));
        text += ")";
        if (!frame->m_FileName.IsNull())
            text += " in " + cv::trace::UTF8(frame->m_FileName) + ":" + std::to_string(frame->m_Line);
    }
    return cv::Str(text.c_str());
}
}  // namespace System::Diagnostics
