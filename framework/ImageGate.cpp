#include "framework/ImageGate.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>

namespace {

ImageGate::Dialog &injectedDialog()
{
    static ImageGate::Dialog dialog;
    return dialog;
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

ImageGate::Verdict ImageGate::check(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return Verdict::NotAFile;
    if (info.size() > kMaxBytes)
        return Verdict::TooManyBytes;
    // The content decides, not the name: a text file called ".png" is no picture.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    if (info.size() <= 0 || (format != "png" && format != "jpeg") || !size.isValid() || size.width() <= 0
        || size.height() <= 0)
        return Verdict::NotAPicture;
    if (size.width() > kMaxSide || size.height() > kMaxSide)
        return Verdict::TooManyPixels;
    return Verdict::Acceptable;
}

bool ImageGate::isAcceptableIn(const QString &path, const QString &folder)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (file.isEmpty() || root.isEmpty() || !file.startsWith(root + QLatin1Char('/')))
        return false;
    return isAcceptable(file);
}
