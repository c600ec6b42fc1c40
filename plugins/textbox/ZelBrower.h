#pragma once

#include <QTextBrowser>

#include <functional>

// The rich editor of the input box: undo and redo on, and pasting that keeps the emoticon pictures of the
// client's emoticon table but turns anything else into one line of plain text.
class ZelBrower : public QTextBrowser
{
public:
    // Inserts one emoticon (its picture's path and shortcut) at the cursor, as the box does for its own.
    using EmoticonInserter = std::function<void(const QString &path, const QString &shortcut)>;

    explicit ZelBrower(QWidget *parent = nullptr);

    void setEmoticonInserter(EmoticonInserter inserter) { m_insertEmoticon = std::move(inserter); }

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // Inserts the pasted HTML's text and its table emoticons; false, and nothing inserted, when it holds none.
    bool insertEmoticonHtml(const QString &html);
    void insertLine(QString text);

    EmoticonInserter m_insertEmoticon;
};
