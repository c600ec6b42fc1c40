/*
 * Runs a text box that a web page embeds and drives by name and value pairs, as a plain line, a
 * password line or a rich editor with animated emoticons and room links. Both editors exist from
 * the start, and the current mode decides which one is shown, read and focused. Rich content is
 * measured and handed out as the text to send, with shortcuts and link markup in place of what is
 * displayed, and the length bound applies to that form. Changes and the Enter key of the line
 * editor reach the host as script calls, once the page has named its host.
 */
#include "plugins/textbox/ZelRichedit.h"

#include "plugins/WebKitPluginInterface.h"
#include "plugins/textbox/ZelBrower.h"
#include "zelui/ColourText.h"
#include "zelui/InsertedTextCut.h"
#include "zelui/TextEscapes.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QMovie>
#include <QScopedPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

// The shortcut text of an emoticon lives in this property of its image format.
constexpr int kShortcutProperty = 1;
// The floor that set_width puts under its argument; the "width" parameter sets its value without
// it.
constexpr uint kMinimumWidth = 576;
constexpr int kFormatPeriodMs = 1000;
constexpr int kRelayoutMs = 50;

const char kEditorLineStyle[] = "QLineEdit{ height: 22px;border:1px solid #9c9c9c;};"
                                "QLineEdit:hover{border:1px solid #00a2ff;};"
                                "QLineEdit[echoMode=\"2\"]{ height: 22px;border:1px solid #9c9c9c;};"
                                "QLineEdit[echoMode=\"2\"]:hover{border:1px solid #00a2ff;};";

const char kBoxStyle[]
    = "QWidget, QLineEdit, QTextBrowser{ background-color: transparent;}"
      "QMenu{border: 2px solid #F0F0F0;border-radius: 2px; background-color: rgb(246,248,249);"
      "background-image:url(:/client/menuitem_bk.png);background-repeat:repeat-y;}"
      "QMenu::separator{height:1px;background-color: rgb(220,216,229);margin:0px 5px 0px 28px;}"
      "QMenu::item{ }QMenu::item{color:rgb(91,108,109); padding: 5px 20px 7px 28px;}"
      "QMenu::icon{padding-left:8px;margin-left: 5px;}"
      "QMenu::item:selected{background-color:rgb(114,209,213);color:#FFFFFF;padding: 5px 20px 7px 28px;}"
      "QMenu::item:!enabled{color:#A0A0A0;padding: 5px 20px 7px 28px;}";

bool isBlank(QChar c)
{
    // U+3000 is the full-width space of Chinese text, which the comparison with the ASCII space
    // would miss.
    return c == QLatin1Char('\t') || c == QLatin1Char(' ') || c.unicode() == 0x3000;
}

