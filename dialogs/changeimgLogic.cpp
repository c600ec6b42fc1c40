#include "dialogs/changeimgLogic.h"

#include "app/CLogManager.h"
#include "dialogs/DialogSupport.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UserRecord.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/CZoneRecord.h"
#include "framework/GetString.h"
#include "framework/OwnUser.h"
#include "framework/PeerPicture.h"
#include "framework/Util.h"
#include "framework/cusWebCtrl.h"
#include "framework/gateResultText.h"
#include "framework/wndManager.h"
#include "platform/DesktopShell.h"

#include <QCoreApplication>
#include <QtDebug>

#include <cmath>
#include <cstring>

namespace {

const QString kWndName = QStringLiteral("changeimgWidget");
// The copy the page shows: at least the page's stage (380 x 282), never larger than the picture.
constexpr QSize kPreviewFit(400, 400);

} // namespace

changeimgLogic::changeimgLogic(int type, uint32_t zoneId, quint64 userId, QObject *parent)
    : basic_logic(parent)
    , m_type(type)
    , m_zoneId(zoneId)
    , m_userId(userId)
{
    dialogs::showWaitOnPage(m_wait, *this);
}

QString changeimgLogic::uploadFile()
{
    // A per-user file: the working and the application directory may be shared or read-only.
    return DesktopShell::userDataFolder() + QStringLiteral("img/temp/new_image.png");
}

QVariant changeimgLogic::get_img_type()
{
    if (m_type == 1)
        return 0;
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return 0u;
    const UserRecord me = OwnUser::read(engine);
    return NoticeReader(&me, int(sizeof me)).value<uint32_t>(UserRecord::kSexOffset);
}

QVariant changeimgLogic::getimagepath()
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return QString();
    QString folder;
    QString name;
    QString extension;
    if (m_type == 1) {
        CZoneRecord zone;
        zone.fetch(engine, m_zoneId);
        folder = QStringLiteral("/img/room/");
        name = QString::number(m_zoneId);
        extension = zone.pictureExtension();
    } else {
        const UserRecord me = OwnUser::read(engine);
        folder = QStringLiteral("/img/user/");
        name = QString::number(m_userId);
        extension = QString::fromLatin1(
            NoticeReader(&me, int(sizeof me)).text8(UserRecord::kPictureExtOffset, UserRecord::kPictureExtBytes));
    }
    // An extension from the engine goes into a path only when it is a plain picture extension.
    if (!CZoneRecord::isPictureExtension(extension))
        return QString();
    // The picture in use may be another manager's choice: the page shows the client's copy, and is handed it
    // (on_current_picture) once it is made, or "" for its default when the file is refused.
    return PeerPicture::instance()->shown(
        QCoreApplication::applicationDirPath() + folder + name + QLatin1Char('.') + extension, PeerPicture::kCardBox,
        QString(), this, [this](const QString &path) {
            if (view)
                view->callPageFunction(QStringLiteral("on_current_picture"), { path });
        });
}

QVariant changeimgLogic::btn_select_file()
{
    wndManager *windows = registry();
    QWidget *dialog = windows ? windows->getWnd(kWndName) : nullptr;
    const QString path = m_gate.choose(dialog, QStringLiteral("Open File"), QStringLiteral("Image Files(*.jpg *.png)"));
    if (path.isEmpty())
        return QVariant();
    // Every limit is checked where the file is chosen, never after the user has cut it: a refused file leaves
    // the page with the picture it shows, and the box names what is wrong.
    QSize size;
    const ImageGate::Verdict verdict = ImageGate::check(path, ImageGate::kPhotoLimits, &size);
    if (verdict != ImageGate::Verdict::Acceptable) {
        CLogManager::Log_Main_Append(0, u"changeimgLogic::btn_select_file refused %s", path);
        dialogs::showFailureBox(dialog, choiceRefusal(verdict));
        return QVariant();
    }
    // The page never decodes the file itself, which would hold the window for as long as a large photo takes:
    // it waits, busy, for the small copy. A newer choice drops the read of an older one.
    delete m_preview;
    PictureRead *read = PictureRead::startCopy(path, size, kPreviewFit, ImageGate::kPhotoLimits, this);
    m_preview = read;
    connect(read, &PictureRead::finished, this, [this, read, path, size](const QImage &, ImageGate::Verdict verdict) {
        read->deleteLater();
        m_preview = nullptr;
        const bool shown = !read->png().isEmpty();
        if (shown)
            m_shown = path;
        showPreview(path, read->pageArguments(size), shown, verdict);
    });
    return path;
}

void changeimgLogic::showPreview(const QString &path, const QStringList &answer, bool shown, ImageGate::Verdict verdict)
{
    // The page drops its waiting choice on an empty address, keeping the picture it showed.
    if (view)
        view->callPageFunction(QStringLiteral("on_picture_read"), answer);
    if (!shown) {
        CLogManager::Log_Main_Append(0, u"changeimgLogic could not read the picture %s", path);
        refuse(choiceRefusal(verdict == ImageGate::Verdict::Acceptable ? ImageGate::Verdict::NotAPicture : verdict));
    }
}

