/*
 * Moves procedural-texture work between the main thread and one generator thread through three
 * command queues. QueuePending fills m_Pending, Update swaps that into m_Active when the generator
 * is idle, and what the generator posts lands in m_MainThread for a later Update to execute. A
 * packed request comes back to be applied to its material, while generated pixels wait in
 * m_Finished until IntegrateFinished uploads them. Commands carry ownership of their request,
 * handle, text or pixels, so whoever executes one must free it or pass it on. Atomic counters tell
 * IsProcessing when everything has drained.
 */
#include "Runtime/Procedural/SubstanceSystem.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "Kits/Substance/Substance.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/PlatformProcessor.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace
{
SubstanceSystem* g_System = nullptr;

constexpr size_t kMaterialsIntegratedPerFrame = 40;
constexpr size_t kKeptQueueCapacity = 32;

// The kit's callbacks ignore the user pointer and need no system object, so they already work
// while the constructor is still initialising the context.
void* KitAllocate(size_t bytes, size_t alignment, void*)
{
    return SubstanceSystem::OnMalloc(bytes, alignment);
}

void KitRelease(void* block, void*)
{
    SubstanceSystem::OnFree(block);
}
}  // namespace

int32_t SubstanceFormatToTextureFormat(uint32_t kitFormat)
{
    switch (kitFormat)
    {
        case 0: return kTexFormatRGBA32;
        case 1: return kTexFormatDXT1;
        case 7: return kTexFormatPVRTC_RGBA4;
        case 11: return kTexFormatETC_RGB4;
        case 17: return kTexFormatDXT5;
        default: return -1;
    }
}

// A step outside 0-3 falls back to the first entry, so -1 gives 64 MiB. Step 3 gives 0, which
// stands for no limit.
uint64_t SubstanceActiveBudget(int32_t step)
{
    constexpr uint64_t kTable[4] = {0x4000000, 0x8000000, 0x10000000, 0};
    return step >= 0 && step < 4 ? kTable[step] : kTable[0];
}

// Unlike the active budget, an index outside the table gives 1 and not 0, because 0 would mean no
// limit.
uint64_t SubstanceIdleBudget(int32_t index)
{
    constexpr uint64_t kTable[4] = {0x4000000, 0x8000000, 0x10000000, 0};
    return index >= 0 && index < 4 ? kTable[index] : 1;
}

// Core codes are 9 for a core in use and 1 for the rest. With usage 2 and 6 processors half is 3,
// so bytes 4-6 hold 9 and bytes 7-35 hold 1. Other usages than 1 and 2 mark all 32 entries with 9,
// whatever the processor count.
void BuildSubstanceHardwareRecord(uint8_t record[112], int32_t processorUsage, int32_t processorCount, uint64_t budget)
{
    std::memset(record, 0, 112);
    // The inner max covers a count of zero or less and the outer one a single core, so usage 2
    // leaves at least one core in use.
    const int32_t half = std::max(1, std::max(processorCount, 1) / 2);
    for (int32_t i = 0; i < 32; ++i)
        record[4 + i] = (processorUsage == 1 && i > 0) || (processorUsage == 2 && i >= half) ? 1 : 9;
    // Written byte by byte, lowest first, so the layout does not depend on the host's byte order:
    // 0x10000000 puts 0x10 in byte 75 and 0 in the other seven.
    for (int32_t i = 0; i < 8; ++i)
        record[72 + i] = static_cast<uint8_t>(budget >> (8 * i));
}

SubstanceSystem::SubstanceSystem()
{
    const SubstanceCallbacks callbacks = {&KitAllocate, &KitRelease, &SubstanceSystem::OnOutputCompleted, this};
    const uint32_t code = substanceContextInit(&m_Context, callbacks);
    VEXRA_ASSERT(code == 0);
    (void)code;
    m_CacheFolder = GetTemporaryCachePath() + "/Substance";
    // The thread starts only after the context and cache folder are set, since it may use both
    // without a lock.
    m_Generator.Run(&SubstanceSystem::GeneratorMain, this);
    // Generation is allowed from the first hand-over on.
    SubstanceCommand ready;
    ready.type = kSubstanceCommandReady;
    QueuePending(ready);
}

