#include "plugins/textbox/ZelBrower.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <QXmlStreamReader>

#include <vector>

namespace {

// Reads pasted HTML without asking for any of the pictures or style sheets it names.
class InertDocument : public QTextDocument
{
public:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

// The emoticon table's pictures (absolute, cleaned paths) with their shortcuts, from the application
// directory's emotion file; the input box cannot reach the client's own copy of the table.
QHash<QString, QString> emoticonFiles()
{
    QHash<QString, QString> files;
    const QString appDir = QCoreApplication::applicationDirPath();
    QFile file(appDir + QStringLiteral("/data/emotion.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return files;
    QXmlStreamReader xml(&file);
    QString path;
    QString shortcut;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("emotion")) {
            path.clear();
            shortcut.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("file")) {
            path = QDir::cleanPath(appDir + QLatin1Char('/') + xml.readElementText());
        } else if (xml.isStartElement() && xml.name() == QLatin1String("shortcut")) {
            shortcut = xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("emotion") && !path.isEmpty()
            && !shortcut.isEmpty() && !files.contains(path)) {
            files.insert(path, shortcut);
        }
    }
    return files;
}

// The table picture a pasted image's source names exactly (a local file URL); empty for any other source.
QString tablePicture(const QString &source, const QHash<QString, QString> &table)
{
    const QUrl url(source);
    if (!url.isValid() || url.scheme() != QLatin1String("file") || !url.host().isEmpty())
        return QString();
    const QString path = url.toLocalFile();
    return path == QDir::cleanPath(path) && table.contains(path) ? path : QString();
}

struct Piece
{
    QString text; // a run of text, or the picture's path for an emoticon
    bool emoticon = false;
};

} // namespace

ZelBrower::ZelBrower(QWidget *parent)
    : QTextBrowser(parent)
{
    document()->setUndoRedoEnabled(true);
}

bool ZelBrower::canInsertFromMimeData(const QMimeData *source) const
{
    return QTextBrowser::canInsertFromMimeData(source);
}

void ZelBrower::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    // Pasted markup may name any file or address: only the emoticons of the table come in as pictures.
    if (source->hasHtml() && insertEmoticonHtml(source->html()))
        return;
    insertLine(source->text());
}

bool ZelBrower::insertEmoticonHtml(const QString &html)
{
    if (!m_insertEmoticon)
        return false;
    const QHash<QString, QString> table = emoticonFiles();
    InertDocument pasted;
    pasted.setHtml(html);
    std::vector<Piece> pieces;
    bool anyEmoticon = false;
    for (QTextBlock block = pasted.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            if (!fragment.charFormat().isImageFormat()) {
                pieces.push_back({ fragment.text(), false });
                continue;
            }
            // One object character per picture; a picture from elsewhere is left out.
            const QString path = tablePicture(fragment.charFormat().toImageFormat().name(), table);
            for (int i = 0; !path.isEmpty() && i < fragment.length(); ++i)
                pieces.push_back({ path, true });
            anyEmoticon = anyEmoticon || !path.isEmpty();
        }
    }
    if (!anyEmoticon)
        return false;
    for (const Piece &piece : pieces) {
        if (piece.emoticon)
            m_insertEmoticon(piece.text, table.value(piece.text));
        else
            insertLine(piece.text);
    }
    return true;
}

void ZelBrower::insertLine(QString text)
{
    // The box holds one line: every kind of line break goes, as do object characters of dropped pictures.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.remove(QChar(QChar::LineSeparator));
    text.remove(QChar(QChar::ParagraphSeparator));
    text.remove(QChar(QChar::ObjectReplacementCharacter));
    if (!text.isEmpty())
        textCursor().insertText(text);
}
