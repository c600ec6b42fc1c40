#pragma once

#include <QAbstractNativeEventFilter>

// The application's native event filter. The single-instance guard hands its messages to the application
// object directly (AudioApplication::onNativeMessage), so no native event is consumed here.
class QMfcAppEventFilter : public QAbstractNativeEventFilter
{
public:
    QMfcAppEventFilter();
    ~QMfcAppEventFilter() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;
};

// The process's filter, created on first use; null once it has been destroyed at process exit.
QMfcAppEventFilter *getAppEventFilter();
