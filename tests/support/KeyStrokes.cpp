/*
 * Parses written strokes and hands them to Qt as key events of a window. play() cuts a sequence at
 * its blanks and passes each stroke to send(), which takes the suffixes off from the end and looks
 * up what is left in a fixed table. loseFocus() works apart from them, on the application object
 * alone.
 */
#include "KeyStrokes.h"

#include <QMap>
#include <QPair>
#include <QWindow>
#include <QtTest>

namespace halvi::test {

bool KeyStrokes::send(QWindow *window, const QString &stroke)
{
    static const QMap<QString, QPair<int, Qt::KeyboardModifiers>> keys {
        { QStringLiteral("F2"), { Qt::Key_F2, Qt::NoModifier } },
        { QStringLiteral("F3"), { Qt::Key_F3, Qt::NoModifier } },
        { QStringLiteral("Ctrl"), { Qt::Key_Control, Qt::NoModifier } },
        { QStringLiteral("Shift"), { Qt::Key_Shift, Qt::NoModifier } },
        { QStringLiteral("1"), { Qt::Key_1, Qt::NoModifier } },
        { QStringLiteral("Excl"), { Qt::Key_Exclam, Qt::ShiftModifier } },
        { QStringLiteral("Num0"), { Qt::Key_0, Qt::KeypadModifier } },
        { QStringLiteral("Unknown"), { Qt::Key_unknown, Qt::NoModifier } },
    };
    QString name = stroke;
    // The repeat mark stands last, so it goes first: "F2-r" becomes "F2-" with autoRepeat set,
    // then a release of "F2". No key name may itself end in + or -.
    const bool autoRepeat = name.endsWith(QLatin1Char('r'));
    if (autoRepeat)
        name.chop(1);
    if (!name.endsWith(QLatin1Char('+')) && !name.endsWith(QLatin1Char('-')))
        return false;
    const bool press = name.endsWith(QLatin1Char('+'));
    name.chop(1);
    const auto key = keys.constFind(name);
    if (!window || key == keys.constEnd())
        return false;
    qt_handleKeyEvent(
        window, press ? QEvent::KeyPress : QEvent::KeyRelease, key->first, key->second, QString(), autoRepeat);
    return true;
}

bool KeyStrokes::play(QWindow *window, const QString &sequence)
{
    for (const QString &stroke : sequence.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Strokes before the unreadable one have been delivered by then, so a key may be left
        // pressed.
        if (!send(window, stroke))
            return false;
    }
    return true;
}

void KeyStrokes::loseFocus()
{
    QApplicationStateChangeEvent event(Qt::ApplicationInactive);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
}

} // namespace halvi::test
