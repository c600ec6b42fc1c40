/*
 * Looks at raw xcb events before Qt handles them and passes key presses and releases meant for the
 * embedded Flash window to the client's pane.
 */
#include "EmbeddedKeys.h"

#include "gameVideoFlashLogic.h"

#include "platform/NativeWindows.h"

#include <QWidget>

#include <xcb/xcb.h>

EmbeddedKeys::EmbeddedKeys(QWidget *flash, gameVideoFlashLogic *logic)
    : m_flash(flash)
    , m_logic(logic)
{ }

bool EmbeddedKeys::nativeEventFilter(const QByteArray &eventType, void *message, long *result)
{
    Q_UNUSED(result)
    if (eventType != "xcb_generic_event_t" || !m_flash || !m_logic || m_logic->isFullScreen()
        || m_logic->flashParent() == 0)
        return false;
    const auto *event = static_cast<const xcb_key_press_event_t *>(message);
    // The top bit marks an event made by SendEvent; without clearing it, such a key press (0x82)
    // would not equal XCB_KEY_PRESS (2).
    const uint8_t kind = uint8_t(event->response_type & ~0x80);
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
        return false;
    const QWidget *target = QWidget::find(WId(event->event));
    if (!target || target->window() != m_flash)
        return false;
    // Taken from this program only once the client has it.
    return NativeWindows::passKey(message, m_logic->flashParent());
}