// A URL scheme at the start of the text: an ASCII letter, at least one more ASCII letter, digit, "+", "-" or
// ".", then ":".
bool hasUrlScheme(const QString &text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    // A colon index below 2 covers both no colon (-1) and a single letter before it, so a drive
    // path such as "c:" does not count as a scheme.
    if (colon < 2 || text.at(0).unicode() > 127 || !text.at(0).isLetter())
        return false;
    // Starts at 1 because the first character has passed its stricter test above. The bound of 127
    // goes with isLetterOrNumber, which would also accept letters and digits of other scripts.
    for (int i = 1; i < colon; ++i) {
        const QChar c = text.at(i);
        if (c.unicode() > 127
            || !(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return false;
    }
    return true;
}

} // namespace

ZelRichedit::ZelRichedit()
{
    setObjectName(QStringLiteral("plugin-richedit"));

    // Created before the two editors and kept out of the layout, so it lies beneath them. It shows
    // through because kBoxStyle makes their background transparent, and mouse clicks still land on
    // the editor above it.
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("hinttext"));
    m_hint->setGeometry(2, 1, 201, 25);
    m_hint->setStyleSheet(QStringLiteral("font-color: rgb(128,128,128); border:0px groove rgb(225,206,209);"));
    QPalette hintPalette = m_hint->palette();
    hintPalette.setColor(QPalette::All, QPalette::WindowText, QColor(128, 128, 128));
    m_hint->setPalette(hintPalette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);

    m_richEdit = new ZelBrower(this);
    m_richEdit->setObjectName(QStringLiteral("plugin.richedit"));
    m_richEdit->setEmoticonInserter(
        [this](const QString &path, const QString &shortcut) { insert_image(path, shortcut); });
    m_richEdit->hide();
    m_richEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_richEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_richEdit->setLineWrapMode(QTextEdit::NoWrap);
    m_richEdit->setReadOnly(false);
    m_richEdit->setAcceptRichText(true);
    m_richEdit->setOpenLinks(false);
    m_richEdit->setOpenExternalLinks(true);
    m_richEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_richEdit);
    m_richEdit->document()->setMaximumBlockCount(1);
    m_richEdit->installEventFilter(this);
    m_richEdit->setStyleSheet(QStringLiteral("border: 0px;"));

    m_lineEdit = new QLineEdit(this);
    layout->addWidget(m_lineEdit);
    m_lineEdit->installEventFilter(this);

    setStyleSheet(QLatin1String(kBoxStyle));

    connect(m_richEdit, &QTextEdit::textChanged, this, &ZelRichedit::richedit_contentChanged);
    // The document reports contentsChange before the editor emits textChanged, so text beyond the
    // bound is cut before the page hears of the change. The connection belongs to this document
    // object: giving the editor another document would lose the bound.
    connect(m_richEdit->document(), &QTextDocument::contentsChange, this, &ZelRichedit::richedit_contentsChange);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &ZelRichedit::lineedit_contentChanged);
    connect(m_richEdit, &QWidget::customContextMenuRequested, this, &ZelRichedit::richedit_custommenu);

    // Comes last because it shows, hides and sets the focus proxy on both editors, which must
    // exist by now. Rich stays the mode until the page sends a "ctrltype".
    set_type(uint(Rich));
}

ZelRichedit::~ZelRichedit()
{
    qDeleteAll(m_movies);
    m_movies.clear();
}

// Applies the pairs in the order the page lists them, which matters where one parameter depends on
// another, as "lineheight" does on "ctrltype". Names without a value, or values without a name, at
// the end of the longer list are ignored.
void ZelRichedit::set_params(const QStringList &names, const QStringList &values)
{
    const int count = qMin(names.size(), values.size());
    for (int i = 0; i < count; ++i)
        set_param(names.at(i), values.at(i));
}

void ZelRichedit::set_param(const QString &name, const QString &value)
{
    if (name == QLatin1String("ctrltype")) {
        set_type(value);
    } else if (name == QLatin1String("width")) {
        setMinimumWidth(value.toInt());
        setMaximumWidth(value.toInt());
    } else if (name == QLatin1String("height")) {
        setMinimumHeight(value.toInt());
        setMaximumHeight(value.toInt());
    } else if (name == QLatin1String("lineheight")) {
        set_lineheight(value.toUInt());
    } else if (name == QLatin1String("id")) {
        m_id = value;
        m_lineEdit->setObjectName(value);
    } else if (name == QLatin1String("imageheight")) {
        // Kept as one byte, so the largest picture size is 255 pixels; "300" would be stored as
        // 44.
        m_imageheight = uint8_t(value.toUInt());
    } else if (name == QLatin1String("hinttext")) {
        m_hint->setText(value);
    } else if (name == QLatin1String("maxlength")) {
        // The page bounds the box by the longest line it sends, so that nothing the box shows is cut off.
        m_maxLength = qMax(0, value.toInt());
        // Passes the whole content off as newly added, so a bound that arrives late also applies
        // to text already in the box. One is subtracted because characterCount includes the
        // document's closing paragraph separator. A negative or unreadable value has become 0
        // above, which fits treats as no bound.
        richedit_contentsChange(0, 0, m_richEdit->document()->characterCount() - 1);
    }
}