// The generator must have exited before the queues are touched, because from then on no lock is
// taken. The context is released last, as the handles and requests freed before it may still refer
// to the kit.
SubstanceSystem::~SubstanceSystem()
{
    m_Generator.SignalQuit();
    // The generator can be asleep in either of two places, waiting for work or for the main-thread
    // queue, so both semaphores are signalled after the quit flag is set.
    m_WorkAvailable.Signal();
    m_MainThreadDone.Signal();
    m_Generator.WaitForExit(false);
    // Whatever never ran or was never integrated is freed here.
    for (std::vector<SubstanceCommand>* queue : {&m_Pending, &m_Active, &m_MainThread})
        for (SubstanceCommand& command : *queue)
        {
            if (command.type == kSubstanceCommandResult)
                FreeResult(command.result);
            else if (command.type == kSubstanceCommandReportError)
                OnFree(command.pointer);
            else if (command.type == kSubstanceCommandReleaseHandle)
                substanceHandleRelease(static_cast<SubstanceHandle*>(command.pointer));
            else if (command.pointer != nullptr && command.type != kSubstanceCommandNothing)
                VexraDelete(static_cast<SubstanceRequest*>(command.pointer), MemLabel::Substance);
        }
    for (SubstanceRequest* request : m_PackList)
        VexraDelete(request, MemLabel::Substance);
    for (auto& [material, entries] : m_Finished)
        for (auto& entry : entries)
            FreeResult(entry.second);
    substanceContextRelease(m_Context);
}

// The hooks are plain members read on the generator thread, so set them while it is idle. A null
// hook brings back the kit's own path.
void SubstanceSystem::SetHooks(PackHook pack, GenerateHook generate, void* user)
{
    m_PackHook = pack;
    m_GenerateHook = generate;
    m_HookUser = user;
}

// Alignment is raised to at least 16, so a request for 4 gets 16 and one for 64 keeps 64. Callers
// must handle null.
void* SubstanceSystem::OnMalloc(size_t size, size_t alignment)
{
    void* block = VEXRA_MALLOC_NULL(MemLabel::Substance, size, std::max<size_t>(alignment, 16));
    if (block == nullptr)
        ErrorString(Format("Could not allocate %d bytes in OnMalloc (SubstanceSystem)", static_cast<int>(size)).c_str());
    return block;
}

void SubstanceSystem::OnFree(void* block)
{
    if (block != nullptr)
        VEXRA_FREE(MemLabel::Substance, block);
}

// Clearing the pointer makes a second call on the same descriptor harmless, but copies of the
// descriptor keep the old address, so only one copy may be treated as the owner.
void SubstanceSystem::FreeResult(SubstanceTextureResult& result)
{
    OnFree(result.pixels);
    result.pixels = nullptr;
}

bool SubstanceSystem::IsProcessing() const
{
    // m_PendingCommands is read first because a result raises m_OutstandingResults before its
    // command stops being counted. Read the other way round, a result moving between the two could
    // be missed.
    return m_PendingCommands.load() > 0 || m_OutstandingResults.load() > 0 || m_PendingFences.load() > 0;
}

void SubstanceSystem::QueuePending(const SubstanceCommand& command)
{
    // Counting before storing means IsProcessing cannot report idle while a command is on its way
    // into the queue.
    m_PendingCommands.fetch_add(1);
    m_Pending.push_back(command);
}

// Searches only commands not yet handed to the generator. The pointer is read as a request, so
// pass only types that carry one. The answer is valid until the next QueuePending or Update,
// either of which may move the storage.
SubstanceCommand* SubstanceSystem::FindPendingCommand(uint32_t type, int32_t materialInstanceID)
{
    for (SubstanceCommand& command : m_Pending)
        if (command.type == type && command.pointer != nullptr &&
            static_cast<SubstanceRequest*>(command.pointer)->materialInstanceID == materialInstanceID)
            return &command;
    return nullptr;
}

