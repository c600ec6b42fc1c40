#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <QWidget>

class QColor;
class QTextEdit;
class UIRichEditCtrl;

// The chat input box laid over a page. It holds plain text and room links; the page reads what to send
// through text(), where each room link stands as its link markup. Its slots are callable by the page.
class UIRichEdit : public QWidget
{
    Q_OBJECT

public:
    explicit UIRichEdit(QWidget *parent = nullptr);

    // 0 (the default): Return and Enter make no new line, the window sends on them; 1: they make new lines.
    void set_send_mode(int mode);
    QTextEdit *get_editctrl() const;
    // The box grows with its text between these heights.
    void set_height_rang(int minHeight, int maxHeight);
    // On: the editor's text takes the box's font whenever the box's font changes.
    void syn_font(bool on);
    // The colour of the whole text, what is there and what is typed.
    void set_text_colour(const QColor &colour);
    // At most this many characters as the box sends them (a room link counts as its markup); what is typed or
    // pasted beyond is cut off, and a room link that would not fit is not inserted. 0 or less: no limit.
    void limit_text(int maxLength);
    int textLimit() const { return m_limit; }

public slots:
    // The content as it is sent: the typed text with each room link's shown text replaced by its markup.
    QString text() const;
    // Replaces the content with the plain text; an empty text also forgets the room links.
    void set_text(const QString &text);
    // Inserts a room link at the cursor: it shows as ">>房间【name】" (blanks removed from the name) and
    // is sent as an anchor to the group whose id data holds. type is not used.
    void insert_hyperlink(const QString &name, const QString &type, const QVariant &data);

signals:
    // Script text for the host page: "on_textchanged()" after every change of the content.
    void envalue(const QString &script);
    // Pasted content with pictures, as HTML, for the host page to insert into its own view.
    void insert_content_richedit(const QString &html);
    // Return or Enter in send mode 0: the window sends what the box holds.
    void sendRequested();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onContentsChange(int position, int removed, int added);
    void fitHeight();
    void applyFont();
    void keepOwnFont();

    UIRichEditCtrl *m_edit;
    QMap<QString, QString> m_links; // shown text -> markup, in key order
    int m_limit = 0;
    int m_minHeight = 0;
    int m_maxHeight = QWIDGETSIZE_MAX;
    bool m_synFont = false;
    bool m_cutting = false;
};