// Has an effect only in the two line modes, and must follow the choice of mode: set_type puts
// kEditorLineStyle back on the line editor, which replaces the height set here. The selector
// echoMode="2" matches QLineEdit::Password, whose value is 2.
void ZelRichedit::set_lineheight(uint height)
{
    if (m_mode == Password)
        m_lineEdit->setStyleSheet(
            QStringLiteral("QLineEdit[echoMode=\"2\"]{height: %1px;border:0px solid #9c9c9c;};").arg(height));
    else if (m_mode == Simple)
        m_lineEdit->setStyleSheet(QStringLiteral("QLineEdit{ height: %1px;border:0px solid #9c9c9c;};").arg(height));
}

void ZelRichedit::set_parent(qulonglong parent)
{
    // The first host found is kept for good. A handle that names nobody leaves m_host empty, so a
    // later call can still succeed.
    if (m_host)
        return;
    // The page names its host by handle; an unknown or stale handle names nobody.
    m_host = WebKitPluginHandles::objectOf(parent);
    if (!m_host)
        return;
    raise();
    // Qt calls the filter installed last first, so the host sees the editors' events before this
    // box's own eventFilter does, and an event the host consumes never gets here.
    m_lineEdit->installEventFilter(m_host);
    m_richEdit->installEventFilter(m_host);
    WebKitPluginHelpers::bindBySignature(this, SIGNAL(envalue(QString)), m_host, SLOT(call_js(QString)));
    WebKitPluginHelpers::bindBySignature(
        this, SIGNAL(send_editptr(QString, QWidget *)), m_host, SLOT(richedit_ptrnotify(QString, QWidget *)));
    // Sent only after the binding above, or the host would miss it. It carries the id and the
    // editor of this moment, so "id" and "ctrltype" have to be applied before the host is named
    // for it to get the right ones.
    emit send_editptr(m_id, editctrl());
    // A page usually names its host once the box is already in view: it takes the host's links and focus
    // requests from now on, not only after it is hidden and shown again.
    if (isVisible())
        bindShownMembers(true);
}

qulonglong ZelRichedit::get_widget()
{
    return WebKitPluginHandles::handleOf(this);
}

void ZelRichedit::setEchoMode(uint mode)
{
    // Values past the last echo mode are ignored, since the cast below would turn them into an
    // enum value that QLineEdit does not define. Only the echo mode changes here; m_mode stays as
    // it is.
    if (mode > uint(QLineEdit::PasswordEchoOnEdit))
        return;
    m_lineEdit->setEchoMode(QLineEdit::EchoMode(mode));
}

void ZelRichedit::set_type(QString qstype)
{
    if (qstype == QLatin1String("simple"))
        set_type(uint(Simple));
    else if (qstype == QLatin1String("password"))
        set_type(uint(Password));
    else if (qstype == QLatin1String("richedit"))
        set_type(uint(Rich));
}

// Switches which editor is in use without moving any text between them, so each keeps its own
// content. An unknown number leaves the mode alone.
void ZelRichedit::set_type(uint ustype)
{
    if (ustype == Simple || ustype == Password) {
        m_mode = int(ustype);
        m_richEdit->hide();
        m_lineEdit->show();
        m_lineEdit->setEchoMode(ustype == Password ? QLineEdit::Password : QLineEdit::Normal);
        m_lineEdit->setStyleSheet(QLatin1String(kEditorLineStyle));
    } else if (ustype == Rich) {
        m_mode = Rich;
        m_richEdit->show();
        m_lineEdit->hide();
    }
    // Focus given to the box (the host's focus request) goes on to the editor the user types in.
    setFocusProxy(editctrl());
}

