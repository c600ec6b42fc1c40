#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace ShockwaveFlashObjects {

// The object a movie page knows as "external": the page calls the host through it, and the host's calls reach
// the page through its signal invoked, as a name and values; no script text is ever built from them.
class FlashExternal : public QObject
{
    Q_OBJECT

public:
    explicit FlashExternal(QObject *parent = nullptr);

    // external.call(name, args...) from the page; the bridge takes up to four arguments.
    Q_INVOKABLE void call(const QString &name);
    Q_INVOKABLE void call(const QString &name, const QVariant &a1);
    Q_INVOKABLE void call(const QString &name, const QVariant &a1, const QVariant &a2);
    Q_INVOKABLE void call(const QString &name, const QVariant &a1, const QVariant &a2, const QVariant &a3);
    Q_INVOKABLE void call(
        const QString &name, const QVariant &a1, const QVariant &a2, const QVariant &a3, const QVariant &a4);
    // external.fscommand(command, args) from the page.
    Q_INVOKABLE void fscommand(const QString &command, const QString &args);

signals:
    // A host function call for the page to run: the function's name and its argument values.
    void invoked(const QString &name, const QVariantList &args);
    // What the page asked of the host.
    void pageCalled(const QString &name, const QVariantList &args);
    void pageCommand(const QString &command, const QString &args);
};

} // namespace ShockwaveFlashObjects