// Takes ownership of the request. The playing state is captured here because PackQueued later
// reads it on the generator thread.
void SubstanceSystem::QueueForPacking(SubstanceRequest* request)
{
    SubstanceCommand command;
    command.type = kSubstanceCommandQueueForPacking;
    request->playing = IsWorldPlaying();
    command.pointer = request;
    QueuePending(command);
    m_QueuedRequests.fetch_add(1);
}

// The lock is not recursive: a holder that calls this again waits for itself. That is why
// PostToMainThread has a takeLock switch for callers that already hold it.
void SubstanceSystem::LockMainThreadQueue()
{
    int32_t expected = 0;
    while (!m_MainThreadLock.compare_exchange_strong(expected, 1))
    {
        // A failed exchange writes the value it found into expected, so it must go back to 0 or
        // the next attempt would succeed on a lock that is held.
        expected = 0;
        // The flag is raised before the lock is read again, while Update releases the lock before
        // it reads the flag. So either the generator sees the free lock or Update sees the flag
        // and signals. A leftover signal merely ends a later wait early, and the loop tries again.
        m_GeneratorWaiting.store(1);
        // Update signals once it has released the lock (or the system stops).
        if (m_MainThreadLock.load() != 0 && !m_Generator.IsQuitSignaled())
            m_MainThreadDone.WaitForSignal(0.001);
        if (m_Generator.IsQuitSignaled())
        {
            // Shut-down: the main thread no longer drains, so the queue is ours.
            m_MainThreadLock.store(1);
            return;
        }
    }
}

void SubstanceSystem::UnlockMainThreadQueue()
{
    m_MainThreadLock.store(0);
}

void SubstanceSystem::PostToMainThread(const SubstanceCommand& command, bool takeLock)
{
    if (takeLock)
        LockMainThreadQueue();
    m_PendingCommands.fetch_add(1);
    m_MainThread.push_back(command);
    if (takeLock)
        UnlockMainThreadQueue();
}

// Only Update raises the busy flag, so on the main thread an idle reading stays true until the
// release is done. While the generator runs it may be using the handle, so the release is queued
// behind its current batch.
void SubstanceSystem::ReleaseEngineHandle(SubstanceHandle* handle)
{
    if (handle == nullptr)
        return;
    if (m_GeneratorBusy.load() > 0)
    {
        SubstanceCommand command;
        command.type = kSubstanceCommandReleaseHandle;
        command.pointer = handle;
        QueuePending(command);
        return;
    }
    substanceHandleRelease(handle);
}

// Materials are kept by instance ID and not by pointer, so one destroyed without RemoveAnimated is
// found missing in Update and dropped. The search keeps a material from being animated twice a
// frame.
void SubstanceSystem::AddAnimated(ProceduralMaterial& material)
{
    if ((material.GetFlags() & kProceduralFlagAnimated) == 0)
        return;
    if (std::find(m_Animated.begin(), m_Animated.end(), material.GetInstanceID()) == m_Animated.end())
        m_Animated.push_back(material.GetInstanceID());
}

void SubstanceSystem::RemoveAnimated(int32_t instanceID)
{
    m_Animated.erase(std::remove(m_Animated.begin(), m_Animated.end(), instanceID), m_Animated.end());
}

void* SubstanceSystem::GeneratorMain(void* self)
{
    auto* system = static_cast<SubstanceSystem*>(self);
    for (;;)
    {
        system->m_WorkAvailable.WaitForSignal();
        // Checked before the batch runs, so commands handed over but not started at shut-down stay
        // in m_Active for the destructor to free.
        if (system->m_Generator.IsQuitSignaled())
            break;
        system->ProcessCommands(system->m_Active);
        // Cleared only once ProcessCommands has emptied m_Active, since Update takes a zero here
        // as leave to swap new commands into it.
        system->m_GeneratorBusy.store(0);
    }
    return nullptr;
}