void ZelRichedit::set_width(uint width)
{
    setFixedWidth(int(qMax(width, kMinimumWidth)));
    // While the timer runs, a further call only sets the width. This also stops a loop: the host's
    // resize below can make the page call set_width again, and that inner call returns here
    // because the timer is started before the resize.
    if (m_relayoutTimer != 0)
        return;
    if (auto *host = qobject_cast<QWidget *>(m_host.data())) {
        m_relayoutTimer = startTimer(kRelayoutMs, Qt::CoarseTimer);
        // A size change of the host makes its page lay its plug-ins out again.
        const QSize size = host->size();
        // Setting the size a widget already has sends no resize event, so the host goes one pixel
        // wider and then back, for example 800 to 801 to 800.
        host->resize(size.width() + 1, size.height());
        host->resize(size);
    }
    repaint();
}

QWidget *ZelRichedit::editctrl()
{
    if (m_mode == Rich)
        return m_richEdit;
    return m_lineEdit;
}

// Watches both editors for the hint, for focus lost through hiding, for input methods on passwords
// and for Enter.
bool ZelRichedit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lineEdit || watched == m_richEdit)
        update_hint();
    // When FocusOut arrives, Qt has already made the next widget the application's focus widget,
    // so this records who got the keyboard because of the hiding. showEvent compares against it.
    if (event->type() == QEvent::FocusOut && m_hiddenWithKeys && watched == editctrl())
        m_keysStandIn = QApplication::focusWidget();
    if (watched == m_lineEdit) {
        if (m_host) {
            if (m_lineEdit->echoMode() == QLineEdit::Password) {
                // No input method composes a password.
                if (event->type() == QEvent::FocusIn) {
                    // Remembers the attribute as it was, so that FocusOut restores that value and
                    // does not simply switch input methods on. m_imeSaved keeps a FocusOut without
                    // an earlier FocusIn from restoring a value that was never saved.
                    m_savedIme = m_lineEdit->testAttribute(Qt::WA_InputMethodEnabled);
                    m_imeSaved = true;
                    m_lineEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
                } else if (event->type() == QEvent::FocusOut && m_imeSaved) {
                    m_lineEdit->setAttribute(Qt::WA_InputMethodEnabled, m_savedIme);
                    m_imeSaved = false;
                }
            } else if (event->type() == QEvent::FocusIn) {
                m_lineEdit->deselect();
                event->accept();
            }
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // The main Return key and the keypad's Enter are separate key codes. In both line
            // modes either one asks the page to run its login function.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit envalue(QStringLiteral("login_by_key_down()"));
                event->accept();
            }
        }
    }
    // The base class returns false, so the editor still receives every event seen here, Enter
    // included.
    return QWidget::eventFilter(watched, event);
}

void ZelRichedit::update_hint()
{
    QWidget *editor = editctrl();
    // The hint gives way as soon as the editor has the focus, even while it is still empty.
    m_hint->setVisible(text().isEmpty() && !editor->hasFocus());
}

void ZelRichedit::bindShownMembers(bool on)
{
    // Only a box in view answers the host's link test, takes its room links and its focus request.
    WebKitPluginHelpers::bindBySignature(m_host, SIGNAL(is_urlcontent()), this, SLOT(has_urlstring()), on);
    // These members are bound by the text of their signatures, so renaming a slot or changing its
    // parameters here still compiles and breaks the link only at run time.
    WebKitPluginHelpers::bindBySignature(m_host, SIGNAL(addlink(QString, QString, QVariant)), this,
        SLOT(insert_hyperlink(QString, QString, QVariant)), on);
    WebKitPluginHelpers::bindBySignature(m_host, SIGNAL(set_inputfocus()), this, SLOT(setFocus()), on);
}

void ZelRichedit::showEvent(QShowEvent *event)
{
    bindShownMembers(true);
    QWidget::showEvent(event);
    // The page's view hides the box for a moment while a layout clips it out (the window maximised, restored or
    // resized), and Qt hands the keyboard to the window's next widget. Shown again, the box takes the keyboard
    // back, unless the user has put it elsewhere meanwhile: the keys typed next belong in the box.
    if (m_hiddenWithKeys && window()->focusWidget() == m_keysStandIn.data())
        editctrl()->setFocus(Qt::OtherFocusReason);
    // Cleared on every show, whether or not the focus was taken back, so that an old hiding cannot
    // pull the keyboard into the box later.
    m_hiddenWithKeys = false;
    m_keysStandIn.clear();
}

