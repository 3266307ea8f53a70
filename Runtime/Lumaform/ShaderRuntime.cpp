// Shader's runtime side: parsing into a Lumaform::RuntimeShader on awakening, the built-in error
// and clear shaders, the queries rendering code asks, the deferred re-check and fallback queues,
// and the scripting side's keyword calls.
#include <algorithm>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/RuntimeShaderBuilder.h"
#include "Runtime/Lumaform/SerializedShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Lumaform/ShaderScripting.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
BuiltinShaderLoader s_BuiltinLoader = nullptr;
Shader* s_ErrorShader = nullptr;
Shader* s_ClearShader = nullptr;
// Taken from the error shader and shared by the shaders that fall back to it. DestroyRuntimeShader
// must not delete it; only DestroyDefaultRuntimeShader does.
Lumaform::RuntimeShader* s_DefaultRuntimeShader = nullptr;
// Both queues hold instance ids, not pointers, so a shader destroyed while it waits is not reached
// through a stale pointer.
std::vector<int32_t> s_FallbackQueue;
std::vector<int32_t> s_RecheckQueue;
// Pass application queues shaders from render jobs too.
Mutex s_QueueMutex;
ShaderCleanupHandler s_CleanupHandler = nullptr;
// The last pass a script applied: its shader and what the application answered.
const Shader* s_ScriptedPassShader = nullptr;
int32_t s_ScriptedPassShaderID = 0;
int32_t s_ScriptedPassResult = -1;

Shader* ResolveShader(int32_t instanceID)
{
    Object* object = ResolveInstanceID(instanceID);
    return object != nullptr && object->Is<Shader>() ? static_cast<Shader*>(object) : nullptr;
}
}  // namespace

Shader::~Shader()
{
    // The cached built-in shaders are looked up again after they are destroyed.
    if (this == s_ErrorShader)
        s_ErrorShader = nullptr;
    if (this == s_ClearShader)
        s_ClearShader = nullptr;
    DestroyRuntimeShader();
    VEXRA_DELETE(m_ParsedForm, MemLabel::Shader);
}

void SetBuiltinShaderLoader(BuiltinShaderLoader loader)
{
    s_BuiltinLoader = loader;
}

Shader* Shader::GetErrorShader()
{
    // The result is cached once a load succeeds. While no loader is set or the loader returns
    // null, each call tries again.
    if (s_ErrorShader == nullptr && s_BuiltinLoader != nullptr)
    {
        s_ErrorShader = s_BuiltinLoader("Internal-ErrorShader.shader");
        if (s_ErrorShader != nullptr)
        {
            // Parsing comes first because it sets m_RuntimeShader, from which the default is
            // taken. A default that already exists is kept, as other shaders may point at it.
            s_ErrorShader->ParseIfNeeded();
            if (s_DefaultRuntimeShader == nullptr)
                s_DefaultRuntimeShader = s_ErrorShader->m_RuntimeShader;
        }
    }
    return s_ErrorShader;
}

Shader* Shader::GetClearShader()
{
    if (s_ClearShader == nullptr && s_BuiltinLoader != nullptr)
        s_ClearShader = s_BuiltinLoader("Internal-Clear.shader");
    return s_ClearShader;
}

Lumaform::RuntimeShader* Shader::GetDefaultRuntimeShader()
{
    return s_DefaultRuntimeShader;
}

void Shader::DestroyDefaultRuntimeShader()
{
    if (s_DefaultRuntimeShader != nullptr)
        VEXRA_DELETE(s_DefaultRuntimeShader, MemLabel::Shader);
    // The error shader can hold the same pointer. Left set, it would no longer equal the default
    // once that is null, and DestroyRuntimeShader would delete it a second time.
    if (s_ErrorShader != nullptr && s_ErrorShader->m_RuntimeShader == s_DefaultRuntimeShader)
        s_ErrorShader->m_RuntimeShader = nullptr;
    s_DefaultRuntimeShader = nullptr;
}

int32_t Shader::GetGlobalMaximumLOD()
{
    return Lumaform::GetGlobalMaximumLOD();
}

