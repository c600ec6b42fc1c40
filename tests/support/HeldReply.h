/*
 * A network reply that stays open and empty until release() stores its bytes and signals them, or
 * abort() ends it with an error. The finished state guards both, so whichever comes first decides
 * the outcome and a later call does nothing. Readers then take the bytes through readData(), which
 * keeps its place in m_read.
 */
#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstring>

namespace halvi::test {

// A reply that sends nothing until it is let go, then the bytes it was given.
class HeldReply : public QNetworkReply
{
    Q_OBJECT

public:
    HeldReply(const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    void release(const QByteArray &data, const QString &contentType)
    {
        if (isFinished())
            return;
        m_data = data;
        setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        setHeader(QNetworkRequest::ContentLengthHeader, data.size());
        // Bytes and headers are in place by now, because a slot on these signals may read at once.
        emit metaDataChanged();
        emit readyRead();
        setFinished(true);
        emit finished();
    }

    void abort() override
    {
        if (isFinished())
            return;
        setError(OperationCanceledError, QStringLiteral("aborted"));
        setFinished(true);
        emit finished();
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_data.size() - m_read + QNetworkReply::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin<qint64>(maxSize, m_data.size() - m_read);
        // 0 means nothing yet, -1 the end. Ten bytes read eight at a time give 8, 2 and, once
        // finished, -1.
        if (count <= 0)
            return isFinished() && m_read >= m_data.size() ? -1 : 0;
        std::memcpy(data, m_data.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

} // namespace halvi::test
