#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class QWidget;

// The one check of a picture a dialog reads or hands to the engine (an upload, a card picture, a report): only a
// file the dialog's own chooser returned (or one of the folder a caller names), a regular file within the byte
// limit, PNG or JPEG by its content, within the pixel limits read from its head, and one whose decoding needs no
// more memory than the limit, computed from its head as well. Anything else is never decoded. A PNG's decoder
// gets only the chunks its pixels need (no texts, a colour profile only when small), from the first byte read. The
// chooser is for the GUI thread; check and readPart may run on any thread.
class ImageGate
{
public:
    // What a kind of picture may be: its bytes, the longer of its sides (0: any), its pixels, and the memory a
    // read of it may hold at once: the picture the decoder puts out, the coefficients a progressive JPEG's decoder
    // keeps, a PNG's colour profile, and the copy of the part that is converted for scaling or cut out.
    struct Limits
    {
        qint64 bytes;
        int side;
        qint64 pixels;
        qint64 memory;
    };
    // The client grows by no more than this while it reads any picture it takes (one is decoded at a time).
    static constexpr qint64 kReadMemory = 256 * 1024 * 1024;
    // A mic-card picture goes to the engine as the user chose it, so it keeps what the card takes.
    static constexpr Limits kCardLimits { 3 * 1024 * 1024, 4096, qint64(4096) * 4096, kReadMemory };
    // A photo from a phone or a camera, scaled down before anything is uploaded: far more bytes than a camera's
    // largest file, and as many pixels as the largest phone sensor. Still a bound, so that a small file whose
    // head claims a huge picture is never decoded. A JPEG is decoded at an eighth of its size where that is
    // enough, so a baseline one of any of these pixels fits in memory; a PNG is decoded whole and a progressive
    // JPEG's decoder keeps all its coefficients, so one of those with many pixels is refused.
    static constexpr Limits kPhotoLimits { 256 * 1024 * 1024, 0, 200 * 1000 * 1000, kReadMemory };
    // A picture another person chose (a user's, a room's, a cover, a mic card's), read only to be shown small: a
    // phone's photo passes, while a small file whose head claims a huge picture, or one whose decoding would hold
    // more than kPeerMemory, never reaches a decoder.
    static constexpr qint64 kPeerMemory = 96 * 1024 * 1024;
    static constexpr Limits kPeerLimits { 16 * 1024 * 1024, 0, 50 * 1000 * 1000, kPeerMemory };

    // How the chooser asks the user: (parent, caption, filter) -> the chosen path, empty when cancelled.
    using Dialog = std::function<QString(QWidget *, const QString &, const QString &)>;
    // Replaces the file dialog of every chooser (tests); an empty one restores it.
    static void setDialog(Dialog dialog);

    // Asks the user for a file and remembers the answer as chosen.
    QString choose(QWidget *parent, const QString &caption, const QString &filter);
    // The path is one this gate's chooser returned.
    bool wasChosen(const QString &path) const;

    // What a check of a file found, in the order the limits are tested.
    enum class Verdict { Acceptable, NotAFile, TooManyBytes, NotAPicture, TooManyPixels, TooMuchMemory };
    // From the file's head only: what the least read of the picture (the whole of it at an eighth) would need.
    // The picture's size in `size` when it is acceptable.
    static Verdict check(const QString &path, const Limits &limits = kCardLimits, QSize *size = nullptr);
    // The file is a picture the client takes: regular, small enough, PNG or JPEG by content, within the pixels
    // and the memory.
    static bool isAcceptable(const QString &path, const Limits &limits = kCardLimits)
    {
        return check(path, limits) == Verdict::Acceptable;
    }
    // The file lies in the folder (after resolving links and "..") and is acceptable.
    static bool isAcceptableIn(const QString &path, const QString &folder);
    // wasChosen and isAcceptable.
    bool admits(const QString &path, const Limits &limits = kCardLimits) const
    {
        return wasChosen(path) && isAcceptable(path, limits);
    }

    // The part of the picture inside the rectangle (clipped to the picture), decoded from the file as checked
    // when it was opened and fitted into `fit` keeping its aspect ratio (unless it is exactly that size; an
    // invalid fit keeps the part's size). A JPEG is decoded only as finely as the fit needs, and taken only when
    // the JPEG decoder found nothing wrong in the data of the whole file. A null picture with the verdict when the file
    // is refused (NotAPicture for a JPEG the decoder reports as corrupt or cut short, one of more scans than encoders
    // write, or a file that does not decode), and with Acceptable when the rectangle misses the picture. Once
    // `abandoned` is set (it may be null), the read no longer waits for its turn to decode, and a JPEG's decoding
    // stops: the picture is null. It takes as long as decoding takes: the GUI reads through PictureRead. A read's
    // large buffers (a progressive JPEG's coefficients, the decoded picture and its copies) are mappings of its own,
    // given back to the system as they go.
    static QImage readPart(const QString &path, const QRect &part, const QSize &fit, const Limits &limits,
        Verdict *verdict = nullptr, const std::atomic_bool *abandoned = nullptr);

private:
    QStringList m_chosen;
};
