#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class cusWebCtrl;
class basic_logic;

// The process-wide registry of page objects by name, through which one window reaches another window's page
// object. It does not own the objects; a page object leaves it when it is destroyed.
QMap<QString, basic_logic *> &logicRegistry();

// The base of every page object: a QObject that a window adds to its page, whose public slots the page's
// scripts call and whose properties they read. Page objects are members of their window.
class basic_logic : public QObject
{
    Q_OBJECT
    // The client runs in its debug-style mode (the start-up switch of that name).
    Q_PROPERTY(bool internal READ internal)
    // The client talks to the internal server addresses.
    Q_PROPERTY(bool inaddress READ inaddress)
    // Whether the page's view takes input; true, and not writable, while the object has no view.
    Q_PROPERTY(bool enable_view READ enable_view WRITE set_enable_view)

public:
    explicit basic_logic(QObject *parent = nullptr);
    ~basic_logic() override;

    // The view that shows this object's page; set by the owning window, not owned.
    cusWebCtrl *view = nullptr;

    bool internal() const;
    bool inaddress() const;
    bool enable_view() const;
    void set_enable_view(bool enabled);

    // Enters this object in logicRegistry under the name, replacing any earlier entry of that name.
    void registerLogic(const QString &name);
    // The page object registered under the name, or null.
    static basic_logic *findLogic(const QString &name);

public slots:
    // repstr with every occurrence of srcstr replaced by deststr, case-sensitive; unchanged for an empty srcstr.
    QString web_replace(QString repstr, QString srcstr, QString deststr);
    // Writes the page's text to the main log as it is.
    void log_trace(QString log);
    // Shows the text in a message box over the main window that does not block.
    void infomations(QString text);
};