void SubstanceSystem::ProcessCommands(std::vector<SubstanceCommand>& queue)
{
    // Commands appended while the queue runs are run too (by index: the storage may move).
    for (size_t i = 0; i < queue.size(); ++i)
    {
        // A copy, because a command that appends to this queue could reallocate it and leave a
        // reference dangling.
        SubstanceCommand command = queue[i];
        Execute(command);
        // Lowered after Execute, so whatever the command queued or counted is already visible and
        // the total does not touch zero in between.
        m_PendingCommands.fetch_sub(1);
    }
    // Up to 32 commands the storage is kept for the next batch; a burst of 33 or more gives its
    // memory back.
    if (queue.size() > kKeptQueueCapacity)
        std::vector<SubstanceCommand>().swap(queue);
    else
        queue.clear();
}

namespace
{
// Commands hold instance IDs because the object may be destroyed while they travel. A missing
// object or one of another type both give null, which callers must expect.
ProceduralMaterial* FindMaterial(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->Is<ProceduralMaterial>() ? static_cast<ProceduralMaterial*>(object) : nullptr;
}

ProceduralTexture* FindTexture(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->Is<ProceduralTexture>() ? static_cast<ProceduralTexture*>(object) : nullptr;
}

// The request's material after its request came back: the request is freed either way.
ProceduralMaterial* IntegrateRequest(SubstanceRequest* request)
{
    ProceduralMaterial* material = FindMaterial(request->materialInstanceID);
    VexraDelete(request, MemLabel::Substance);
    return material;
}
}  // namespace

// Runs on both threads: the queue a command was put in decides which. Commands that touch
// materials are posted to the main-thread queue, while packing, fence waits and queued handle
// releases go through m_Pending to the generator.
void SubstanceSystem::Execute(SubstanceCommand& command)
{
    switch (command.type)
    {
        case kSubstanceCommandSetIdleBudget:
            VexraDelete(static_cast<SubstanceRequest*>(command.pointer), MemLabel::Substance);
            break;
        case kSubstanceCommandReportError:
        {
            ProceduralMaterial* material = FindMaterial(command.id);
            const char* text = command.pointer != nullptr ? static_cast<const char*>(command.pointer) : "";
            ErrorStringObject(Format("%s Material(%s) Error Code (%u)", text, material != nullptr ? material->GetName() : "INVALID",
                                     command.value).c_str(),
                              material != nullptr ? material->GetInstanceID() : 0);
            // The text came from the kit allocator and is freed only after the message has been
            // formatted from it.
            OnFree(command.pointer);
            break;
        }
        case kSubstanceCommandPack:
            PackQueued();
            break;
        // Queued by the constructor, so it is the first command in the first batch and runs ahead
        // of any generation.
        case kSubstanceCommandReady:
            m_Ready.store(1);
            break;
        case kSubstanceCommandGenerate:
            GenerateRequest(static_cast<SubstanceRequest*>(command.pointer));
            break;
        case kSubstanceCommandQueueImmediate:
            if (ProceduralMaterial* material = FindMaterial(command.id))
                material->QueueSubstance(true);
            break;
        case kSubstanceCommandQueueForPacking:
            m_PackList.push_back(static_cast<SubstanceRequest*>(command.pointer));
            // The list itself is touched only by the generator, so its size is mirrored in an
            // atomic for ProcessQueued to read.
            m_PackListSize.store(static_cast<int32_t>(m_PackList.size()));
            break;
        case kSubstanceCommandPacked:
        {
            auto* request = static_cast<SubstanceRequest*>(command.pointer);
            if (ProceduralMaterial* material = FindMaterial(request->materialInstanceID))
                material->ApplyRequest(*request);
            // IntegrateRequest frees the request, so ApplyRequest has to come first and the
            // request must not be used afterwards.
            if (ProceduralMaterial* material = IntegrateRequest(request))
                material->QueueSubstance(false);
            break;
        }
        case kSubstanceCommandReleaseHandle:
            substanceHandleRelease(static_cast<SubstanceHandle*>(command.pointer));
            break;
        case kSubstanceCommandIntegrate:
        {
            auto* request = static_cast<SubstanceRequest*>(command.pointer);
            if (ProceduralMaterial* material = FindMaterial(request->materialInstanceID))
                material->ApplyRequest(*request);
            IntegrateRequest(request);
            break;
        }
        case kSubstanceCommandResult:
            // The texture ID travels as unsigned and is cast back here, so -12 is sent as
            // 4294967284 and arrives as -12. Ownership of the pixels passes to m_Finished.
            m_Finished[command.id].emplace_back(static_cast<int32_t>(command.value), command.result);
            m_OutstandingResults.fetch_add(1);
            break;
        // Waiting here blocks the generator and not the main thread, and IsProcessing stays true
        // until the fence has passed.
        case kSubstanceCommandWaitFence:
            if (IsGfxDevice())
                GetGfxDevice().WaitOnCPUFence(static_cast<CPUFence>(command.value));
            m_PendingFences.fetch_sub(1);
            break;
        // Balances the pending count for a generation without results; a successful one lowers it
        // in IntegrateFinished.
        case kSubstanceCommandGenerationFailed:
            if (ProceduralMaterial* material = FindMaterial(command.id))
                material->LowerPendingGenerationCount();
            break;
        default:
            break;
    }
}

