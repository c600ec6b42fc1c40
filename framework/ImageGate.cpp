#include "framework/ImageGate.h"

#include "framework/JpegDecoder.h"
#include "framework/MappedMemory.h"
#include "framework/PngPixelStream.h"
#include "platform/files/OutsideFile.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>

#include <limits>
#include <memory>

namespace {

ImageGate::Dialog &injectedDialog()
{
    static ImageGate::Dialog dialog;
    return dialog;
}

// A file opened for its picture, with what its head says.
struct OpenedPicture
{
    ImageGate::Verdict verdict = ImageGate::Verdict::NotAFile;
    std::unique_ptr<QFile> file;
    qint64 fileBytes = 0;
    QByteArray format;
    QSize size;
    // What the decoder puts out, from the head.
    QImage::Format decodedFormat = QImage::Format_Invalid;
    qint64 coefficientBytes = 0;
    // What the reader keeps of the head while it decodes: a PNG's colour profile, inflated by the decoder and
    // copied by the image reader.
    qint64 headBytes = 0;

    bool isJpeg() const { return format == "jpeg"; }
    QRect rect() const { return QRect(QPoint(0, 0), size); }
};

// How a part is decoded and what that holds in memory at once.
struct Decoding
{
    QRect clip;
    int denominator = 1; // a JPEG's rows and columns are decoded at 1/denominator
    QSize size; // of the picture handed back: the part, fitted
    qint64 bytes = 0;
};

qint64 imageBytes(const QSize &size, QImage::Format format)
{
    // An unknown format is counted as the widest the decoders put out: 64 bits a pixel.
    const int bits = format == QImage::Format_Invalid ? 64 : QImage::toPixelFormat(format).bitsPerPixel();
    return (qint64(size.width()) * bits + 31) / 32 * 4 * size.height();
}

// The rectangle shrunk to whole multiples of the step on every edge (a JPEG is decoded at 1/step only so).
QRect alignedInside(const QRect &rect, int step)
{
    const int left = (rect.left() + step - 1) / step * step;
    const int top = (rect.top() + step - 1) / step * step;
    const int right = (rect.x() + rect.width()) / step * step;
    const int bottom = (rect.y() + rect.height()) / step * step;
    return QRect(left, top, qMax(0, right - left), qMax(0, bottom - top));
}

Decoding plan(const OpenedPicture &picture, const QRect &inside, const QSize &fit)
{
    Decoding decoding;
    decoding.clip = inside;
    decoding.size = !fit.isValid() || inside.size() == fit
        ? inside.size()
        : inside.size().scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QSize decoded = picture.size;
    if (picture.isJpeg()) {
        // As coarse as still gives the fitted size: the decoder scales by 1/2, 1/4 or 1/8 at almost no cost. Its
        // clip then loses less than a step at each edge, and is stretched back to the part's shape.
        const QSize &target = decoding.size;
        for (int step = 8; step > 1; step /= 2) {
            const QRect clip = alignedInside(inside, step);
            if (clip.width() / step >= target.width() && clip.height() / step >= target.height()) {
                decoding.clip = clip;
                decoding.denominator = step;
                break;
            }
        }
        decoded = decoding.clip.size() / decoding.denominator;
    }
    const QSize part = decoding.clip.size() / decoding.denominator;
    decoding.bytes = picture.headBytes + picture.coefficientBytes + imageBytes(decoded, picture.decodedFormat);
    // The part is copied once: converted for the smooth scaling (which takes 32-bit RGB as it is) or cut out.
    const bool rgb32
        = picture.decodedFormat == QImage::Format_RGB32 || picture.decodedFormat == QImage::Format_ARGB32_Premultiplied;
    if (part != decoding.size && !rgb32) {
        const bool wide = imageBytes(QSize(1, 1), picture.decodedFormat) > 4;
        decoding.bytes += imageBytes(part, wide ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
    } else if (part == decoding.size && part != decoded) {
        decoding.bytes += imageBytes(part, picture.decodedFormat);
    }
    return decoding;
}

OpenedPicture openPicture(const QString &path, const ImageGate::Limits &limits)
{
    OpenedPicture picture;
    // The size is compared here rather than by the opening, so that a file too large is told from no file at all.
    OutsideFile::Opened opened = OutsideFile::open(path, std::numeric_limits<qint64>::max());
    if (opened.status != OutsideFile::Status::Read)
        return picture;
    if (opened.size > limits.bytes) {
        picture.verdict = ImageGate::Verdict::TooManyBytes;
        return picture;
    }
    picture.verdict = ImageGate::Verdict::NotAPicture;
    if (opened.size <= 0)
        return picture;
    // The content decides, not the name: a text file called ".png" is no picture. Only the head is read here, and
    // a PNG's only as far as its pixels need it.
    QImageReader reader(opened.file.get());
    reader.setDecideFormatFromContent(true);
    picture.format = reader.format();
    picture.fileBytes = opened.size;
    // Another format is never asked its size: an SVG's reader would parse the whole document for it.
    if (picture.format != "png" && !picture.isJpeg())
        return picture;
    if (picture.format == "png") {
        if (!opened.file->seek(0))
            return picture;
        PngPixelStream stream(opened.file.get(), opened.size);
        QImageReader head(&stream, picture.format);
        picture.size = head.size();
        picture.decodedFormat = head.imageFormat();
        if (stream.isBroken())
            return picture;
        picture.headBytes = 2 * stream.profileBytes();
    } else {
        picture.size = reader.size();
        picture.decodedFormat = reader.imageFormat();
    }
    if (!picture.size.isValid() || picture.size.isEmpty())
        return picture;
    if (picture.isJpeg()) {
        const JpegDecoder::Head head = JpegDecoder::readHead(opened.file.get());
        if (!head.valid || head.size != picture.size)
            return picture;
        picture.decodedFormat = head.format;
        picture.coefficientBytes = head.coefficientBytes;
    }
    const qint64 pixels = qint64(picture.size.width()) * picture.size.height();
    if ((limits.side > 0 && qMax(picture.size.width(), picture.size.height()) > limits.side)
        || pixels > limits.pixels) {
        picture.verdict = ImageGate::Verdict::TooManyPixels;
        return picture;
    }
    // The least any read needs: the whole picture, shown small.
    if (plan(picture, picture.rect(), (picture.size / 8).expandedTo(QSize(1, 1))).bytes > limits.memory) {
        picture.verdict = ImageGate::Verdict::TooMuchMemory;
        return picture;
    }
    picture.verdict = ImageGate::Verdict::Acceptable;
    picture.file = std::move(opened.file);
    return picture;
}

// The part as the plan decodes it: the JPEG decoder keeps only the rows and columns of the clip, at the scale asked;
// the PNG decoder puts out the whole picture whatever is asked, and the part is a view into it.
ImageGate::Verdict decodePart(const OpenedPicture &picture, const Decoding &decoding, const std::atomic_bool *abandoned,
    QImage *part, QImage *whole, bool *view)
{
    if (picture.isJpeg()) {
        // A file whose data the decoder finds damaged or missing is refused, as is one of more scans than encoders
        // write.
        return JpegDecoder::decode(picture.file.get(), decoding.clip, decoding.denominator, abandoned, part)
                == JpegDecoder::Result::Decoded
            ? ImageGate::Verdict::Acceptable
            : ImageGate::Verdict::NotAPicture;
    }
    if (!picture.file->seek(0))
        return ImageGate::Verdict::NotAPicture;
    PngPixelStream stream(picture.file.get(), picture.fileBytes);
    QImageReader reader(&stream, picture.format);
    // The decoder fills a picture of the size and format its head told.
    *whole = MappedMemory::image(picture.size, picture.decodedFormat);
    if (whole->isNull() || !reader.read(whole) || stream.isBroken() || whole->size() != picture.size) {
        *whole = QImage();
        return ImageGate::Verdict::NotAPicture;
    }
    if (decoding.clip == whole->rect() || whole->depth() < 8) {
        *part = decoding.clip == whole->rect() ? *whole : MappedMemory::copy(*whole, decoding.clip);
    } else {
        // A view on writable pixels: one on read-only pixels is copied whole by the first change to it, the colour
        // table's included. The whole picture is this read's alone, so taking its pixels copies nothing.
        const int pixelBytes = whole->depth() / 8;
        *part = QImage(
            whole->bits() + qint64(decoding.clip.y()) * whole->bytesPerLine() + qint64(decoding.clip.x()) * pixelBytes,
            decoding.clip.width(), decoding.clip.height(), whole->bytesPerLine(), whole->format());
        if (!whole->colorTable().isEmpty())
            part->setColorTable(whole->colorTable());
        *view = true;
    }
    return part->isNull() ? ImageGate::Verdict::NotAPicture : ImageGate::Verdict::Acceptable;
}

// The format the smooth scaling works in: it converts a picture of any other format into it first.
QImage::Format scalingFormat(const QImage &picture)
{
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64_Premultiplied:
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    case QImage::Format_RGBX8888:
#endif
        return picture.format();
    case QImage::Format_RGBA64:
        return QImage::Format_RGBA64_Premultiplied;
    default:
        return picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    }
}

// The decoded part, fitted, with the verdict on the file's data.
ImageGate::Verdict decode(
    const OpenedPicture &picture, const Decoding &decoding, const std::atomic_bool *abandoned, QImage *image)
{
    QImage part;
    QImage whole;
    bool view = false;
    const ImageGate::Verdict verdict = decodePart(picture, decoding, abandoned, &part, &whole, &view);
    if (verdict != ImageGate::Verdict::Acceptable)
        return verdict;
    if (part.size() != decoding.size)
        *image = MappedMemory::converted(part, scalingFormat(part))
                     .scaled(decoding.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    else
        // A view into the whole picture must not outlive it.
        *image = view ? MappedMemory::copy(part, part.rect()) : part;
    return image->isNull() ? ImageGate::Verdict::NotAPicture : verdict;
}

// One decoding at a time, so that reads on several threads together stay within the memory bound as well. A read
// abandoned while it waits for its turn never decodes, and one abandoned while it decodes a JPEG stops.
ImageGate::Verdict decodeAlone(
    const OpenedPicture &picture, const Decoding &decoding, const std::atomic_bool *abandoned, QImage *image)
{
    static QMutex one;
    QMutexLocker lock(&one);
    if (abandoned && abandoned->load())
        return ImageGate::Verdict::NotAPicture;
    return decode(picture, decoding, abandoned, image);
}

} // namespace

void ImageGate::setDialog(Dialog dialog)
{
    injectedDialog() = std::move(dialog);
}

QString ImageGate::choose(QWidget *parent, const QString &caption, const QString &filter)
{
    const QString path = injectedDialog() ? injectedDialog()(parent, caption, filter)
                                          : QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    if (!path.isEmpty() && !m_chosen.contains(path))
        m_chosen.append(path);
    return path;
}

bool ImageGate::wasChosen(const QString &path) const
{
    return !path.isEmpty() && m_chosen.contains(path);
}

ImageGate::Verdict ImageGate::check(const QString &path, const Limits &limits, QSize *size)
{
    const OpenedPicture picture = openPicture(path, limits);
    if (size)
        *size = picture.verdict == Verdict::Acceptable ? picture.size : QSize();
    return picture.verdict;
}

bool ImageGate::isAcceptableIn(const QString &path, const QString &folder)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (file.isEmpty() || root.isEmpty() || !file.startsWith(root + QLatin1Char('/')))
        return false;
    return isAcceptable(file);
}

QImage ImageGate::readPart(const QString &path, const QRect &part, const QSize &fit, const Limits &limits,
    Verdict *verdict, const std::atomic_bool *abandoned)
{
    OpenedPicture picture = openPicture(path, limits);
    Verdict found = picture.verdict;
    QImage image;
    const QRect inside = part.intersected(picture.rect());
    if (found == Verdict::Acceptable && !part.isEmpty() && !inside.isEmpty()) {
        const Decoding decoding = plan(picture, inside, fit);
        if (decoding.bytes > limits.memory) {
            found = Verdict::TooMuchMemory;
        } else {
            found = decodeAlone(picture, decoding, abandoned, &image);
        }
    }
    if (verdict)
        *verdict = found;
    return image;
}