void ZelRichedit::hideEvent(QHideEvent *event)
{
    bindShownMembers(false);
    // Qt moves the keyboard only off a widget hidden in the active window; a minimised window keeps its own.
    if (!event->spontaneous() && editctrl()->hasFocus()) {
        m_hiddenWithKeys = true;
        m_keysStandIn.clear();
    }
    QWidget::hideEvent(event);
}

void ZelRichedit::textChangedScript()
{
    // For a box with the id "msg" the page is asked to run on_textchanged("msg").
    emit envalue(QStringLiteral("on_textchanged(\"%1\")").arg(jsString(m_id)));
}

void ZelRichedit::lineedit_contentChanged(QString)
{
    textChangedScript();
}

void ZelRichedit::richedit_contentsChange(int position, int, int added)
{
    // Cutting changes the document, which emits contentsChange again; m_cutting makes that inner
    // call return at once. The line modes are not bounded here.
    if (m_cutting || m_mode != Rich)
        return;
    m_cutting = true;
    // The length is measured on what rich_text returns, not on what is displayed: an emoticon
    // counts as many characters as its shortcut, and a link as many as its whole markup.
    cutInsertedBeyond(m_richEdit->document(), position, added, m_maxLength, [this] { return rich_text().size(); });
    m_cutting = false;
}

// Tells whether that many more UTF-16 units may be added to the text to send. With a bound of 100
// and 95 units present, a shortcut of 4 fits (99) and one of 6 does not (101). A bound of 0 means
// no limit.
bool ZelRichedit::fits(int units)
{
    return m_maxLength <= 0 || rich_text().size() + units <= m_maxLength;
}

void ZelRichedit::richedit_contentChanged()
{
    // Started by the first change and left running from then on; timerEvent uses its ticks to put
    // the kept format back.
    if (m_formatTimer == 0)
        m_formatTimer = startTimer(kFormatPeriodMs, Qt::CoarseTimer);
    textChangedScript();
    // Typing after the box was emptied keeps the chosen font.
    if (text().isEmpty())
        m_richEdit->mergeCurrentCharFormat(m_keptFormat);
}

void ZelRichedit::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == m_formatTimer && id != 0) {
        if (m_richEdit->isVisible() && m_richEdit->hasFocus() && m_richEdit->currentCharFormat() != m_keptFormat)
            m_richEdit->mergeCurrentCharFormat(m_keptFormat);
    } else if (id == m_relayoutTimer && id != 0) {
        // Makes the timer fire only once: with the id back at 0, set_width may nudge the host
        // again.
        killTimer(m_relayoutTimer);
        m_relayoutTimer = 0;
    } else {
        QWidget::timerEvent(event);
    }
}

// Content (emoticons, links, formatting, text).

void ZelRichedit::merge_format(const QTextCharFormat &format)
{
    // textCursor returns a copy, so selecting the whole document on it formats everything without
    // disturbing the selection the user sees.
    QTextCursor cursor = m_richEdit->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(format);
    m_richEdit->mergeCurrentCharFormat(format);
    // Read back from the editor after the merge, so it holds the complete typing format and not
    // just the property changed now. Setting bold therefore keeps the colour and size chosen
    // before.
    m_keptFormat = m_richEdit->currentCharFormat();
    m_richEdit->update();
}

QTextCharFormat ZelRichedit::currentCharFormat()
{
    return m_richEdit->currentCharFormat();
}

// Unlike the editor's function of the same name, this formats the whole text when nothing is
// selected.
void ZelRichedit::mergeCurrentCharFormat(QTextCharFormat format)
{
    merge_format(format);
}

