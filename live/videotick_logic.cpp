#include "videotick_logic.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/include/ZelAudioApp.h"
#include "framework/AppAccess.h"

videotick_logic::videotick_logic(QObject *parent)
    : basic_logic(parent)
{ }

void videotick_logic::subscribeAnchor(quint64 anchorId, bool on)
{
    AudioApplication *app = AudioApplication::instance();
    ZelAudioApp *audioApp = app ? app->getAppLogic()->getAudioApp() : nullptr;
    if (!audioApp || anchorId == 0)
        return;
    if (on)
        audioApp->msgsrvSubscribe(anchorId);
    else
        audioApp->msgsrvUnsubscribe(anchorId);
}

void videotick_logic::exitRoomBtnStatus()
{ }

void videotick_logic::setFlowerNums(quint64 flowers)
{
    Q_UNUSED(flowers)
}

QVariant videotick_logic::roleInfo()
{
    QMap<QString, QVariant> info;
    emit on_get_anchor_info(info);
    return QVariant(info);
}

void videotick_logic::subscribe()
{ }

bool videotick_logic::getSelfOrderStatus()
{
    ZelAudioApp *engine = audioApp();
    if (!engine)
        return false;
    uint64_t subscribed = 0;
    uint64_t count = 0;
    return engine->getOrderStatus(m_anchorId, &subscribed, &count) == 0 && subscribed != 0;
}

qulonglong videotick_logic::getAnchorOrderNums()
{
    ZelAudioApp *engine = audioApp();
    if (!engine)
        return 0;
    uint64_t subscribed = 0;
    uint64_t count = 0;
    // A failed call may still have filled the count: it is not believed.
    return engine->getOrderStatus(m_anchorId, &subscribed, &count) == 0 ? count : 0;
}

void videotick_logic::setOrder(bool bOrder)
{
    ZelAudioApp *engine = audioApp();
    if (!engine)
        return;
    if (bOrder) {
        if (engine->msgsrvSubscribe(m_anchorId) != 0)
            CLogManager::Log_Main_Append(0, u"gate_msgsrv_subscribe failed!");
    } else if (engine->msgsrvUnsubscribe(m_anchorId) != 0) {
        CLogManager::Log_Main_Append(0, u"gate_msgsrv_unsubscribe failed!");
    }
}

bool videotick_logic::getOrderBtnStatus()
{
    ZelAudioApp *engine = audioApp();
    return engine && engine->getOrderButtonStatus();
}
