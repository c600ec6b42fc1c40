#pragma once

#include <QObject>
#include <QStringList>

// The arguments of the call the client is making into its page, read by the page's call script itself. The
// script that calls a page function is then one text for every call of that function, which the page's script
// engine compiles once: a script text of its own per call (a chat line's, say) would be compiled anew each time
// and kept in the engine's cache of compiled scripts, outliving collection after collection.
class PageCallArgs : public QObject
{
    Q_OBJECT

public:
    explicit PageCallArgs(QObject *parent = nullptr);

    void set(const QStringList &args) { m_args = args; }

    // The argument at the index; empty past the last.
    Q_INVOKABLE QString at(int index) const { return m_args.value(index); }

private:
    QStringList m_args;
};
