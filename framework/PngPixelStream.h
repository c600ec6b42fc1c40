#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>

// A PNG file as its decoder needs it to put out the pixels: the chunks that make the picture (its head, palette,
// data and end) and those that say how its pixels look (transparency, colour space, density, offset), read through
// from the file as the decoder asks, and none of the others. The PNG library inflates every text of a file's head
// (each up to 8 MB) before it tells the picture's size, and the image reader keeps them all, so a small file of
// compressed texts would take gigabytes before any limit could apply; a colour profile is handed on only when it
// inflates to no more than kProfileBytes. The chunks are checked against the file as they come: a length past the
// file's end, a type that is no name of letters, a file that does not start with the PNG signature and the head's
// chunk, or a chunk the picture needs that no decoder knows break the stream, and the read fails.
class PngPixelStream : public QIODevice
{
public:
    // A colour profile holds a few KiB, a printer's some hundreds.
    static constexpr qint64 kProfileBytes = 1024 * 1024;
    // Real files hold a few dozen chunks the decoder does without; each one is a step of the walk.
    static constexpr int kMaxLeftOut = 10000;

    // The file (its size as opened) read from its start; the file must stay open while the stream is read, and is
    // read and positioned by the stream alone. The stream is open for reading.
    PngPixelStream(QIODevice *file, qint64 fileSize, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    // The file is no PNG as far as it was read.
    bool isBroken() const { return m_broken; }
    // The bytes the colour profile handed on inflates to, 0 when none was.
    qint64 profileBytes() const { return m_profileBytes; }
    // The types of the chunks left out so far, in the file's order.
    const QList<QByteArray> &leftOut() const { return m_leftOut; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    enum class Step { Signature, Chunks, Ended };

    // Finds the next chunk to hand on and positions the file at its start; false at the end of the stream or when
    // the file breaks it.
    bool nextChunk();
    bool fail();
    // The profile chunk's data of the length (the file just past its type) inflates within the bound, whole and
    // with its checksum right.
    bool profileFits(const QByteArray &type, quint32 length);

    QIODevice *m_file;
    qint64 m_size;
    Step m_step = Step::Signature;
    qint64 m_next = 0; // the file's offset of the next chunk
    qint64 m_left = 0; // bytes of the current chunk still to hand on
    bool m_broken = false;
    bool m_sawHead = false;
    qint64 m_profileBytes = 0;
    QList<QByteArray> m_leftOut;
};