bool Shader::GetIsSupported() const
{
    // Only the pointers are compared, so a shader that shares the default form is unsupported, and
    // so is the error shader that supplied it.
    return m_RuntimeShader != s_DefaultRuntimeShader;
}

int32_t Shader::GetActiveSubShaderIndex() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->m_ActiveSubShader : 0;
}

Lumaform::Pass* Shader::GetShadowCasterPassForSubShader(int32_t subShader, int32_t& passIndex) const
{
    // This return and the next leave passIndex unwritten, so a caller may rely on it only with a
    // non-null result.
    if (m_RuntimeShader == nullptr || subShader < 0 || subShader >= m_RuntimeShader->GetSubShaderCount())
        return nullptr;
    const Lumaform::SubShader& chosen = m_RuntimeShader->GetSubShader(subShader);
    if (!chosen.m_CastShadows)
        return nullptr;
    if (chosen.m_ShadowCasterPass >= 0)
    {
        passIndex = chosen.m_ShadowCasterPass;
        return chosen.GetPass(chosen.m_ShadowCasterPass);
    }
    // The subshader casts shadows but names no caster pass of its own, so the one found for the
    // whole shader stands in. Its index counts within the subshader it came from, not within the
    // one asked about.
    passIndex = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
}

int32_t Shader::GetSubShaderWithTagValue(int32_t tagName, int32_t tagValue) const
{
    if (m_RuntimeShader == nullptr)
        return -1;
    // The first subshader whose tag has this value wins; a tag that is present with another value
    // does not count.
    for (int32_t i = 0; i < m_RuntimeShader->GetSubShaderCount(); ++i)
    {
        const auto& tags = m_RuntimeShader->GetSubShader(i).m_Tags;
        auto found = tags.find(tagName);
        if (found != tags.end() && found->second == tagValue)
            return i;
    }
    return -1;
}

// --- Loading ------------------------------------------------------------------------------------------

void Shader::PostReadHook()
{
    // The shared default is let go without a delete, and the shader is marked so that the data
    // just read gets parsed instead of leaving it on the default. A form of the shader's own is
    // not touched here.
    if (m_RuntimeShader != nullptr && m_RuntimeShader == s_DefaultRuntimeShader)
    {
        m_RuntimeShader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        m_NeedsParsing = true;
    }
}

void Shader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!m_NeedsParsing && m_RuntimeShader != nullptr)
        return;
    Parse();
    PostLoad();
}

void Shader::ParseIfNeeded()
{
    // Makes repeated calls cheap: work is done only while a parse is pending or no runtime form
    // exists.
    if (!m_NeedsParsing && m_RuntimeShader != nullptr)
        return;
    Parse();
    PostLoad();
}

void Shader::DestroyRuntimeShader()
{
    // A script's remembered pass no longer exists once its runtime form goes.
    if (this == s_ScriptedPassShader)
        s_ScriptedPassResult = -1;
    if (m_RuntimeShader != nullptr && m_RuntimeShader != s_DefaultRuntimeShader)
        VEXRA_DELETE(m_RuntimeShader, MemLabel::Shader);
    m_RuntimeShader = nullptr;
}

// Returns a form with at least one subshader, which the caller then owns, or null. An empty form
// is deleted here and does not reach Parse.
Lumaform::RuntimeShader* Shader::CreateRuntimeShader(const SerializedShader& parsed)
{
    Lumaform::RuntimeShader* runtime = Lumaform::BuildRuntimeShader(
        parsed, m_Dependencies, m_ShaderIsBaked ? uint32_t(Lumaform::kBuildShaderBaked) : 0u, this);
    if (runtime->GetSubShaderCount() != 0)
        return runtime;
    if (!parsed.m_DisableNoSubshadersMessage)
    {
        PrintConsole("ERROR: Shader ");
        PrintConsole("Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)");
    }
    VEXRA_DELETE(runtime, MemLabel::Shader);
    return nullptr;
}