// Packs the whole list at once, then sends each request back either as Packed, which applies it
// and queues the material, or as Integrate, which only applies it.
void SubstanceSystem::PackQueued()
{
    if (m_PackList.empty())
        return;
    if (m_PackHook != nullptr)
        m_PackHook(m_PackList, m_HookUser);
    else
        PackSubstances(m_PackList);
    bool generates = false;
    // Held over the whole batch so that Update executes it in one go. It also keeps the requests
    // alive: once unlocked, the main thread may free them, so every read through m_PackList must
    // come before the unlock.
    LockMainThreadQueue();
    for (SubstanceRequest* request : m_PackList)
    {
        // A deferred material that is playing and not force-generated is only integrated. The same
        // material while not playing is sent as Packed but does not set generates, because it is
        // still deferred.
        const bool deferred = request->loadingBehavior == kProceduralLoadingDoNothing ||
                              request->loadingBehavior == kProceduralLoadingDoNothingAndCache;
        uint32_t type = kSubstanceCommandPacked;
        if ((request->flags & kProceduralFlagBroken) != 0)
            type = kSubstanceCommandIntegrate;
        else if ((request->flags & kProceduralFlagForceGenerated) == 0 && deferred && request->playing)
            type = kSubstanceCommandIntegrate;
        generates = generates || (type == kSubstanceCommandPacked && !deferred);
        SubstanceCommand command;
        command.type = type;
        command.pointer = request;
        PostToMainThread(command, false);
    }
    if (generates)
    {
        SubstanceCommand command;
        command.type = kSubstanceCommandQueueImmediate;
        // Posted behind the batch, so each Packed material has had its QueueSubstance(false)
        // before the last request's material gets QueueSubstance(true).
        command.id = m_PackList.back()->materialInstanceID;
        PostToMainThread(command, false);
    }
    UnlockMainThreadQueue();
    m_PackList.clear();
    m_PackListSize.store(0);
}