double ZelRichedit::px_to_point(uint pixels)
{
    // Measured once, at the first call, so the application object must exist by then. If a 20
    // point font is 40 pixels high, 16 pixels give 16 * 20 / 40 = 8 points.
    static const int lineHeight = [] {
        QFont font = QApplication::font();
        font.setPointSize(20);
        return qMax(1, QFontMetrics(font).height());
    }();
    return double(pixels) * 20.0 / double(lineHeight);
}

bool ZelRichedit::fbold() const
{
    int weight = m_richEdit->currentCharFormat().fontWeight();
    if (weight == 0)
        weight = QFont::Normal;
    // On the weight scale used here Bold is 75 and DemiBold 63, so only Bold and heavier count as
    // bold.
    return weight > 74;
}

void ZelRichedit::setFbold(bool on)
{
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    merge_format(format);
}

bool ZelRichedit::fitatic() const
{
    return m_richEdit->currentCharFormat().fontItalic();
}

void ZelRichedit::setFitatic(bool on)
{
    QTextCharFormat format;
    format.setFontItalic(on);
    merge_format(format);
}

bool ZelRichedit::funderline() const
{
    return m_richEdit->currentCharFormat().fontUnderline();
}

void ZelRichedit::setFunderline(bool on)
{
    QTextCharFormat format;
    format.setUnderlineStyle(on ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
    merge_format(format);
}

uint ZelRichedit::fontsize() const
{
    return uint(m_richEdit->currentCharFormat().fontPointSize());
}

void ZelRichedit::setFontsize(uint pixels)
{
    QTextCharFormat format;
    format.setFontPointSize(px_to_point(pixels));
    merge_format(format);
}

void ZelRichedit::setFontcolor(const QString &color)
{
    m_colorText = color;
    QTextCharFormat format;
    format.setForeground(QBrush(parse_color(color)));
    merge_format(format);
}

bool ZelRichedit::ffocus() const
{
    return const_cast<ZelRichedit *>(this)->editctrl()->hasFocus();
}

void ZelRichedit::setFfocus(bool)
{
    if (m_mode == Rich)
        m_richEdit->setFocus(Qt::TabFocusReason);
}

QString ZelRichedit::hinttext() const
{
    return m_hint->text();
}

void ZelRichedit::setHinttext(const QString &text)
{
    m_hint->setText(text);
}

QColor ZelRichedit::parse_color(const QString &text)
{
    // A "#" text of another length names no colour: no name below starts with "#".
    ColourText colour;
    if (ColourText::read(text, &colour))
        return QColor(colour.red, colour.green, colour.blue);
    static const char *const names[] = { "red", "black", "yellow", "green", "blue", "purple", "pink", "Aqua",
        "Aquamarine", "Azure", "BlueViolet", "Brown", "Chocolate", "Coral", "Cyan", "DarkBlue", "DarkCyan",
        "GreenYellow", "DarkGray", "DarkGreen", "Gold", "HotPink", "LawnGreen", "LightBlue", "LightCoral", "LightCyan",
        "LightGray", "LightGreen", "LightPink", "LightSeaGreen", "LightSkyBlue", "LightYellow", "Lime", "LimeGreen",
        "Magenta", "Navy", "Olive", "Orange", "OrangeRed", "Plum", "RoyalBlue", "Silver", "SkyBlue", "Snow",
        "SpringGreen", "Tomato", "Violet", "White", "YellowGreen" };
    for (const char *name : names) {
        // Compares the full name, so "DarkGreen" is not taken for "green". A name outside the list
        // gives an invalid colour, even one that QColor itself would know.
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) != 0)
            continue;
        // Qt's own "green" is the darker 0, 128, 0; here the word means full green, the same
        // colour as "Lime".
        if (text.compare(QLatin1String("green"), Qt::CaseInsensitive) == 0)
            return QColor(0, 255, 0);
        return QColor(QString::fromLatin1(name).toLower());
    }
    return QColor();
}