void Shader::Parse()
{
    m_NeedsParsing = false;
    // Guards against a shader reached again while it builds (a use pass or fallback naming itself).
    if (m_ParsedForm == nullptr)
        return;
    DestroyRuntimeShader();
    if (!m_ParsedForm->m_Name.empty())
        m_ShaderName = m_ParsedForm->m_Name;
    // The parsed form is taken out while it builds and freed after; an empty one stands in, so
    // the object can still be transferred.
    SerializedShader* parsed = m_ParsedForm;
    // This null is what stops a nested Parse. ParseIfNeeded alone would let it through, because
    // m_RuntimeShader is also null until the build is done.
    m_ParsedForm = nullptr;
    Lumaform::RuntimeShader* runtime = CreateRuntimeShader(*parsed);
    VEXRA_DELETE(parsed, MemLabel::Shader);
    m_ParsedForm = VEXRA_NEW(SerializedShader, MemLabel::Shader)();
    m_DecompressedBlob.clear_dealloc();
    // The remembered pass belonged to the form destroyed above. PostLoad, which the callers run
    // next, searches the new one.
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (runtime == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        // This can be null when no error shader has supplied a default yet; PostLoad copes with
        // that by clearing the shadow caster.
        m_RuntimeShader = s_DefaultRuntimeShader;
        return;
    }
    m_RuntimeShader = runtime;
}

void Shader::FindShadowCasterPass()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_RuntimeShader == nullptr)
        return;
    // Stops at the first subshader that has a caster pass, and the stored index is local to that
    // subshader.
    for (int32_t s = 0; s < m_RuntimeShader->GetSubShaderCount(); ++s)
    {
        const Lumaform::SubShader& subShader = m_RuntimeShader->GetSubShader(s);
        const int32_t index = subShader.FindShadowCasterPass();
        if (index >= 0)
        {
            m_ShadowCasterPass = subShader.GetPass(index);
            m_ShadowCasterPassIndex = index;
            return;
        }
    }
}

void Shader::PostLoad()
{
    if (m_RuntimeShader == nullptr)
    {
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        return;
    }
    // The default form is shared, so it is not post-loaded on behalf of this shader. The caster
    // search below still runs on it.
    if (m_RuntimeShader != s_DefaultRuntimeShader)
        m_RuntimeShader->PostLoad(this);
    FindShadowCasterPass();
}

void Shader::MainThreadCleanup()
{
    DestroyRuntimeShader();
    if (m_ParsedForm != nullptr)
        VEXRA_DELETE(m_ParsedForm, MemLabel::Shader);
    m_ParsedForm = nullptr;
    m_ShadowCasterPass = nullptr;
    // The handler runs after both forms are gone but before the base class cleans up, so it gets a
    // shader object without a runtime form.
    if (s_CleanupHandler != nullptr)
        s_CleanupHandler(this);
    Super::MainThreadCleanup();
}

void SetShaderCleanupHandler(ShaderCleanupHandler handler)
{
    s_CleanupHandler = handler;
}

// --- Deferred re-check and fallback -------------------------------------------------------------------

