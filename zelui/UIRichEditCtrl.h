#pragma once

#include <QTextEdit>

// The editor inside a UIRichEdit. It holds plain text only: pasted line breaks are dropped in the
// one-line send mode, and pasted content with pictures is handed to the box instead of being inserted.
class UIRichEditCtrl : public QTextEdit
{
    Q_OBJECT

public:
    explicit UIRichEditCtrl(QWidget *parent = nullptr);

    // 0: Return and Enter make no new line (the window sends on them); 1: they make new lines.
    void setSendMode(int mode) { m_sendMode = mode; }
    int sendMode() const { return m_sendMode; }

signals:
    // Pasted HTML that holds pictures, which the box cannot show itself.
    void richContentPasted(const QString &html);
    // Return or Enter in send mode 0.
    void sendKeyPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    int m_sendMode = 0;
};
