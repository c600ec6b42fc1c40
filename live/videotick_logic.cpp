#include "videotick_logic.h"

#include "app/AudioApplication.h"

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
