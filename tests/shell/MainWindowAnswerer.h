#pragma once

// Answers the windows the main window blocks on, for the suites of the main window.

#include "framework/tipsWidget.h"
#include "shell/small/exittipWidget.h"
#include "support/PageHarness.h"

#include <QApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

// Answers the blocking windows the main window opens, as the user would, once each is up: message boxes
// through their page (OK or close), the exit tip through its choice slots. Keeps what was asked.
class Answerer : public QObject
{
public:
    // tipOption < 0 cancels the exit tip.
    Answerer(bool boxOk, int tipOption = -1)
        : m_boxOk(boxOk)
        , m_tipOption(tipOption)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start(20);
    }

    QStringList boxes; // the texts of the message boxes
    int tips = 0; // how many exit tips were shown

private:
    void poll()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible() || m_seen.contains(widget))
                continue;
            if (auto *box = qobject_cast<tipsWidget *>(widget)) {
                halvi::test::PageHarness page(box->webView());
                if (!page.waitFor(QStringLiteral("tipsInfo !== null")))
                    continue;
                m_seen.append(widget);
                boxes.append(page.eval(QStringLiteral("tipsInfo.tipsStr")).toString());
                page.eval(m_boxOk ? QStringLiteral("on_ok()") : QStringLiteral("on_close()"));
            } else if (auto *tip = qobject_cast<exittipWidget *>(widget)) {
                m_seen.append(widget);
                ++tips;
                if (m_tipOption < 0)
                    tip->btn_cancel();
                else
                    tip->btn_apply(uint(m_tipOption), false);
            }
        }
    }

    bool m_boxOk;
    int m_tipOption;
    QTimer m_poll;
    QList<QPointer<QWidget>> m_seen;
};