void ZelRichedit::insert_image(QString path, QString shortcut)
{
    // An emoticon that the line could not send is not shown either: one past the line's count of pictures, or
    // one whose shortcut would not fit the bound.
    if (m_mode != Rich)
        return;
    int emoticons = 0;
    rich_text(&emoticons);
    if (emoticons >= m_maximage || !fits(shortcut.size()))
        return;
    // This one URL ties everything together: it names the image resource, the picture in the text,
    // its shortcut and its movie. on_animate and rich_text find their entries only if all of them
    // use the same form.
    const QUrl url = QUrl::fromLocalFile(path);
    QImageReader reader(path);
    // Goes by the file's content, so a picture with the wrong suffix still loads.
    reader.setDecideFormatFromContent(true);
    m_richEdit->document()->addResource(QTextDocument::ImageResource, url, reader.read());

    QTextImageFormat image;
    image.setWidth(m_imageheight);
    image.setHeight(m_imageheight);
    image.setName(url.toString());
    image.setProperty(kShortcutProperty, shortcut);
    m_richEdit->textCursor().insertImage(image);
    m_imageShortcuts.insert(url.toString(), shortcut);

    // The box deletes its movies itself; as its children they also go with it.
    auto *movie = new QMovie(path, QByteArray(), this);
    movie->setCacheMode(QMovie::CacheNone);
    // A movie replaced under the same picture must not go on animating unseen.
    delete m_movies.take(url);
    m_movies.insert(url, movie);
    connect(movie, &QMovie::frameChanged, this, &ZelRichedit::on_animate);
    movie->start();

    m_richEdit->mergeCurrentCharFormat(m_keptFormat);
    m_richEdit->setFocus();
}

// Stores the movie's new frame under the picture's URL, which updates all copies of that emoticon
// in the text at once.
void ZelRichedit::on_animate(int)
{
    auto *movie = qobject_cast<QMovie *>(sender());
    if (!movie)
        return;
    m_richEdit->document()->addResource(QTextDocument::ImageResource, m_movies.key(movie), movie->currentImage());
    // The value does not change, but setting it makes the editor lay out its document again, and
    // that brings the new frame onto the screen.
    m_richEdit->setLineWrapColumnOrWidth(m_richEdit->lineWrapColumnOrWidth());
}

QString ZelRichedit::text()
{
    if (m_mode == Simple || m_mode == Password)
        return m_lineEdit->text();
    if (m_mode == Rich)
        return rich_text();
    return QString();
}

// Builds the text to send by walking the document's fragments. "hi " followed by two equal
// emoticons with the shortcut ":)" gives "hi :):)" and a count of 2. Pictures past m_maximage are
// left out, and the count goes to the caller only if a pointer is passed.
QString ZelRichedit::rich_text(int *emoticons)
{
    QString out;
    int images = 0;
    for (QTextBlock block = m_richEdit->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                // Equal emoticons side by side share one fragment: each character is one emoticon.
                for (int i = 0; i < fragment.length() && images < m_maximage; ++i) {
                    const QString shortcut = format.property(kShortcutProperty).toString();
                    if (!shortcut.isEmpty()) {
                        out += shortcut;
                        ++images;
                        continue;
                    }
                    // A picture without the shortcut property is looked up by its name; if that is
                    // unknown too, it adds nothing to the text or the count.
                    const auto found = m_imageShortcuts.constFind(format.toImageFormat().name());
                    if (found != m_imageShortcuts.constEnd()) {
                        out += found.value();
                        ++images;
                    }
                }
                continue;
            }
            // Typed markup goes out as typed; the chat's sanitiser guards what it shows.
            QString piece = fragment.text();
            // Searches one fragment at a time, so a link's display text must keep a single
            // character format to be found and replaced by its markup.
            for (auto link = m_links.constBegin(); link != m_links.constEnd(); ++link)
                piece.replace(link.key(), link.value());
            out += piece;
        }
    }
    if (emoticons)
        *emoticons = images;
    return out;
}

