#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QLabel;
class QPushButton;
class QScreen;
class QTimer;
class QWindow;

// A frameless, skinned dialog that draws its own title bar: icon, caption and the minimise, maximise
// and close buttons its window flags ask for. The title bar is the band above the non-client top
// margin; dragging it moves the window and a double click on it maximises a window that may be
// maximised. A window whose minimum and maximum sizes differ can be resized from its right and bottom
// edges. Colours follow the theme's current skin; a style sheet given to initQss comes on top.
//
// Title-bar properties a window may set before build() or at any time after it:
//   "capital.margin" (QRect)   left and top of the caption label; -1 keeps the default place
//   "capital.fixsize" (QSize)  fixed width and height of the caption label; 0 keeps the default
// The title bar lies under the window's other children, so controls placed on it stay visible.
// Timer, native-event and event-filter handling are the dialog's own; Escape closes the window (reject).
class QWnd : public QDialog
{
    Q_OBJECT

public:
    explicit QWnd(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QWnd() override;

    // Creates the title bar (once) and shows the buttons the current window flags ask for. Call it after
    // setting the window flags.
    void build();
    // The window this one belongs to, as a dialog belongs to the window it was opened from: the window manager
    // keeps this one above it (a transient window of it) without the two being parent and child, so neither one's
    // life depends on the other's. A plain window becomes a dialog; call it before the window is shown.
    void setOwner(QWidget *owner);
    QWidget *owner() const { return m_owner; }
    // Applies the style sheet in the file (UTF-8). False, and nothing changes, when it cannot be read.
    bool initQss(const QString &path);

    // The caption drawn in the title bar.
    void setCapital(const QString &caption);
    QString capital() const { return m_caption; }

    // Non-client margins: left(), top(), right() and bottom() of the rectangle are the four margins;
    // top is the height of the title bar. The default is 1, 30, 1, 1.
    void setNcMargin(const QRect &margins);
    QRect ncMargin() const { return m_ncMargin; }

    using QWidget::setWindowIcon;
    // The longest side of a window's icon; a larger picture is scaled down to it.
    static constexpr int kIconSide = 64;
    // The icon drawn at the left of the title bar; it also becomes the window's own icon.
    void setWindowIcon(const QPixmap &icon);
    // Where the icon is drawn in the title bar.
    void setWindowIconPt(const QPoint &pos);
    QWidget *getTitleWidget() const { return m_title; }

    // Maximises the window, or restores it when maximised, as the title bar's maximise button and a double click on
    // it do. A window that its screen cannot show maximised with its title bar whole on the screens' areas (its
    // minimum size wider than the screen) stays as it is: the window manager would keep it at least that large from
    // the screen's left edge, its buttons past the right one.
    void toggleMaximised();

    // A notification from a control of the library; the base answers 0.
    virtual uint OnEventNotify(uint code, uint param, void *data);
    // The display settings changed: colour depth, and the primary screen's width (low 16 bits) and
    // height (high 16 bits). The base does nothing.
    virtual void display_change(uint depth, uint size);

public slots:
    // Escape and every other rejection close the window as its close button does, so that what the window does on
    // closing (its closeEvent: a cancel, a registry entry removed) runs; the dialog still finishes as rejected. A
    // window that must stay overrides this.
    void reject() override;

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    enum Edge { NoEdge = 0, RightEdge = 1, BottomEdge = 2 };

    void layoutTitle();
    void applySkin();
    void updateButtons();
    void watchScreen(QScreen *screen);
    void reportDisplay();
    // When a screen goes, shrinks or moves, a window that stood on it comes back whole onto what is left
    // (ScreenLookup::keptOn), once the screens have settled, and a maximised window whose title bar does not lie on
    // the screens is restored; a window that leaves the maximised or full-screen state does so once the window
    // manager has given it back its normal place, which may lie on a screen gone meanwhile, and one maximised by
    // any road (the window manager's own among them) is checked once the manager has sized it.
    void keepOnScreens();
    // A window shown with its title bar partly off every screen's area comes onto them (ScreenLookup::keptOn); one
    // whose title bar lies whole on them stays where it is, even when the rest of it runs past a screen's edge. It
    // is checked when shown, and again once the window manager has placed it: a manager may put a window elsewhere
    // than the program did, and takes a move after its placement.
    void keepTitleOnScreens();
    // Whether the window maximised on its screen would have its title bar whole on the screens' areas.
    bool maximisable() const;
    // A single-shot timer that runs the check once the window has stopped moving and changing size for a while: the
    // window manager places a shown window, and sizes one whose state changed, in one or more steps.
    QTimer *onceStill(void (QWnd::*check)());
    bool inTitle(const QPoint &pos) const;
    int edgeAt(const QPoint &pos) const;
    bool resizable() const;

    QPointer<QWidget> m_owner;
    QWidget *m_title = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_captionLabel = nullptr;
    QPushButton *m_min = nullptr;
    QPushButton *m_max = nullptr;
    QPushButton *m_close = nullptr;
    QString m_caption;
    QPixmap m_iconPixmap;
    QPoint m_iconPt = QPoint(8, -1);
    QRect m_ncMargin = QRect(QPoint(1, 30), QPoint(1, 1));
    // Inside reject's close: the rejection QDialog's closeEvent asks for is the dialog's own.
    bool m_rejecting = false;
    bool m_rejected = false;
    bool m_dragging = false;
    // Runs keepOnScreens once the window, just restored or maximised, has stopped moving.
    QTimer *m_afterStateChange = nullptr;
    // Runs keepTitleOnScreens once the window, just shown and then exposed, has stopped moving.
    QTimer *m_afterShow = nullptr;
    // Watches the native window for its exposure: shown, it waits for that (m_awaitingPlace).
    QObject *m_exposureWatch = nullptr;
    QPointer<QWindow> m_watchedWindow;
    bool m_awaitingPlace = false;
    QPoint m_dragOffset;
    int m_resizing = NoEdge;
    QPoint m_resizeStart;
    QSize m_sizeAtStart;
};
