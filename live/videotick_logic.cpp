/*
 * Links the ticker page with the engine: the setters push values into the page by running its
 * script functions through the view, and the page's slots read or change the follow state in the
 * engine. setRoleHeader stores the anchor id that getSelfOrderStatus, getAnchorOrderNums and
 * setOrder work on, so it has to come before them; subscribeAnchor takes an id of its own. Without
 * a view nothing is pushed, and without an engine the queries answer false or 0.
 */
#include "videotick_logic.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/include/ZelAudioApp.h"
#include "framework/AppAccess.h"
#include "framework/cusWebCtrl.h"
#include "zelui/TextEscapes.h"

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
{
    if (view)
        view->EnvalueJs(QStringLiteral("exitRoomBtnStatus()"));
}

void videotick_logic::call(const char *function, const QString &value)
{
    // The value lands inside a double-quoted script literal, hence jsString; flowers of 12 run as
    // flowerNumsChanged( "12"). Both places are filled by one arg call, so a "%1" within the value
    // is not replaced.
    if (view)
        view->EnvalueJs(QStringLiteral("%1( \"%2\")").arg(QLatin1String(function), jsString(value)));
}

void videotick_logic::setFlowerNums(quint64 flowers)
{
    CLogManager::Log_Main_Append(0, u"setFlowerNums=%I64d.", qint64(flowers));
    call("flowerNumsChanged", QString::number(flowers));
}

void videotick_logic::setRoleHeader(quint64 anchorId)
{
    // Stored before the page is told, so a query the page makes in response already concerns the
    // new anchor.
    m_anchorId = anchorId;
    CLogManager::Log_Main_Append(0, u"setRoleHeader=%I64d.", qint64(anchorId));
    call("roleHeaderChanged", QString::number(anchorId));
}

void videotick_logic::setAnchorOrderNums(quint64 count)
{
    call("setAnchorOrderNums", QString::number(count));
}

void videotick_logic::setSelfOrderStatus(int status)
{
    call("setSelfOrderStatus", QString::number(status));
}

void videotick_logic::setAnchorInfo(const QString &info)
{
    CLogManager::Log_Main_Append(0, u"setAnchorInfo=%s.", info);
    call("setanchorinfo", info);
}

QVariant videotick_logic::roleInfo()
{
    QMap<QString, QVariant> info;
    // The receiver fills the map through the reference, so it must be connected directly and
    // finish before emit returns; with no receiver the page gets an empty map.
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
    // The engine reports success as 0; subscribed is looked at only after that.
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