void ZelRichedit::insert_hyperlink(QString name, QString type, QVariant data)
{
    Q_UNUSED(type)
    QString room;
    for (const QChar c : name) {
        if (!isBlank(c))
            room += c;
    }
    // The name "My Room" is displayed as ">>房间【MyRoom】", with its blanks removed. The number from
    // data goes only into the markup, and is 0 if data holds no number.
    const QString display = QStringLiteral(">>房间【%1】").arg(room);
    const QString html = QStringLiteral("<a gid=\"%1\" type=\"jump\" href=\"ghop\">%2</a> ")
                             .arg(QString::number(data.toULongLong()), htmlEscape(display));
    // A link goes in whole or not at all: a part of one would be sent as plain text.
    if (!fits(html.size()))
        return;
    // Keyed by the display text, so a later link to a room of the same name replaces the markup of
    // the earlier one.
    m_links.insert(display, html);
    m_richEdit->textCursor().insertText(display);
    m_richEdit->setFocus(Qt::OtherFocusReason);
    if (m_richEdit->isVisible() && m_richEdit->hasFocus())
        merge_format(m_keptFormat);
}

void ZelRichedit::set_text(QString text)
{
    if (m_mode == Simple || m_mode == Password) {
        m_lineEdit->setText(text);
    } else if (m_mode == Rich) {
        m_richEdit->setPlainText(text);
        if (text.isEmpty())
            clear_content();
    }
    // Brings the hint up to date at once, without waiting for the editor's next event.
    update_hint();
}

void ZelRichedit::clear_content()
{
    // Emptied at once, with the kept format for what comes next: an emptying a moment later would also take the
    // keys typed right after a send.
    m_richEdit->selectAll();
    m_richEdit->clear();
    merge_format(m_keptFormat);
    // Runs after the document is emptied, when no picture needs these movies any more. The links
    // must go as well: otherwise typed text that happens to equal an old link's display text would
    // be sent as its markup.
    qDeleteAll(m_movies);
    m_movies.clear();
    m_imageShortcuts.clear();
    m_links.clear();
}

bool ZelRichedit::has_urlstring()
{
    return is_url_string(text());
}

bool ZelRichedit::is_url_string(const QString &text)
{
    if (text.isEmpty())
        return false;
    QString t = text.trimmed();
    t.replace(QLatin1String("http://www."), QLatin1String("www."));
    t.replace(QLatin1String("https://www."), QLatin1String("www."));
    t.replace(QLatin1String("www."), QLatin1String("http://www."));
    const int from = t.indexOf(QLatin1String("http://"), 0, Qt::CaseInsensitive);
    return from >= 0 && hasUrlScheme(t.mid(from));
}

QString ZelRichedit::translate_menu_text(const QString &text)
{
    static const struct
    {
        const char *word;
        const char *label;
    } words[] = { { "undo", "撤销(&U)" }, { "redo", "恢复(&R)" }, { "cut", "剪切(&T)" }, { "copy", "复制(&C)" },
        { "paste", "粘贴(&P)" }, { "delete", "删除" }, { "select all", "选择全部" } };
    for (const auto &entry : words) {
        const QString word = QString::fromLatin1(entry.word);
        // The first word found decides, and only that word is replaced. Text that matches no entry
        // comes back unchanged.
        if (!text.contains(word, Qt::CaseInsensitive))
            continue;
        QString out = text;
        out.replace(word, QString::fromUtf8(entry.label), Qt::CaseInsensitive);
        return out;
    }
    return text;
}

QMenu *ZelRichedit::contextMenu(const QPoint &pos)
{
    QMenu *menu = m_richEdit->createStandardContextMenu(pos);
    // iconText is the label without its "&" mnemonic marks; with them, "Cu&t" would not contain
    // "cut".
    for (QAction *action : menu->actions())
        action->setText(translate_menu_text(action->iconText()));
    return menu;
}

void ZelRichedit::richedit_custommenu(const QPoint &pos)
{
    // The menu belongs to the caller of contextMenu. exec blocks until the menu is closed, and the
    // scoped pointer then deletes it.
    QScopedPointer<QMenu> menu(contextMenu(pos));
    menu->exec(m_richEdit->mapToGlobal(pos));
}
