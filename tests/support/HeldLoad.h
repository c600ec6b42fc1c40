#pragma once

#include "support/HeldReply.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QWebPage>

namespace halvi::test {

// Makes a page's load slow on demand: the first request for a local file of the given name is held, so the
// load cannot finish, until the test lets it go; the file's own bytes then arrive. Everything else loads as
// usual. Set on a view's page before the load it should hold.
class HeldLoad : public QNetworkAccessManager
{
    Q_OBJECT

public:
    HeldLoad(QWebPage *page, const QString &fileName)
        : QNetworkAccessManager(page)
        , m_fileName(fileName)
    {
        page->setNetworkAccessManager(this);
    }

    // The held request has come and not yet been let go.
    bool holding() const { return m_reply && !m_reply->isFinished(); }

    void release()
    {
        if (!m_reply)
            return;
        QFile file(m_path);
        const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const QString suffix = QFileInfo(m_path).suffix();
        const QString type = suffix == QLatin1String("js") ? QStringLiteral("application/javascript")
            : suffix == QLatin1String("css")               ? QStringLiteral("text/css")
                                                           : QStringLiteral("image/png");
        m_reply->release(data, type);
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoing) override
    {
        const QUrl url = request.url();
        if (!m_reply && op == GetOperation && url.isLocalFile()
            && QFileInfo(url.toLocalFile()).fileName() == m_fileName) {
            m_path = url.toLocalFile();
            m_reply = new HeldReply(request, this);
            return m_reply;
        }
        return QNetworkAccessManager::createRequest(op, request, outgoing);
    }

private:
    QString m_fileName;
    QString m_path;
    QPointer<HeldReply> m_reply;
};

} // namespace halvi::test
