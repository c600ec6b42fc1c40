/*
 * Polls the top-level windows every 20 ms, answers at most one message box per tick through script
 * run in its page, and leaves other windows to the hook.
 */
#include "BoxAnswerer.h"

#include "PageHarness.h"

#include "framework/tipsWidget.h"

#include <QApplication>

namespace halvi::test {

BoxAnswerer::BoxAnswerer(bool ok, OtherWindow other)
    : m_ok(ok)
    , m_other(std::move(other))
{
    connect(&m_poll, &QTimer::timeout, this, &BoxAnswerer::poll);
    m_poll.start(20);
}

void BoxAnswerer::poll()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || m_seen.contains(widget))
            continue;
        auto *box = qobject_cast<tipsWidget *>(widget);
        if (!box) {
            // A window the hook declines stays unseen and is offered again on the next tick.
            if (m_other && m_other(widget))
                m_seen.append(widget);
            continue;
        }
        // The page is waited for with the event loop running: no second poll may start meanwhile.
        m_poll.stop();
        PageHarness page(box->webView());
        if (page.waitFor(QStringLiteral("typeof tipsInfo !== 'undefined' && tipsInfo !== null"))) {
            // Marked only once its page is ready; otherwise the restarted timer brings the box
            // round again.
            m_seen.append(widget);
            texts << page.eval(QStringLiteral("tipsInfo.tipsStr")).toString();
            page.eval(m_ok ? QStringLiteral("on_ok()") : QStringLiteral("on_close()"));
        }
        m_poll.start(20);
        return;
    }
}

} // namespace halvi::test
