#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>

class QWidget;
class gameVideoFlashLogic;

// The keys the X server hands to the Flash window while it sits in the client's video pane. The server gives a key
// to the window under the pointer when that window lies inside the window that has the keyboard, so whatever the
// user types into the client with the pointer resting on the video reaches this program. Those keys are the
// client's: they go on to the pane, and the client gives them to its own focus (the room's chat box). In full
// screen the window is the user's own and keeps its keys.
class EmbeddedKeys : public QAbstractNativeEventFilter
{
public:
    EmbeddedKeys(QWidget *flash, gameVideoFlashLogic *logic);

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

private:
    QPointer<QWidget> m_flash;
    QPointer<gameVideoFlashLogic> m_logic;
};
