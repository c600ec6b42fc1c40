/*
 * Drives the one simulated engine of the process through the application object. engine() brings
 * it up on first use, loadWorld() resets it to a chosen world, and signIn() logs in on top of
 * that. They rely on waitIdle(): notices pass from the engine into the application's queue and on
 * to the windows, so both have to run dry before a test looks at results.
 */
#include "EngineFixture.h"

#include "app/AudioApplication.h"
#include "tests/engine/SimEngineFixture.h"

#include <QtTest>

namespace halvi::test {

ISimControl *EngineFixture::engine()
{
    AudioApplication *app = AudioApplication::instance();
    if (!app)
        return nullptr;
    // The small test world is loaded only on this first start; later calls leave the current world
    // as it is.
    if (!app->getClientApp()) {
        if (!app->getAppLogic()->loadDll() || !app->initAppDll())
            return nullptr;
        ISimControl *control = loadSimControl();
        if (!control || !control->loadWorld(simtest::testWorld()))
            return nullptr;
    }
    ISimControl *control = loadSimControl();
    if (control)
        control->setAnswerDelay(0);
    return control;
}

ISimControl *EngineFixture::loadWorld(const QString &world)
{
    ISimControl *control = engine();
    if (!control)
        return nullptr;
    QString error;
    if (!control->loadWorld(world.isEmpty() ? simtest::testWorld() : world, &error)) {
        qWarning("the world could not be loaded: %s", qPrintable(error));
        return nullptr;
    }
    control->setAnswerDelay(0);
    // Whatever the engine still had to say about the old world is of no concern to the next test.
    waitIdle();
    // Cleared after the wait, so that calls made while old notices were handled do not count for
    // the next test.
    control->clearCallLog();
    return control;
}

bool EngineFixture::signIn()
{
    ZelAudioClientApp *client = AudioApplication::instance()->getClientApp();
    return client && client->login(0, 4, u"demo", 7, "demo123", 0, 0) == 0 && waitIdle();
}

ISimControl *EngineFixture::signedIn(const QString &world)
{
    ISimControl *control = loadWorld(world);
    if (!control || !signIn())
        return nullptr;
    control->clearCallLog();
    return control;
}

bool EngineFixture::waitIdle()
{
    ISimControl *control = loadSimControl();
    AudioApplication *app = AudioApplication::instance();
    if (!control || !app || !control->waitIdle(kWait))
        return false;
    // The queue comes second because the engine can still add to it until it is idle.
    const bool drained = QTest::qWaitFor([app] { return app->serverMsgQueueSize() == 0; }, kWait);
    QCoreApplication::processEvents();
    return drained;
}

QStringList EngineFixture::calls(const QString &operation)
{
    ISimControl *control = loadSimControl();
    if (!control)
        return {};
    const QString head = QStringLiteral("ZelAudioClientApp::") + operation;
    QStringList found;
    for (const QString &line : control->callLog()) {
        // The bracket keeps longer names out: "login" finds "login(0, 4)" but not "loginAgain(0,
        // 4)", and yields "(0, 4)".
        if (line.startsWith(head + QLatin1Char('(')))
            found.append(line.mid(head.size()));
    }
    return found;
}

void EngineFixture::inject(uint32_t code, const QByteArray &block)
{
    if (ISimControl *control = loadSimControl())
        control->injectNotice(code, block);
}

} // namespace halvi::test
