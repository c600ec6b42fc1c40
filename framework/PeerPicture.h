#pragma once

#include "framework/ImageGate.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class PictureRead;

// The one road by which a picture that another person chose (a user's or a room's picture, a room's cover, a mic
// card's picture, all kept by the engine under img/) reaches the screen. No decoder and no page ever sees the file:
// the image gate checks it by its content, with its limits for such pictures, on a worker thread, and the client
// shows a PNG copy it made of the gated pixels, fitted into the box the picture is shown in. Copies live in the
// user's cache folder (the owner's alone), one per picture, box and version of the file, made once and replaced
// when the file changes (a file written anew with the same bytes keeps its copy and is not decoded again); a copy
// is never shown for a file that is gone. Only a file the client wrote at a copy's name is taken for the copy;
// anything else there is replaced. The folder is trimmed to its bounds (PictureCopyFolder) off the GUI thread when
// the instance is made, and again when the copies written grow past its byte bound. A refused file shows the
// default picture the caller names, and the main log names it and the reason once. Belongs to the GUI thread.
class PeerPicture : public QObject
{
    Q_OBJECT

public:
    // The boxes pictures are shown in, twice the size of their place on the page so that they stay sharp on a
    // screen of double density: a window's icon, a picture in a card or a dialog, a cover.
    static constexpr QSize kIconBox { 64, 64 };
    static constexpr QSize kCardBox { 160, 160 };
    static constexpr QSize kCoverBox { 320, 320 };

    // What a caller does with the picture once its copy is made (or with the default, when the file is refused).
    using Shown = std::function<void(const QString &path)>;

    // The application's one instance (a child of the application object).
    static PeerPicture *instance();
    // Another instance over the same folder stands for the next run of the client, which knows nothing of the
    // copies but what the folder holds (tests).
    explicit PeerPicture(QObject *parent);
    ~PeerPicture() override;

    // The file to show for the picture at `source` now: its copy when made for the file as it is, otherwise the
    // default picture `fallback` (which may be empty). While the copy is made, `later` is called with it, or with
    // the fallback when the file is refused, as long as `context` lives. A source that is no file gets the
    // fallback and no later call.
    QString shown(const QString &source, const QSize &box, const QString &fallback, QObject *context, Shown later);

    // The folder the copies are kept in; empty when it cannot be made the owner's alone.
    static QString folder();

    // Which file stands at the path and when it last changed; empty when it is no regular file.
    static QString fileVersion(const QString &path);

    // Starts a trim of the folder on a worker (unless one runs): copies the running client used stay.
    void trimFolder();

signals:
    // A trim of the folder ended: the copies and bytes it left, and how many entries it took away.
    void folderTrimmed(int kept, qint64 keptBytes, int removed);

private:
    struct Waiter
    {
        QPointer<QObject> context;
        QString fallback;
        Shown later;
    };
    struct Entry
    {
        QString version; // of the file the copy was made from, or the read was started for
        QString copy; // empty while reading, or when refused
        QString copyId; // which file the copy was when it was written or checked (PictureCopyFolder::identity)
        QByteArray digest; // of the bytes of the file the copy was made from
        // While a new version is read: the copy of the one before, which goes on if the bytes are the same.
        QString earlier;
        bool refused = false;
        QPointer<PictureRead> read;
        QList<Waiter> waiters;
    };

    struct TrimTell;

    QString cacheFolder();
    // Starts the read of the entry's file; an earlier copy is kept for the same bytes as `digest`.
    void startRead(Entry &entry, const QString &key, const QString &source, const QSize &box, const QByteArray &digest);
    void finish(const QString &key, const QString &source, const QSize &box, ImageGate::Verdict verdict);
    void refuse(Entry &entry, const QString &source, const QString &reason);
    void removeCopies(const QString &stem, const QString &keep = QString());
    // The copy at the path is taken as the entry's, and marked as used now.
    void takeCopy(Entry &entry, const QString &copy);
    void trimmed(int kept, qint64 keptBytes, int removed);

    QString m_folder;
    QHash<QString, Entry> m_entries;
    // The files refused (with their version), so that each is named in the log once.
    QSet<QString> m_logged;
    // When the instance was made: copies used since then are the running client's and never trimmed.
    qint64 m_started = 0;
    // The bytes of copies in the folder, as the last trim left them and the copies written since.
    qint64 m_folderBytes = 0;
    // Past this many bytes the folder is trimmed again.
    qint64 m_trimAt = 0;
    bool m_trimming = false;
    std::shared_ptr<TrimTell> m_trimTell;
};
