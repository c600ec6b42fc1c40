#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The one check of a picture a dialog reads or hands to the engine (an upload, a card picture, a report): only a
// file the dialog's own chooser returned (or one of the folder a caller names), a regular file of at most
// kMaxBytes, PNG or JPEG by its content, at most kMaxSide on each side. Anything else is never read further.
// GUI thread only.
class ImageGate
{
public:
    static constexpr qint64 kMaxBytes = 3 * 1024 * 1024;
    static constexpr int kMaxSide = 4096;

    // How the chooser asks the user: (parent, caption, filter) -> the chosen path, empty when cancelled.
    using Dialog = std::function<QString(QWidget *, const QString &, const QString &)>;
    // Replaces the file dialog of every chooser (tests); an empty one restores it.
    static void setDialog(Dialog dialog);

    // Asks the user for a file and remembers the answer as chosen.
    QString choose(QWidget *parent, const QString &caption, const QString &filter);
    // The path is one this gate's chooser returned.
    bool wasChosen(const QString &path) const;

    // What a check of a file found, in the order the limits are tested.
    enum class Verdict { Acceptable, NotAFile, TooManyBytes, NotAPicture, TooManyPixels };
    static Verdict check(const QString &path);
    // The file is a picture the client takes: regular, small enough, PNG or JPEG by content, within the sides.
    static bool isAcceptable(const QString &path) { return check(path) == Verdict::Acceptable; }
    // The file lies in the folder (after resolving links and "..") and is acceptable.
    static bool isAcceptableIn(const QString &path, const QString &folder);
    // wasChosen and isAcceptable.
    bool admits(const QString &path) const { return wasChosen(path) && isAcceptable(path); }

private:
    QStringList m_chosen;
};