QString changeimgLogic::choiceRefusal(ImageGate::Verdict verdict) const
{
    const QString text = refusalText(verdict);
    // The page keeps the picture it shows, and Save stores that one: the user is told, so that it is not taken
    // for the refused file.
    return m_shown.isEmpty() ? text : text + QLatin1Char(' ') + GetString(QStringLiteral("CHANGE_IMG_SHOWN_KEPT"));
}

QString changeimgLogic::refusalText(ImageGate::Verdict verdict)
{
    constexpr qint64 kMegabyte = 1024 * 1024;
    switch (verdict) {
    case ImageGate::Verdict::TooManyBytes:
        return GetString(QStringLiteral("CHANGE_IMG_TOO_LARGE")).arg(ImageGate::kPhotoLimits.bytes / kMegabyte);
    case ImageGate::Verdict::TooManyPixels:
        return GetString(QStringLiteral("CHANGE_IMG_TOO_MANY_PIXELS"))
            .arg(ImageGate::kPhotoLimits.pixels / (1000 * 1000));
    case ImageGate::Verdict::TooMuchMemory:
        return GetString(QStringLiteral("CHANGE_IMG_TOO_MUCH_MEMORY")).arg(ImageGate::kPhotoLimits.memory / kMegabyte);
    default:
        return GetString(QStringLiteral("CHANGE_IMG_NOT_PICTURE"));
    }
}

void changeimgLogic::btn_cancel_click()
{
    dialogs::closeRegisteredWnd(kWndName);
}

void changeimgLogic::refuse(const QString &text)
{
    wndManager *windows = registry();
    dialogs::showFailureBox(windows ? windows->getWnd(kWndName) : nullptr, text);
}

void changeimgLogic::btn_ok_click(uint needUpdate, QString fileName, int x, int y, int width, int height, float scaled)
{
    if (fileName.isEmpty() || width < 1 || height < 1) {
        dialogs::closeRegisteredWnd(kWndName);
        return;
    }
    // One cut at a time: the page is busy until it is uploaded and answered, or refused.
    if (needUpdate != 1 || m_cut || m_wait.isWaiting())
        return;
    const QString failure = GetString(QStringLiteral("UPLOAD_IMG_FAILURE"));
    // A scale the page got wrong would divide by zero or make a cut of any size.
    if (!std::isfinite(scaled) || scaled <= 0.0f) {
        refuse(failure);
        return;
    }
    // Only the file the user chose here is read at all, and only the picture the page was handed last: never an
    // older one while a newer choice is still being read, nor one the page showed before.
    if (!m_gate.wasChosen(fileName) || m_preview || fileName != m_shown) {
        qDebug() << "load image failed!";
        refuse(failure);
        return;
    }
    dialogs::evalPage(*this, dialogs::scriptCall(QStringLiteral("on_show_loading"), QStringLiteral("1")));
    // The page's cut in the picture's own pixels, each edge truncated toward zero.
    const QRect cut(
        int(float(x) / scaled), int(float(y) / scaled), int(float(width) / scaled), int(float(height) / scaled));
    const int side = pictureSide();
    // The gate checks the file again as it reads it: one changed since it was chosen is refused for what it is now.
    m_cut = PictureRead::start(fileName, cut, QSize(side, side), ImageGate::kPhotoLimits, this);
    connect(m_cut, &PictureRead::finished, this, [this](const QImage &picture, ImageGate::Verdict verdict) {
        m_cut->deleteLater();
        m_cut = nullptr;
        upload(picture, verdict);
    });
}

void changeimgLogic::upload(const QImage &cut, ImageGate::Verdict verdict)
{
    const QString target = uploadFile();
    const Util::Cut done = Util::saveCut(cut, target);
    if (done != Util::Cut::Saved) {
        dialogs::evalPage(*this, dialogs::scriptCall(QStringLiteral("on_show_loading"), QStringLiteral("0")));
        if (done == Util::Cut::NotSaved) {
            refuse(GetString(QStringLiteral("UPLOAD_IMG_NOT_SAVED")).arg(target));
        } else {
            qDebug() << "load image failed!";
            refuse(verdict == ImageGate::Verdict::Acceptable ? GetString(QStringLiteral("UPLOAD_IMG_FAILURE"))
                                                             : refusalText(verdict));
        }
        return;
    }
    ZelAudioClientApp *engine = clientApp();
    const std::u16string path = target.toStdU16String();
    if (!m_wait.begin())
        return;
    m_wait.sent(engine
        && (m_type == 1 ? engine->uploadRoomImage(m_zoneId, path.c_str()) : engine->uploadUserImage(path.c_str())));
    // The dialog goes once the engine took the picture; an upload it did not take, refused or never answered stays
    // with the picture, and a box says what became of it.
    m_wait.end(
        [this](int32_t result) {
            dialogs::evalPage(*this, dialogs::scriptCall(QStringLiteral("on_show_loading"), QStringLiteral("0")));
            if (result == 0)
                dialogs::closeRegisteredWnd(kWndName);
            else
                refuse(result == TIME_OUT ? gateResultText(result) : GetString(QStringLiteral("UPLOAD_IMG_FAILURE")));
        },
        [](int32_t result) { dialogs::finishLate(kWndName, result, true); });
}
