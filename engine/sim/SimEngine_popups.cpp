// System pop-up messages: the world's, sent with the first channel list of a session, or injected by a test.
#include "engine/sim/SimEngine.h"

#include "engine/include/NoticeCodes.h"

namespace zelsim {

namespace {

// The pop-up notice's data: offsets from the first data byte after the head.
constexpr int kPopId = 0; // uint32
constexpr int kPopType = 4; // uint32
constexpr int kPopContentLength = 8; // uint32
constexpr int kPopContent = 12; // 2048 bytes
constexpr int kPopContentField = 2048;
constexpr int kPopFormatLength = 2060; // uint32
constexpr int kPopFormat = 2064; // 1024 bytes
constexpr int kPopFormatField = 1024;

} // namespace

SimNotice SimEngine::sysPopNotice(const SimSysPop &pop)
{
    SimNotice notice(C_SYS_POP_NOTIFY, 0);
    ByteWriter data = notice.data();
    const QByteArray content = pop.content.left(kPopContentField);
    const QByteArray format = pop.format.left(kPopFormatField);
    data.u32(kPopId, pop.id);
    data.u32(kPopType, pop.type);
    data.u32(kPopContentLength, uint32_t(content.size()));
    data.bytes(kPopContent, content.constData(), content.size());
    data.u32(kPopFormatLength, uint32_t(format.size()));
    data.bytes(kPopFormat, format.constData(), format.size());
    // The notice always carries its whole layout, whatever the texts' lengths.
    data.reach(kPopFormat + kPopFormatField);
    return notice;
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
    answer(Owner::ClientApp, { sysPopNotice(pop) });
}

} // namespace zelsim
