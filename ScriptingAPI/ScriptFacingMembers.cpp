// The script-facing members of the engine assembly's classes that do their work in managed code:
// the managed helpers the native side calls by name and the log message texts. (The members that
// forward to internal calls come from the classes' rows: EngineMembers.cpp.)
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
// --- MonoBehaviour ----------------------------------------------------------------------------------

void MonoBehaviour::Print(System::Object* message)
{
    // IsLoggingPathFrame names this method, so a formatted trace shows its frame without a source
    // position.
    Debug::Log(message);
}

// --- ParticleEmitter -----------------------------------------------------------------------------------

void ParticleEmitter::Emit()
{
    // The cast cuts any fraction of the drawn number, so a draw of 3.9 emits 3 particles.
    Emit2(static_cast<int32_t>(Random::Range(get_minEmission(), get_maxEmission())));
}

// --- Class attributes and exception texts -------------------------------------------------------------

namespace
{
// The classes of an attribute walk: the class, then its bases, until MonoBehaviour (not visited).
template <class Visit>
void WalkBelowMonoBehaviour(const cv::Class* klass, Visit visit)
{
    // The walk is empty for null and for MonoBehaviour itself. A class that does not derive from
    // MonoBehaviour is walked up to its root, because the stop class is never met.
    const cv::Class* monoBehaviour = MonoBehaviour::StaticClass();
    for (; klass != nullptr && klass != monoBehaviour; klass = klass->parent)
        visit(klass);
}

// Looks at the class's own attribute list only and compares attribute classes exactly, so an
// attribute derived from the wanted one does not match. Inheritance comes from the walk that calls
// this for each base.
bool HasOwnAttribute(const cv::Class* klass, const cv::Class* attribute)
{
    for (uint32_t i = 0; i < klass->attributeCount; ++i)
        if (klass->attributes[i].attributeClass == attribute)
            return true;
    return false;
}
}  // namespace

// Each match overwrites the one before. With C deriving from B, B from A and A from MonoBehaviour,
// and the attribute on C and A, the result is A. Null means that no class of the walk carries the
// attribute.
System::Type* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(System::Type* type)
{
    const cv::Class* found = nullptr;
    // The last one of the walk is the nearest to MonoBehaviour.
    WalkBelowMonoBehaviour(cv::ClassFromTypeObject(type), [&](const cv::Class* klass) {
        if (HasOwnAttribute(klass, DisallowMultipleInclusionAttribute::StaticClass()))
            found = klass;
    });
    return found != nullptr ? cv::TypeObjectForClass(found) : nullptr;
}

