// System pop-up messages: the world's, sent with the first channel list of a session, or injected by a test.
#include "engine/sim/SimEngine.h"

#include "engine/sim/SimNotices.h"

namespace zelsim {

SimNotice SimEngine::sysPopNotice(const SimSysPop &pop)
{
    return zelsim::sysPopNotice(pop.id, pop.type, pop.content, pop.format);
}

QList<SimNotice> SimEngine::sysPopNoticesLocked() const
{
    QList<SimNotice> notices;
    for (const SimSysPop &pop : m_world.sysPops)
        notices.append(sysPopNotice(pop));
    return notices;
}

void SimEngine::injectSysPop(uint32_t id, uint32_t type, const QByteArray &content, const QByteArray &format)
{
    SimSysPop pop;
    pop.id = id;
    pop.type = type;
    pop.content = content;
    pop.format = format;
    answer(Owner::ClientApp, { sysPopNotice(pop) }, Guard(), m_delayMs.load());
}

} // namespace zelsim
