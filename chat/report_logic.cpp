#include "chat/report_logic.h"

#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/ImageGate.h"
#include "framework/PeerPicture.h"
#include "platform/DesktopShell.h"
#include "platform/files/StorePicture.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

report_logic::report_logic(uint64_t reportedUid, uint32_t imageIndex, uint32_t zoneId, uint64_t groupId,
    const QString &picture, QObject *parent)
    : QObject(parent)
    , m_picture(picture)
    , m_imageIndex(imageIndex)
    , m_reportedUid(reportedUid)
    , m_zoneId(zoneId)
    , m_groupId(groupId)
{
    copy_image(picture);
}

QString report_logic::reportFile()
{
    // A per-user file: the application directory may be shared or read-only.
    return DesktopShell::userDataFolder() + QStringLiteral("img/temp/temp_report.png");
}

bool report_logic::copy_image(const QString &path)
{
    m_picture = path;
    const QString target = reportFile();
    // A copy that fails must never leave the last report's picture to be sent with this one.
    QFile::remove(target);
    m_copied = false;
    m_source.clear();
    QString source = path;
    source.remove(QStringLiteral("file:///"));
    // The path came from a page: only a card picture the client keeps is read.
    if (!source.startsWith(QLatin1Char('/')))
        source.prepend(QLatin1Char('/'));
    if (!ImageGate::isAcceptableIn(source, QCoreApplication::applicationDirPath() + QStringLiteral("/img/mic")))
        return false;
    m_copied = StorePicture::copy(source, target);
    if (m_copied)
        m_source = source;
    return m_copied;
}

QString report_logic::shownPicture()
{
    if (!m_copied)
        return QString();
    return PeerPicture::instance()->shown(
        m_source, PeerPicture::kCardBox, QString(), this, [this](const QString &path) { emit pictureShown(path); });
}

bool report_logic::send_report(const QString &text) const
{
    if (text.isEmpty())
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject report = document.object();
    // The type travels as a decimal text; a number or a text that is no number counts as 0.
    const int type
        = report.contains(QLatin1String("type")) ? report.value(QLatin1String("type")).toString().toInt() : 0;
    const QString description = report.value(QLatin1String("desc")).toString();
    ZelAudioClientApp *engine = clientApp();
    if (!engine || !m_copied || !QFile::exists(reportFile()))
        return false;
    return engine->sendReport(m_reportedUid, m_imageIndex, type, m_zoneId, m_groupId, description.toStdString(),
        reportFile().toStdU16String().c_str());
}
