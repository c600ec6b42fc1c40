#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <cstdint>

class QLabel;
class QLineEdit;
class QMenu;
class QMovie;
class ZelBrower;

// The input box of the client's pages: a single-line plain editor, the same editor showing a password, or a
// single-line rich editor holding text, animated emoticons and room links. The page configures it through
// its element's parameters, slots and properties; it talks back only through a host object that the page
// names by its handle, binding to the host's members by signature.
class ZelRichedit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool fbold READ fbold WRITE setFbold)
    Q_PROPERTY(bool fitatic READ fitatic WRITE setFitatic)
    Q_PROPERTY(bool funderline READ funderline WRITE setFunderline)
    Q_PROPERTY(uint fontsize READ fontsize WRITE setFontsize)
    Q_PROPERTY(QString fontcolor READ fontcolor WRITE setFontcolor)
    Q_PROPERTY(uint maximage READ maximage WRITE setMaximage)
    Q_PROPERTY(bool ffocus READ ffocus WRITE setFfocus)
    Q_PROPERTY(QString hinttext READ hinttext WRITE setHinttext)

public:
    enum Mode { Simple = 0, Password = 1, Rich = 2 };

    ZelRichedit();
    ~ZelRichedit() override;

    // The element's parameters, name and value pairs in order up to the shorter list.
    void set_params(const QStringList &names, const QStringList &values);
    void set_param(const QString &name, const QString &value);

    int mode() const { return m_mode; }
    QObject *host() const { return m_host; }
    QLineEdit *lineEditor() const { return m_lineEdit; }
    ZelBrower *richEditor() const { return m_richEdit; }
    QLabel *hintLabel() const { return m_hint; }
    uint imageheight() const { return m_imageheight; }
    const QString &id() const { return m_id; }
    int movieCount() const { return m_movies.size(); }
    int linkCount() const { return m_links.size(); }

    // The standard menu of the rich editor with its entries in the client's language; the caller owns it.
    QMenu *contextMenu(const QPoint &pos);

    // Whether a text counts as a web address (the test behind has_urlstring).
    static bool is_url_string(const QString &text);
    // The colour of a "#RRGGBB" text or of a colour name of the box's list; invalid for anything else.
    static QColor parse_color(const QString &text);
    // The menu text with the first known word put in the client's language.
    static QString translate_menu_text(const QString &text);
    // A pixel size as the point size that gives it.
    static double px_to_point(uint pixels);

    bool fbold() const;
    void setFbold(bool on);
    bool fitatic() const;
    void setFitatic(bool on);
    bool funderline() const;
    void setFunderline(bool on);
    uint fontsize() const;
    void setFontsize(uint pixels);
    QString fontcolor() const { return m_colorText; }
    void setFontcolor(const QString &color);
    uint maximage() const { return m_maximage; }
    void setMaximage(uint count) { m_maximage = uint8_t(count); }
    bool ffocus() const;
    void setFfocus(bool);
    QString hinttext() const;
    void setHinttext(const QString &text);

signals:
    // Script text for the host's page; the host's answer comes back as the signal's value.
    QVariant envalue(QString script);
    void send_editptr(QString key, QWidget *pedit);

public slots:
    void set_parent(qulonglong parent);
    qulonglong get_widget();
    void setEchoMode(uint mode);
    void set_type(QString qstype);
    void set_type(uint ustype);
    void set_width(uint width);
    void insert_image(QString path, QString shortcut);
    QTextCharFormat currentCharFormat();
    void mergeCurrentCharFormat(QTextCharFormat format);
    QString text();
    QWidget *editctrl();
    void set_text(QString text);
    void on_animate(int frame);
    void insert_hyperlink(QString name, QString type, QVariant data);
    bool has_urlstring();
    void richedit_contentChanged();
    void lineedit_contentChanged(QString text);
    void richedit_custommenu(const QPoint &pos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void set_lineheight(uint height);
    void update_hint();
    void merge_format(const QTextCharFormat &format);
    // What the line sends; the emoticons it sends (at most the box's count of pictures) through the pointer.
    QString rich_text(int *emoticons = nullptr);
    void clear_content();
    void textChangedScript();
    void richedit_contentsChange(int position, int removed, int added);
    // Whether this many more units of text() still fit the bound.
    bool fits(int units);
    void bindShownMembers(bool on);

    ZelBrower *m_richEdit = nullptr;
    QLineEdit *m_lineEdit = nullptr;
    QPointer<QObject> m_host;
    QLabel *m_hint = nullptr;
    QTextCharFormat m_keptFormat;
    QMap<QUrl, QMovie *> m_movies;
    QMap<QString, QString> m_imageShortcuts;
    QMap<QString, QString> m_links;
    // The line editor's input-method state while the password editor has the focus.
    bool m_savedIme = false;
    bool m_imeSaved = false;
    int m_mode = Rich;
    uint8_t m_maximage = 5;
    uint8_t m_imageheight = 24;
    QString m_colorText;
    QString m_id;
    int m_formatTimer = 0;
    int m_relayoutTimer = 0;
    int m_maxLength = 0;
    bool m_cutting = false;
    // Hidden while its editor had the keyboard, and the widget the keyboard went to meanwhile (none: nobody).
    bool m_hiddenWithKeys = false;
    QPointer<QWidget> m_keysStandIn;
};