// The result has two shapes. A single attribute on the class directly below MonoBehaviour gives a
// fixed array of three that may hold nulls; every other case gives a compact list without nulls.
// Null is returned when the walk meets no such attribute at all, so callers must handle null, null
// elements and an empty array.
cv::Array<System::Type*>* AttributeHelperEngine::GetRequiredComponents(System::Type* type)
{
    const cv::Class* attribute = RequiredComponentsAttribute::StaticClass();
    const cv::Class* klass = cv::ClassFromTypeObject(type);
    // The class right below MonoBehaviour with the walk's only attribute: its three types as they
    // are.
    const cv::Attribute* only = nullptr;
    // Counts the attributes over the whole walk, while the copy taken at the start of each visit
    // tells how many the more derived classes had.
    uint32_t seen = 0;
    WalkBelowMonoBehaviour(klass, [&](const cv::Class* walked) {
        const uint32_t before = seen;
        for (uint32_t i = 0; i < walked->attributeCount; ++i)
            if (walked->attributes[i].attributeClass == attribute)
            {
                only = &walked->attributes[i];
                ++seen;
            }
        // The candidate survives only if no more derived class had the attribute, this class has
        // exactly one, and its parent is MonoBehaviour. That parent also ends the walk, so no
        // later visit can bring a dropped candidate back. Two attributes on this class give a
        // difference of 2 and clear it.
        if (before != 0 || seen - before != 1 || walked->parent != MonoBehaviour::StaticClass())
            only = nullptr;
    });
    if (only != nullptr)
    {
        cv::Array<System::Type*>* three = cv::Array<System::Type*>::New(3);
        // The slot number is the type's position in the attribute, so an attribute naming a first
        // and a third type keeps its null in the middle.
        for (uint32_t k = 0; k < 3 && k < only->typeCount; ++k)
            (*three)[static_cast<int32_t>(k)] = only->types[k] != nullptr ? cv::TypeObjectForClass(only->types[k]) : nullptr;
        return three;
    }
    // Otherwise every named type of the walk in order: counted, then copied.
    int32_t count = 0;
    bool any = false;
    // Both passes share this one walk, so the count and the copy agree and the array is filled
    // exactly. A type required by two classes is passed on twice; duplicates are kept.
    auto eachType = [&](auto use) {
        WalkBelowMonoBehaviour(klass, [&](const cv::Class* walked) {
            for (uint32_t i = 0; i < walked->attributeCount; ++i)
            {
                const cv::Attribute& a = walked->attributes[i];
                if (a.attributeClass != attribute)
                    continue;
                // Set before the types are looked at, so an attribute that names no type still
                // yields an empty array rather than null.
                any = true;
                for (uint32_t k = 0; k < 3 && k < a.typeCount; ++k)
                    if (a.types[k] != nullptr)
                        use(a.types[k]);
            }
        });
    };
    eachType([&](const cv::Class*) { ++count; });
    if (!any)
        return nullptr;
    cv::Array<System::Type*>* types = cv::Array<System::Type*>::New(count);
    int32_t next = 0;
    eachType([&](const cv::Class* required) { (*types)[next++] = cv::TypeObjectForClass(required); });
    return types;
}

// The flag is inherited: one marked class anywhere between the type and MonoBehaviour is enough.
// Once set it stays set, and the remaining visits skip the lookup.
bool AttributeHelperEngine::CheckIsEditorScript(System::Type* type)
{
    bool editor = false;
    WalkBelowMonoBehaviour(cv::ClassFromTypeObject(type), [&](const cv::Class* klass) {
        editor = editor || HasOwnAttribute(klass, EditorScriptAttribute::StaticClass());
    });
    return editor;
}

// Unlike the other lookups this one does not stop at MonoBehaviour but goes on to the root. The
// most derived class wins, so an attribute on a subclass hides the one on its base. The result
// points into the class's own attribute table and is not a copy.
const cv::Attribute* AttributeHelperEngine::FindAttribute(System::Type* type, const cv::Class* attributeClass)
{
    for (const cv::Class* klass = cv::ClassFromTypeObject(type); klass != nullptr; klass = klass->parent)
        for (uint32_t i = 0; i < klass->attributeCount; ++i)
            if (klass->attributes[i].attributeClass == attributeClass)
                return &klass->attributes[i];
    return nullptr;
}

int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(System::Type* type)
{
    const cv::Attribute* order = FindAttribute<DefaultExecutionOrder>(type);
    // A type without the attribute, on itself or a base, has order 0.
    return order != nullptr ? static_cast<int32_t>(order->number) : 0;
}

