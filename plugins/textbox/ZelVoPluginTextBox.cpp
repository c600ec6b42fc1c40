/*
 * Describes the text box plugin to the web engine and builds one configured box per request,
 * answering null for any other MIME type.
 */
#include "plugins/textbox/ZelVoPluginTextBox.h"

#include "plugins/textbox/ZelRichedit.h"

#include <QPalette>

QList<QWebPluginFactory::Plugin> ZelVoPluginTextBox::plugins() const
{
    return WebKitPluginHelpers::describe(
        QStringLiteral("ZelVoPluginT"), QStringLiteral("application/zelvo-richedit"), QStringLiteral("ZelVoWidgetT"));
}

QObject *ZelVoPluginTextBox::create(
    const QString &mimeType, const QUrl &url, const QStringList &argumentNames, const QStringList &argumentValues) const
{
    Q_UNUSED(url)
    if (mimeType != QLatin1String("application/zelvo-richedit"))
        return nullptr;
    auto *box = new ZelRichedit();
    box->set_params(argumentNames, argumentValues);
    // Qt fills a child widget with its palette's Window brush only while auto-fill is on, so the
    // green set below depends on this.
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(0, 200, 0, 255)));
    box->setPalette(palette);
    return box;
}