// Owns the request: it is deleted here when the system is not ready and otherwise handed to the
// main thread, whether generation succeeded or not.
void SubstanceSystem::GenerateRequest(SubstanceRequest* request)
{
    const int32_t material = request->materialInstanceID;
    if (m_Ready.load() < 1)
    {
        SubstanceCommand failed;
        failed.type = kSubstanceCommandGenerationFailed;
        failed.id = material;
        PostToMainThread(failed, true);
        VexraDelete(request, MemLabel::Substance);
        return;
    }
    // Emptied first, or results of an earlier generation would be posted under this material's ID.
    m_CurrentResults.clear();
    const bool ok = m_GenerateHook != nullptr ? m_GenerateHook(*request, m_CurrentResults, m_HookUser) : Generate(*request);
    LockMainThreadQueue();
    SubstanceCommand integrate;
    integrate.type = kSubstanceCommandIntegrate;
    integrate.pointer = request;
    // Posted ahead of the results so that the request is applied to the material before its pixels
    // are recorded.
    PostToMainThread(integrate, false);
    if (ok)
        for (auto& [texture, result] : m_CurrentResults)
        {
            SubstanceCommand posted;
            posted.type = kSubstanceCommandResult;
            posted.id = material;
            posted.value = static_cast<uint32_t>(texture);
            posted.result = result;
            PostToMainThread(posted, false);
        }
    else
    {
        // A failed generation may have finished some outputs already; their pixels are never
        // posted, so they are freed here.
        for (auto& entry : m_CurrentResults)
            FreeResult(entry.second);
        SubstanceCommand failed;
        failed.type = kSubstanceCommandGenerationFailed;
        failed.id = material;
        PostToMainThread(failed, false);
    }
    UnlockMainThreadQueue();
    // Drops only the descriptors. The pixels now belong to the posted commands or were freed
    // above.
    m_CurrentResults.clear();
}

// Main thread only, so m_Finished needs no lock. With 100 materials waiting, three calls take 40,
// 40 and 20, lowest instance ID first.
void SubstanceSystem::IntegrateFinished()
{
    const size_t count = std::min(m_Finished.size(), kMaterialsIntegratedPerFrame);
    for (size_t n = 0; n < count; ++n)
    {
        auto first = m_Finished.begin();
        ProceduralMaterial* material = FindMaterial(first->first);
        for (auto& [textureID, result] : first->second)
        {
            // The upload must be done with the pixels when it returns, as they are freed next. If
            // the material or texture is gone the upload is skipped, but the pixels are still
            // freed and counted off.
            if (material != nullptr)
                if (ProceduralTexture* texture = FindTexture(textureID))
                    texture->UploadSubstanceTexture(result);
            FreeResult(result);
            m_OutstandingResults.fetch_sub(1);
        }
        if (material != nullptr)
        {
            if ((material->GetFlags() & kProceduralFlagHoldsLinkedData) != 0)
                material->SetFlags(material->GetFlags() & ~kProceduralFlagHoldsLinkedData);
            material->LowerPendingGenerationCount();
        }
        m_Finished.erase(first);
    }
    // One fence follows the upload that empties the backlog; requiring count >= 1 keeps idle
    // frames from adding more. It is queued after this Update's hand-over, so the generator gets
    // it from a later one.
    if (count >= 1 && m_OutstandingResults.load() == 0)
    {
        SubstanceCommand fence;
        fence.type = kSubstanceCommandWaitFence;
        fence.value = IsGfxDevice() ? static_cast<uint32_t>(GetGfxDevice().InsertCPUFence()) : 0;
        m_PendingFences.fetch_add(1);
        QueuePending(fence);
    }
}

uint64_t SubstanceSystem::GetKitComputeCount()
{
    return substanceComputeCount();
}

