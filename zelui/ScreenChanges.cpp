/*
 * Every screen signal restarts one single-shot timer, whose timeout becomes settled, so a burst
 * gives one notification after its last change.
 */
#include "zelui/ScreenChanges.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

ScreenChanges *ScreenChanges::instance()
{
    // The application owns the object, and the QPointer turns null when it is deleted, so no
    // dangling pointer is returned.
    static QPointer<ScreenChanges> changes;
    if (!changes)
        changes = new ScreenChanges(qApp);
    return changes;
}

ScreenChanges::ScreenChanges(QObject *parent)
    : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kSettleMs);
    connect(&m_quiet, &QTimer::timeout, this, &ScreenChanges::settled);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watch(screen);
        m_quiet.start();
    });
    // Starting a running timer begins its wait again: changes at 0 and 200 ms give one settled at
    // about 500 ms.
    connect(qApp, &QGuiApplication::screenRemoved, &m_quiet, qOverload<>(&QTimer::start));
    connect(qApp, &QGuiApplication::primaryScreenChanged, &m_quiet, qOverload<>(&QTimer::start));
    // Screens already present send no screenAdded, so they are watched here.
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
}

void ScreenChanges::watch(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, &m_quiet, qOverload<>(&QTimer::start));
    connect(screen, &QScreen::availableGeometryChanged, &m_quiet, qOverload<>(&QTimer::start));
}
