#include "framework/ImageGate.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>

namespace {

ImageGate::Chooser &injectedChooser()
{
    static ImageGate::Chooser chooser;
    return chooser;
}

} // namespace

void ImageGate::injectChooser(Chooser chooser)
{
    injectedChooser() = std::move(chooser);
}

QString ImageGate::choose(QWidget *parent, const QString &title, const QString &filter)
{
    const Chooser &chooser = injectedChooser();
    const QString path = chooser ? chooser(parent, title, filter)
                                 : QFileDialog::getOpenFileName(parent, title, QString(), filter);
    if (!path.isEmpty())
        m_chosen = path;
    return path;
}

QImage ImageGate::read(const QString &path) const
{
    if (m_chosen.isEmpty() || path != m_chosen)
        return QImage();
    const QByteArray format = pictureFormat(path);
    if (format.isEmpty())
        return QImage();
    QImageReader reader(path, format);
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

QByteArray ImageGate::pictureFormat(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() <= 0 || info.size() > kMaxBytes)
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray head = file.read(8);
    QByteArray format;
    if (head == QByteArray("\x89PNG\r\n\x1a\n", 8))
        format = QByteArrayLiteral("png");
    else if (head.startsWith(QByteArray("\xFF\xD8\xFF", 3)))
        format = QByteArrayLiteral("jpeg");
    else
        return QByteArray();
    // The size from the header only: a picture too big to hold is refused before it is decoded.
    QImageReader reader(path, format);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > kMaxSide || size.height() > kMaxSide)
        return QByteArray();
    return format;
}