void Shader::QueueForFallback(Shader* shader)
{
    Mutex::AutoLock lock(s_QueueMutex);
    // Nothing is changed at this point: the shader keeps its runtime form until
    // ProcessQueuedShaders runs. A null shader is queued as id 0.
    s_FallbackQueue.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::QueueForRecheck(Shader* shader)
{
    Mutex::AutoLock lock(s_QueueMutex);
    s_RecheckQueue.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

size_t Shader::GetQueuedShaderCount()
{
    Mutex::AutoLock lock(s_QueueMutex);
    return s_FallbackQueue.size() + s_RecheckQueue.size();
}

void Shader::ProcessQueuedShaders()
{
    std::vector<int32_t> recheck;
    std::vector<int32_t> fallback;
    {
        // Both queues are swapped into locals under one short lock, so render jobs can go on
        // queuing while the shaders are worked on. Whatever they add from then on waits for the
        // next call.
        Mutex::AutoLock lock(s_QueueMutex);
        if (s_FallbackQueue.empty() && s_RecheckQueue.empty())
            return;
        recheck.swap(s_RecheckQueue);
        fallback.swap(s_FallbackQueue);
    }
    for (int32_t id : recheck)
    {
        Shader* shader = ResolveShader(id);
        if (shader == nullptr || shader->m_RuntimeShader == nullptr || shader->m_RuntimeShader == s_DefaultRuntimeShader)
            continue;
        // Variants that failed on render jobs could not be removed there; they go now.
        for (Lumaform::SubShader* subShader : shader->m_RuntimeShader->m_SubShaders)
            for (Lumaform::Pass* pass : subShader->m_Passes)
                if (pass->m_Kind == Lumaform::kPassNormal)
                {
                    pass->m_State.MergeProgramFailedSets();
                    pass->m_State.RemoveFailedVariants();
                }
        shader->m_RuntimeShader->RemoveUnsupportedSubShaders();
        shader->m_RuntimeShader->DeleteRemovedSubShaders();
        // The remembered pass may have belonged to a subshader that was just deleted, so it is
        // looked up again. A shader that had none needs no search, since removal adds no passes.
        if (shader->m_ShadowCasterPass != nullptr)
            shader->FindShadowCasterPass();
        // A shader left without subshaders joins the local fallback list and is switched by the
        // loop below within the same call; the others are post-loaded again after the removal.
        if (shader->m_RuntimeShader->GetSubShaderCount() == 0)
            fallback.push_back(id);
        else
            shader->m_RuntimeShader->PostLoad(shader);
    }
    for (int32_t id : fallback)
    {
        Shader* shader = ResolveShader(id);
        // This also absorbs duplicates: an id listed twice is already on the default form the
        // second time round.
        if (shader == nullptr || shader->m_RuntimeShader == s_DefaultRuntimeShader)
            continue;
        // Must run before the default is assigned, because it frees the shader's own form and then
        // sets the pointer to null.
        shader->DestroyRuntimeShader();
        shader->m_RuntimeShader = s_DefaultRuntimeShader;
        // The pass pointed into the form that was just destroyed.
        shader->m_ShadowCasterPass = nullptr;
        shader->m_ShadowCasterPassIndex = 0;
    }
    // Null tells the handler that a whole batch was processed, whereas MainThreadCleanup passes
    // one shader. Calls that find both queues empty return earlier and do not get here.
    if (s_CleanupHandler != nullptr)
        s_CleanupHandler(nullptr);
}

// --- Scripting ------------------------------------------------------------------------------------------

namespace ShaderScripting
{
bool IsSupported(const Shader* shader)
{
    return shader != nullptr && shader->GetIsSupported();
}

void EnableKeyword(const char* keyword)
{
    GetDefaultPassContext().m_EnabledKeywords.Enable(ShaderKeywords::GetIndex(keyword));
}

void DisableKeyword(const char* keyword)
{
    GetDefaultPassContext().m_EnabledKeywords.Disable(ShaderKeywords::GetIndex(keyword));
}

bool IsKeywordEnabled(const char* keyword)
{
    return GetDefaultPassContext().m_EnabledKeywords.IsEnabled(ShaderKeywords::GetIndex(keyword));
}

int32_t PropertyToID(const char* name)
{
    return ShaderPropertyName::Find(name);
}

void RememberScriptedPass(const Shader* shader, int32_t result)
{
    // The pointer is kept only for DestroyRuntimeShader to compare against and is not followed, as
    // it may outlive its shader. The id is what finds the object again.
    s_ScriptedPassShader = shader;
    s_ScriptedPassShaderID = shader != nullptr ? shader->GetInstanceID() : 0;
    s_ScriptedPassResult = result;
}

Shader* GetLastScriptedPassShader()
{
    // Id 0 stands for no remembered shader, and the type test rejects an id that belongs to some
    // other kind of object.
    Object* object = s_ScriptedPassShaderID != 0 ? Object::IDToPointer(s_ScriptedPassShaderID) : nullptr;
    return object != nullptr && object->Is<Shader>() ? static_cast<Shader*>(object) : nullptr;
}

int32_t GetLastScriptedPassResult()
{
    return s_ScriptedPassResult;
}
}  // namespace ShaderScripting
