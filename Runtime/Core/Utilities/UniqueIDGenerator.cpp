/*
 * Hands out ids from a list of released ones first and from a rising counter second, both guarded
 * by one mutex. An id has a single owner at a time as long as each owner releases it once.
 */
#include "Runtime/Core/Utilities/UniqueIDGenerator.h"

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Utilities/RegisteredStatic.h"

namespace
{
constinit RegisteredStatic<UniqueIDGenerator> s_Generator(MemLabel::Manager, 16, "Managers", "UniqueIDGenerator",
                                                          kRegisteredStaticCreateOnFirstUse, 0);
}  // namespace

uint32_t UniqueIDGenerator::Create()
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Free.empty())
    {
        const uint32_t id = m_Free.back();
        m_Free.pop_back();
        return id;
    }
    VEXRA_ASSERT_MSG(m_Next <= kMaxID, "every unique id is in use");
    // Once 0xFFFFFF is handed out, m_Next stays at 0x1000000, and Create yields 0 until an id is
    // released.
    if (m_Next > kMaxID)
        return 0;
    return m_Next++;
}

void UniqueIDGenerator::Release(uint32_t id)
{
    if (id == 0)
        return;
    Mutex::AutoLock lock(m_Mutex);
    VEXRA_ASSERT_MSG(id < m_Next, "released a unique id that was never handed out");
    m_Free.push_back(id);
}

UniqueIDGenerator& GetUniqueIDGenerator()
{
    return *s_Generator.GetOrCreate();
}