// Follows the chain from the outermost exception to the innermost and puts each new trace in front
// of the text so far. For A with inner exception B, the message ends as B's text, and the trace
// reads B's frames, then "Rethrow as A: ...", then A's frames. Both outputs are written only after
// the argument checks have passed.
void StackTraceUtility::ExtractStringFromExceptionInternal(System::Object* exceptionObject, cv::Str& message,
                                                           cv::Str& stackTrace)
{
    if (exceptionObject == nullptr)
        cv::ThrowByName("System", "ArgumentException", "ExtractStringFromExceptionInternal called with null exception");
    auto* exception = dynamic_cast<System::Exception*>(exceptionObject);
    if (exception == nullptr)
        cv::ThrowByName("System", "ArgumentException",
                        "ExtractStringFromExceptionInternal called with an object that is not a System.Exception");
    message = CV_LIT(u"");
    cv::Str trace = CV_LIT(u"");
    for (System::Exception* e = exception; e != nullptr; e = e->innerException)
    {
        // An exception that has not been thrown may have no trace; the empty text keeps the joins
        // below free of null.
        const cv::Str own = cv::Str::IsNullOrEmpty(e->get_StackTrace()) ? cv::Str(CV_LIT(u"")) : e->get_StackTrace();
        cv::Str newTrace = trace.Length() == 0 ? own : own + CV_LIT(u"\n") + trace;
        // The short class name, as the engine's messages show it.
        cv::Str text(e->GetClass()->name);
        if (!cv::Str::IsNullOrEmpty(e->message))
            text = text + CV_LIT(u": ") + e->message;
        // Overwritten on each turn, so the innermost exception's text is the one that remains.
        message = text;
        // Only the wrapping exceptions get this heading. The innermost one has none, since its
        // text is already the message.
        if (e->innerException != nullptr)
            newTrace = CV_LIT(u"Rethrow as ") + text + CV_LIT(u"\n") + newTrace;
        trace = newTrace;
    }
    // Then where the exception is being turned into text.
    stackTrace = trace + CV_LIT(u"\n") + FormatStackTrace(System::Diagnostics::StackTrace::New(1, true));
}

// --- Stack traces ------------------------------------------------------------------------------------

