#pragma once

#include <QTextBrowser>

// The rich editor of the input box: undo and redo on, and pasting that keeps emoticon pictures of the client's
// own pages but turns anything else into one line of plain text.
class ZelBrower : public QTextBrowser
{
public:
    explicit ZelBrower(QWidget *parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};
