#pragma once

#include <QEvent>

// Custom event types posted to the application object; 5004 is used by the live-video message queues.
constexpr QEvent::Type EVENT_SERVER_MSG = static_cast<QEvent::Type>(5001);
constexpr QEvent::Type EVENT_PROCESS_PARAM = static_cast<QEvent::Type>(5002);
constexpr QEvent::Type EVENT_IMAGE_DATA = static_cast<QEvent::Type>(5003);
constexpr QEvent::Type EVENT_HOST_MESSAGE = static_cast<QEvent::Type>(5004);
