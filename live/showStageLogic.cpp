/*
 * Lets the stage page call the show functions without a script error: each one here ignores its
 * arguments and returns at once. The boolean calls answer false, so no channel appears open and no
 * action appears done. None of them changes any state, so the page may call them in any order.
 */
#include "live/showStageLogic.h"

showStageLogic::showStageLogic(QWebFrame *frame, QObject *parent)
    : QObject(parent)
    , m_frame(frame)
{ }

QVariant showStageLogic::getEConfig(uint key) const
{
    // An empty map rather than an invalid value, whatever the key.
    Q_UNUSED(key)
    return QVariantMap();
}

bool showStageLogic::addChannel(uint channelid)
{
    Q_UNUSED(channelid)
    return false;
}

bool showStageLogic::closeChannel(uint channelid)
{
    Q_UNUSED(channelid)
    return false;
}

bool showStageLogic::openedChannel(uint channelid)
{
    Q_UNUSED(channelid)
    return false;
}

int showStageLogic::sendGift(uint channelid, qulonglong groupid, uint giftid, uint giftnum, uint anchorid)
{
    // Answers 0 for any gift; the overload without arguments is a separate getter.
    Q_UNUSED(channelid)
    Q_UNUSED(groupid)
    Q_UNUSED(giftid)
    Q_UNUSED(giftnum)
    Q_UNUSED(anchorid)
    return 0;
}

bool showStageLogic::joinHall(uint channelid, qulonglong groupid)
{
    Q_UNUSED(channelid)
    Q_UNUSED(groupid)
    return false;
}

bool showStageLogic::leaveHall(uint channelid, uint reason)
{
    Q_UNUSED(channelid)
    Q_UNUSED(reason)
    return false;
}

bool showStageLogic::userLogout(uint reason)
{
    Q_UNUSED(reason)
    return false;
}

bool showStageLogic::startSpeak(uint channelid)
{
    Q_UNUSED(channelid)
    return false;
}

bool showStageLogic::stopSpeak(uint channelid)
{
    Q_UNUSED(channelid)
    return false;
}

void showStageLogic::appLog(QString log)
{
    Q_UNUSED(log)
}
