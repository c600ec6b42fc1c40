#include "framework/ImageGate.h"

#include "platform/files/OutsideFile.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>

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
    QByteArray format;
    QSize size;
};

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
    // The content decides, not the name: a text file called ".png" is no picture. Only the head is read here.
    QImageReader reader(opened.file.get());
    reader.setDecideFormatFromContent(true);
    picture.format = reader.format();
    picture.size = reader.size();
    if ((picture.format != "png" && picture.format != "jpeg") || !picture.size.isValid() || picture.size.isEmpty())
        return picture;
    const qint64 pixels = qint64(picture.size.width()) * picture.size.height();
    if ((limits.side > 0 && qMax(picture.size.width(), picture.size.height()) > limits.side)
        || pixels > limits.pixels) {
        picture.verdict = ImageGate::Verdict::TooManyPixels;
        return picture;
    }
    picture.verdict = ImageGate::Verdict::Acceptable;
    picture.file = std::move(opened.file);
    return picture;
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

ImageGate::Verdict ImageGate::check(const QString &path, const Limits &limits)
{
    return openPicture(path, limits).verdict;
}

bool ImageGate::isAcceptableIn(const QString &path, const QString &folder)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (file.isEmpty() || root.isEmpty() || !file.startsWith(root + QLatin1Char('/')))
        return false;
    return isAcceptable(file);
}

QImage ImageGate::readPart(const QString &path, const QRect &part, const Limits &limits, Verdict *verdict)
{
    OpenedPicture picture = openPicture(path, limits);
    if (verdict)
        *verdict = picture.verdict;
    const QRect inside = part.intersected(QRect(QPoint(0, 0), picture.size));
    if (picture.verdict != Verdict::Acceptable || part.isEmpty() || inside.isEmpty())
        return QImage();
    // The same open file that was checked is decoded; only the part is kept (a JPEG is never decoded whole).
    if (!picture.file->seek(0)) {
        if (verdict)
            *verdict = Verdict::NotAPicture;
        return QImage();
    }
    QImageReader reader(picture.file.get(), picture.format);
    reader.setClipRect(inside);
    const QImage image = reader.read();
    if (image.isNull() && verdict)
        *verdict = Verdict::NotAPicture;
    return image;
}
