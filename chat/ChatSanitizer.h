#pragma once

#include <QString>

class EmotionTable;

// The one sanitiser of chat markup: every message body, broadcast text and pasted piece of HTML that a page
// shows as markup passes it. Every text run comes out HTML-escaped; the only elements it writes are its own:
//  - links to the http and https addresses it finds in the text (an address beginning with "www." gets
//    "http://" in front of its target);
//  - group jump links, rebuilt from a digit-only group id and zone id;
//  - emoticon pictures of the emotion table, from their shortcuts or from a picture of a table file.
// Everything else (other elements, attributes, entities, script) shows as the text it is.
class ChatSanitizer
{
public:
    // Where a web address found in a text ends.
    enum class Boundary {
        // The chat's: the end, white space, a character outside ASCII, "&nbsp;" (any case) and "<".
        Chat,
        // A broadcast window's: the end, a blank, a tab, a character outside ASCII and "<img " (any case).
        Broadcast,
    };

    // emotions may be null (no pictures); pictures are found below applicationDir.
    ChatSanitizer(const EmotionTable *emotions, const QString &applicationDir);

    QString sanitize(const QString &body, Boundary boundary = Boundary::Chat) const;

    // The same with the application's emotion table and directory (none without an application object).
    static QString sanitizeForApp(const QString &body, Boundary boundary = Boundary::Chat);
    // Links only: the web addresses of the text become links and every other character is escaped, chat
    // markup (jump links, emoticons) included. For texts that are not chat, such as a group's notice.
    static QString linkAddresses(const QString &text, Boundary boundary = Boundary::Chat);

private:
    // Each returns the length of the markup it read at `index` (0 when none) and appends its output.
    int readJumpLink(const QString &body, int index, QString &out) const;
    int readPicture(const QString &body, int index, QString &out) const;
    int readShortcut(const QString &body, int index, QString &out) const;
    int readAddress(const QString &body, int index, Boundary boundary, QString &out) const;
    // The picture element of the table file (relative to the application directory).
    QString pictureOf(const QString &file) const;

    const EmotionTable *m_emotions;
    QString m_applicationDir;
    bool m_jumpLinks = true;
};
