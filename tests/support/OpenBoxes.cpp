/*
 * Finds the message boxes among the application's top-level widgets and reads their texts out of
 * their web pages. Both the readers and waitForBox() first wait for the page's tipsInfo, since a
 * box can be visible before its page has anything to show.
 */
#include "OpenBoxes.h"

#include "MachinePace.h"
#include "PageHarness.h"

#include <QApplication>
#include <QtTest>

namespace halvi::test {

namespace {

const QString kBoxReady = QStringLiteral("typeof tipsInfo !== 'undefined' && tipsInfo !== null");

} // namespace

void settleWindows()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // processEvents() leaves deferred deletes alone, so they are asked for by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QList<tipsWidget *> openBoxes()
{
    QList<tipsWidget *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<tipsWidget *>(widget); box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

QString boxText(tipsWidget *box)
{
    PageHarness page(box->webView());
    if (!page.waitFor(kBoxReady))
        return QString();
    return page.eval(QStringLiteral("tipsInfo.tipsStr")).toString();
}

QStringList boxTexts()
{
    QStringList texts;
    for (tipsWidget *box : openBoxes()) {
        const QString text = boxText(box);
        // A box whose page never got ready is left out, so this list can be shorter than
        // openBoxes().
        if (!text.isNull())
            texts << text;
    }
    return texts;
}

tipsWidget *waitForBox(int timeoutMs)
{
    if (!QTest::qWaitFor([] { return openBoxes().size() == 1; }, MachinePace::paced(timeoutMs)))
        return nullptr;
    tipsWidget *box = openBoxes().first();
    PageHarness page(box->webView());
    // waitFor() paces the deadline itself, so it gets the plain one; the two waits together may
    // take twice the paced time.
    return page.waitFor(kBoxReady, timeoutMs) ? box : nullptr;
}

void closeBoxes()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<tipsWidget *>(widget))
            box->close();
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace halvi::test