// Call it on the main thread. Posted commands run before the hand-over, so work they queue can
// leave in the same frame, and results they deliver can be uploaded by IntegrateFinished at the
// end.
void SubstanceSystem::Update(bool loadingPass)
{
    // The pack command lands behind the requests it covers, because m_Pending is run in order.
    // Three requests since the last Update still give a single pack.
    if (m_QueuedRequests.exchange(0) > 0)
    {
        SubstanceCommand pack;
        pack.type = kSubstanceCommandPack;
        QueuePending(pack);
    }
    int32_t unlocked = 0;
    // A single attempt: if the generator holds the lock, its commands wait for the next frame and
    // the main thread does not stall. Commands run here must not take this lock themselves.
    if (m_MainThreadLock.compare_exchange_strong(unlocked, 1))
    {
        ProcessCommands(m_MainThread);
        m_MainThreadLock.store(0);
        int32_t waiting = 1;
        if (m_GeneratorWaiting.compare_exchange_strong(waiting, 0))
            m_MainThreadDone.Signal();
    }
    int32_t idle = 0;
    // The empty test must stay first. Raising the busy flag with nothing to hand over would leave
    // it set, as only a signalled generator clears it.
    if (!m_Pending.empty() && m_GeneratorBusy.compare_exchange_strong(idle, 1))
    {
        m_Pending.swap(m_Active);
        ++m_WorkSignals;
        m_WorkAvailable.Signal();
    }
    // The animated materials take the time of the frame ("$time"); those that are gone leave the list.
    const TimeManager* time = GetTimeManagerIfExists();
    // ProcessQueued sets m_Loading, so the Updates it drives do not advance animations.
    if (!m_Loading && !loadingPass && IsWorldPlaying() && time != nullptr)
        for (size_t i = 0; i < m_Animated.size();)
        {
            if (ProceduralMaterial* material = FindMaterial(m_Animated[i]))
            {
                material->UpdateAnimation(static_cast<float>(time->GetCurTime()));
                ++i;
            }
            else
                m_Animated.erase(m_Animated.begin() + static_cast<std::ptrdiff_t>(i));
        }
    IntegrateFinished();
}

// Off the main thread this only sleeps and polls, so it ends only if the main thread goes on
// calling Update.
void SubstanceSystem::ProcessQueued(Progress* progress)
{
    m_Loading = true;
    // The pack list belongs to the generator: its size is read from the counter it keeps.
    size_t previous = static_cast<size_t>(m_PackListSize.load());
    if (progress != nullptr)
        progress->total += static_cast<float>(previous);
    const bool mainThread = CurrentThreadIsMainThread();
    while (IsProcessing())
    {
        if (mainThread)
            Update(false);
        if (progress != nullptr)
        {
            const size_t now = static_cast<size_t>(m_PackListSize.load());
            // Progress counts how far the pack list shrank: from 5 to 2 adds 3, which with a total
            // of 5 and a scale of 1 gives 0.6. Growth adds nothing, and the cap holds done at the
            // total when requests arrive after the start.
            progress->done = std::min(progress->done + static_cast<float>(previous > now ? previous - now : 0), progress->total);
            previous = now;
            if (progress->output != nullptr)
                *progress->output = progress->total == 0 ? 1.0f : progress->done * progress->scale / progress->total;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Covers the case where the loop never ran and nothing was waiting to be packed, so the caller
    // still sees completion.
    if (progress != nullptr && progress->output != nullptr && progress->total == 0)
        *progress->output = 1.0f;
    m_Loading = false;
}

// The deadline is a point on the steady clock, not a duration. The generator is tested first, so
// an idle one gives true even if the deadline has passed, and a deadline of 0 makes this a plain
// poll.
bool SubstanceSystem::WaitForGenerator(uint64_t deadlineNanoseconds) const
{
    const std::chrono::steady_clock::time_point deadline{std::chrono::nanoseconds(deadlineNanoseconds)};
    while (m_GeneratorBusy.load() != 0)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

SubstanceSystem* GetSubstanceSystem()
{
    return g_System;
}

SubstanceSystem& CreateSubstanceSystem()
{
    if (g_System == nullptr)
        g_System = VEXRA_NEW(SubstanceSystem, MemLabel::Substance)();
    return *g_System;
}

void DestroySubstanceSystem()
{
    SubstanceSystem* system = g_System;
    // Cleared before the delete, so GetSubstanceSystem already answers null while the destructor
    // runs.
    g_System = nullptr;
    VexraDelete(system, MemLabel::Substance);
}

void RegisterSubstanceSystemInitCleanup()
{
    // The start-up half is empty because the system is created on demand; if it never was, the
    // clean-up finds a null pointer.
    RegisterInitCleanupCallbacks([](void*) {}, [](void*) { DestroySubstanceSystem(); }, 0);
}