namespace
{
struct StackTraceStatics
{
    // Kept with forward slashes, the form in which the formatting methods compare paths.
    cv::Str projectFolder;
};
cv::Str& ProjectFolder()
{
    cv::Str& folder = cv::Statics<StackTraceStatics>().projectFolder;
    // The first access turns null into an empty text, which the formatting methods take as having
    // no folder to cut.
    if (folder.IsNull())
        folder = CV_LIT(u"");
    return folder;
}

// Copies the text into a standard string that can be edited in place; null becomes empty, so
// callers need no check of their own.
std::u16string Units(const cv::Str& text)
{
    return text.IsNull() ? std::u16string() : std::u16string(text.Get()->Chars(), static_cast<size_t>(text.Length()));
}
cv::Str FromUnits(const std::u16string& units) { return cv::Str(cv::NewString(units.data(), static_cast<int32_t>(units.size()))); }

// The compare is limited to the text's length, so a text shorter than the prefix is simply
// unequal.
bool StartsWith(const std::u16string& text, std::u16string_view prefix) { return text.compare(0, prefix.size(), prefix) == 0; }
bool EndsWith(const std::u16string& text, std::u16string_view suffix)
{
    // The length test must come first, because the unsigned subtraction would wrap for a text
    // shorter than the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to)
{
    // An empty search text matches at every position, and with an empty replacement the loop would
    // never advance.
    if (from.empty())
        return;
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again and the loop ends.
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
// A piece made only of blanks, tabs and line ends comes out empty, which PostprocessStacktrace
// then drops.
std::u16string TrimmedPiece(const std::u16string& text)
{
    size_t begin = 0, end = text.size();
    auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (begin < end && space(text[begin]))
        ++begin;
    while (end > begin && space(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The texts of the trace formats.
constexpr std::u16string_view kPathSeparatorFrom = u"\\";
constexpr std::u16string_view kPathSeparatorTo = u"/";
// The entries ending in a colon match one type exactly, in the "Type:Method" form that
// FormatStackTrace writes. The last two end in a dot and match everything below that namespace.
constexpr std::u16string_view kInternalPrefixes[] = {u"VexraEngine.Debug:", u"VexraEngine.DebugLogger:",
                                                    u"VexraEngine.DebugLogHandler:", u"VexraEngine.StackTraceUtility:",
                                                    u"System.", u"cv."};
constexpr std::u16string_view kNoisePrefix = u"(wrapper remoting-invoke-with-check)";
constexpr std::u16string_view kEditorFramePrefix = u"VexraEditor.";
constexpr std::u16string_view kPositionMarker = u" (at";
constexpr std::u16string_view kSkippedFrames[] = {u"(wrapper managed-to-native)", u"(wrapper delegate-invoke)",
                                                 u"<unknown method>"};
// With strip: the runtime's own frames that have no source position.
constexpr std::u16string_view kStrippedStart = u"at cv.";
constexpr std::u16string_view kStrippedEnd = u")";
constexpr std::u16string_view kCallPrefix = u"at ";
constexpr std::u16string_view kOffsetMarker = u" [0x";
constexpr std::u16string_view kOffsetEnd = u"] ";
constexpr std::u16string_view kMissingFile = u" in <filename unknown>:0";
constexpr std::u16string_view kInFileMarker = u" in ";
constexpr std::u16string_view kPositionOpening = u" (at ";

// The prefix must stand at the very start, so a line that still begins with "at " does not count
// as internal.
bool IsInternalLine(const std::u16string& line)
{
    for (std::u16string_view prefix : kInternalPrefixes)
        if (StartsWith(line, prefix))
            return true;
    return false;
}

// The frames of the logging path print no position.
bool IsLoggingPathFrame(const System::Diagnostics::StackFrame& frame)
{
    struct Type
    {
        const char16_t* nameSpace;
        const char16_t* name;
    };
    static constexpr Type kTypes[] = {{u"VexraEngine", u"Debug"}, {u"VexraEngine", u"DebugLogger"},
                                      {u"VexraEngine", u"DebugLogHandler"}, {u"VexraEngine.Assertions", u"Assert"}};
    const std::u16string nameSpace = Units(frame.m_Namespace), type = Units(frame.m_TypeName);
    for (const Type& t : kTypes)
        if (nameSpace == t.nameSpace && type == t.name)
            return true;
    // MonoBehaviour is the base of scripts, so only its Print counts as logging; frames of its
    // other methods keep their position.
    return nameSpace == u"VexraEngine" && type == u"MonoBehaviour" && Units(frame.m_MethodName) == u"Print";
}
}  // namespace

// Stores the folder with forward slashes, so "C:\Game\" becomes "C:/Game/". It is later cut from
// paths exactly as given: without the final slash, the shortened paths would begin with one.
void StackTraceUtility::SetProjectFolder(cv::Str folder)
{
    if (folder.IsNull())
        cv::ThrowNullReference();
    std::u16string units = Units(folder);
    ReplaceAll(units, kPathSeparatorFrom, kPathSeparatorTo);
    ProjectFolder() = FromUnits(units);
}

namespace
{
// One pointer per thread, so a capture on one thread leaves the traces of the others as text. The
// buffer is not owned and must stay alive until the pointer is replaced or set to null.
thread_local StackTraceUtility::TraceAddressCapture* t_TraceAddressCapture = nullptr;
}  // namespace

void StackTraceUtility::SetTraceAddressCapture(TraceAddressCapture* capture) { t_TraceAddressCapture = capture; }

// While the calling thread has a capture set, only raw frame addresses are stored, up to its
// capacity, and the returned text is empty. Otherwise the trace is formatted at once.
cv::Str StackTraceUtility::ExtractStackTrace()
{
    // The same frames either way: both skip this method's own.
    if (TraceAddressCapture* capture = t_TraceAddressCapture)
    {
        capture->count = System::Diagnostics::StackTrace::CaptureAddresses(capture->addresses, capture->capacity, 1);
        return CV_LIT(u"");
    }
    return FormatStackTrace(System::Diagnostics::StackTrace::New(1, true));
}

// Writes one line per frame, such as "Game.Player:Move(Int32) (at Assets/Player.cs:42)". Frames
// without a method or declaring type are left out, and a null trace gives an empty text.
cv::Str StackTraceUtility::FormatStackTrace(System::Diagnostics::StackTrace* trace)
{
    std::u16string text;
    text.reserve(255);
    const std::u16string folder = Units(ProjectFolder());
    for (int32_t i = 0; trace != nullptr && i < trace->get_FrameCount(); ++i)
    {
        const System::Diagnostics::StackFrame* frame = trace->GetFrame(i);
        if (frame == nullptr || !frame->HasMethod() || !frame->HasDeclaringType())
            continue;
        // A type in the global namespace gets no leading dot.
        if (frame->m_Namespace.Length() != 0)
            text += Units(frame->m_Namespace) + u".";
        text += Units(frame->m_TypeName) + u":" + Units(frame->m_MethodName) + u"(";
        for (int32_t p = 0; frame->m_ParameterTypes != nullptr && p < frame->m_ParameterTypes->Length(); ++p)
            text += (p == 0 ? u"" : u", ") + Units(cv::Str((*frame->m_ParameterTypes)[p]));
        text += u")";
        // Such a frame ends after its parameter list, with no position behind it.
        if (frame->m_FileName.IsNull() || IsLoggingPathFrame(*frame))
        {
            text += u"\n";
            continue;
        }
        std::u16string file = Units(frame->m_FileName);
        // The copy serves only the comparison. Replacing one character by one keeps all lengths
        // equal, so the folder's length is also the right number to cut from the unchanged path.
        // With folder "C:/Game/", the file "C:\Game\A.cs" is printed as "A.cs", and separators in
        // the remainder stay as they were.
        std::u16string replaced = file;
        ReplaceAll(replaced, kPathSeparatorFrom, kPathSeparatorTo);
        if (!folder.empty() && StartsWith(replaced, folder))
            file.erase(0, folder.size());
        text += std::u16string(kPositionOpening) + file + u":";
        const std::string line = std::to_string(frame->m_Line);
        // The number has only ASCII digits and perhaps a sign, so widening each character is
        // exact.
        text += std::u16string(line.begin(), line.end()) + u")\n";
    }
    return FromUnits(text);
}

// Rewrites a runtime trace line by line into the engine's form. With the folder "C:/Game/", the
// line "at Game.Player.Move () [0x00001] in C:\Game\A.cs:12" becomes "Game.Player.Move () (at
// A.cs:12)". The strip flag also removes editor, internal and runtime frames. The edits below
// depend on their order.
cv::Str StackTraceUtility::PostprocessStacktrace(cv::Str trace, bool strip)
{
    if (trace.IsNull())
        return CV_LIT(u"");
    const std::u16string input = Units(trace);
    std::vector<std::u16string> pieces;
    for (size_t start = 0;;)
    {
        const size_t end = input.find(u'\n', start);
        // Trimming also removes the carriage return of Windows line ends. A trailing newline
        // yields one empty last piece, which the loop below skips.
        pieces.push_back(TrimmedPiece(input.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start)));
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    const std::u16string folder = Units(ProjectFolder());
    std::u16string out;
    out.reserve(input.size());
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        std::u16string piece = pieces[i];
        if (piece.empty() || piece[0] == u'\n' || StartsWith(piece, kNoisePrefix))
            continue;
        if (strip)
        {
            // Everything from the first editor frame on is dropped, not only that line.
            if (StartsWith(piece, kEditorFramePrefix))
                break;
            // Of a run of internal lines only the last is kept, and it loses its position. The
            // very last piece has no successor to compare with, so it is never dropped or cut
            // here.
            if (i + 1 < pieces.size() && IsInternalLine(piece))
            {
                if (IsInternalLine(pieces[i + 1]))
                    continue;
                if (const size_t at = piece.find(kPositionMarker); at != std::u16string::npos)
                    piece.erase(at);
            }
        }
        bool skipped = false;
        // These texts are searched anywhere in the line, since they may follow the leading "at ".
        for (std::u16string_view text : kSkippedFrames)
            skipped = skipped || piece.find(text) != std::u16string::npos;
        if (skipped || (strip && StartsWith(piece, kStrippedStart) && EndsWith(piece, kStrippedEnd)))
            continue;
        if (StartsWith(piece, kCallPrefix))
            piece.erase(0, kCallPrefix.size());
        if (const size_t marker = piece.find(kOffsetMarker); marker != std::u16string::npos)
            if (const size_t end = piece.find(kOffsetEnd, marker); end != std::u16string::npos)
                piece.erase(marker, end + 1 - marker);
        // Has to come before the " in " rewrite, which would otherwise turn the unknown file into
        // a position.
        ReplaceAll(piece, kMissingFile, u"");
        ReplaceAll(piece, kPathSeparatorFrom, kPathSeparatorTo);
        // Works only after the separators have been replaced, as the stored folder has forward
        // slashes. The path stands inside the line, so the folder is searched everywhere and not
        // just at the start.
        if (!folder.empty())
            ReplaceAll(piece, folder, u"");
        ReplaceAll(piece, u"\\", u"/");
        // The last " in " is taken as the one before the path; the bracket opened here is closed
        // at the end of the line.
        if (const size_t at = piece.rfind(kInFileMarker); at != std::u16string::npos)
        {
            piece.replace(at, kInFileMarker.size(), kPositionOpening);
            piece += u")";
        }
        out += piece + u"\n";
    }
    return FromUnits(out);
}

bool StackTraceUtility::IsInternalFrameLine(System::Object* line)
{
    // The cast below does not check anything, so a wrong class must be refused first. Null passes,
    // becomes an empty text and gives false.
    if (line != nullptr && line->GetClass() != cv::corlib::String())
        cv::ThrowInvalidCast(line->GetClass(), cv::corlib::String());
    return IsInternalLine(Units(cv::Str(static_cast<System::String*>(line))));
}

// --- Unhandled exceptions ----------------------------------------------------------------------------

void UnhandledExceptionHandler::OnUnhandledException(System::Object*, System::Object* exceptionObject)
{
    auto* exception = dynamic_cast<System::Exception*>(exceptionObject);
    if (exception == nullptr)
    {
        // An object that is not an exception has no name, message or trace to report, so the
        // native side is told with three null texts.
        NativeUnhandledExceptionHandler(cv::Str(), cv::Str(), cv::Str());
        return;
    }
    // The whole chain is logged first; the native handler then receives the outermost exception
    // only.
    LogExceptionChain(CV_LIT(u"Unhandled Exception: "), exception);
    NativeUnhandledExceptionHandler(cv::Str(exception->GetClass()->name), exception->message, exception->get_StackTrace());
}

namespace
{
struct CatcherStatics
{
    cv::Delegate<void(System::Object*, System::Object*)>* catcher = nullptr;
};
}  // namespace

void UnhandledExceptionHandler::RegisterUECatcher()
{
    CatcherStatics& statics = cv::Statics<CatcherStatics>();
    // Makes repeated calls harmless: a second registration would have each unhandled exception
    // reported twice.
    if (statics.catcher != nullptr)
        return;
    statics.catcher = cv::BindStatic<&UnhandledExceptionHandler::OnUnhandledException>();
    cv::AddUnhandledExceptionHandler(statics.catcher);
}

// Null until RegisterUECatcher has run; afterwards the very delegate that was registered.
cv::Delegate<void(System::Object*, System::Object*)>* UnhandledExceptionHandler::GetCatcher()
{
    return cv::Statics<CatcherStatics>().catcher;
}

void UnhandledExceptionHandler::LogExceptionChain(cv::Str, System::Exception* exception)
{
    // One log entry per exception, the outermost first.
    for (System::Exception* e = exception; e != nullptr; e = e->innerException)
        Debug::LogException(e);
}
}  // namespace VexraEngine
