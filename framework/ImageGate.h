#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

class QWidget;

// The one check a picture passes before the client reads or uploads it: only a file the user picked in this
// dialog's file chooser, a regular file of at most kMaxBytes, a PNG or JPEG by its content (not its name), at
// most kMaxSide pixels each way. A page hands back any path it likes; the gate makes sure it is the chosen one.
class ImageGate
{
public:
    static constexpr qint64 kMaxBytes = 3 * 1024 * 1024;
    static constexpr int kMaxSide = 4096;

    // The file chooser: (parent, title, filter) → the chosen path, empty when the user chose nothing.
    using Chooser = std::function<QString(QWidget *parent, const QString &title, const QString &filter)>;

    // Asks the user for a picture (QFileDialog::getOpenFileName unless a chooser is injected) and remembers
    // the answer as the one path the gate lets through; empty when nothing was chosen (the last choice stays).
    QString choose(QWidget *parent, const QString &title, const QString &filter);
    // The chosen path, empty before a choice.
    QString chosen() const { return m_chosen; }
    // The picture of the path when it is the chosen one and passes the checks; a null image otherwise (nothing
    // beyond the file's head is read then).
    QImage read(const QString &path) const;

    // "png" or "jpeg" for a regular file of at most kMaxBytes starting like one, within kMaxSide each way;
    // empty otherwise. Reads only the file's head.
    static QByteArray pictureFormat(const QString &path);

    // Replaces the file chooser of every gate (tests); an empty one restores the desktop's.
    static void injectChooser(Chooser chooser);

private:
    QString m_chosen;
};
