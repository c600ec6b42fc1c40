#include "chat/card_widget.h"

#include "app/CLogManager.h"
#include "engine/include/NoticeReader.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/PageDialog.h"
#include "framework/Util.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "zelui/TextEscapes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimerEvent>
#include <QVariantList>

namespace {

// Card position p is open from level 5 * p.
constexpr uint64_t kLevelsPerPosition = 5;

} // namespace

card_widget::card_widget(int unused1, int unused2, uint64_t unused3, int unused4, QWidget *parent)
    : SelfWnd(parent)
{
    Q_UNUSED(unused1)
    Q_UNUSED(unused2)
    Q_UNUSED(unused3)
    Q_UNUSED(unused4)
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("card_widget"));
    PageDialogSettings settings;
    settings.captionKey = QStringLiteral("IDS_CARD_SETTING");
    settings.size = QSize(564, 383);
    settings.plugins = true;
    m_view = PageDialog::setup(this, nullptr, settings);
    m_view->setStyleSheet(QStringLiteral("background-color:#FFFFFF"));
    m_view->addJsObject(QStringLiteral("cardset"), this);
    m_view->loadUrl(PageDialog::pageUrl(QStringLiteral("uploadHeader")), false);
}

card_widget::~card_widget() = default;

void card_widget::onServerMsg(uint code, DataHead *data)
{
    Q_UNUSED(code)
    Q_UNUSED(data)
}

QVariant card_widget::btn_select_file(int place)
{
    QString path = m_gate.choose(this, QStringLiteral("Open File"), QStringLiteral("Image Files(*.jpg *.png)"));
    CLogManager::Log_Main_Append(0, u"card_widget::btn_select_file=%.2000s", path);
    // A picture the upload would refuse is refused now, naming the limit it broke.
    QString refusal;
    QSize size;
    const ImageGate::Verdict verdict = ImageGate::check(path, ImageGate::kCardLimits, &size);
    switch (verdict) {
    case ImageGate::Verdict::TooManyBytes:
        refusal = QStringLiteral("IDS_MICIMGFILE_ERR");
        break;
    case ImageGate::Verdict::TooManyPixels:
        refusal = QStringLiteral("IDS_MICIMGSIDE_ERR");
        break;
    case ImageGate::Verdict::TooMuchMemory:
        refusal = QStringLiteral("IDS_MICIMGMEMORY_ERR");
        break;
    case ImageGate::Verdict::NotAFile:
    case ImageGate::Verdict::NotAPicture:
        // Said as the picture dialogs say it; a cancelled choice is no file and no refusal.
        if (!path.isEmpty())
            refusal = QStringLiteral("CHANGE_IMG_NOT_PICTURE");
        break;
    case ImageGate::Verdict::Acceptable:
        break;
    }
    if (!refusal.isEmpty()) {
        path.clear();
        if (wndManager *windows = registry())
            windows->showMessageBox(this, GetString(refusal), GetString(QStringLiteral("IDS_TIPS")), 2, 0, false, 318,
                143, QString(), QString(), 0);
    }
    if (path.isEmpty() || verdict != ImageGate::Verdict::Acceptable)
        return path;
    // The page never decodes the file itself, which would hold the window for as long as a large picture takes:
    // it waits for a small copy, read by a worker, to show in the place's frame. Each place waits for its own
    // choice: a newer choice for the same place drops the older one's read, other places keep theirs.
    const bool placed = place >= 0 && place < MicCardRecord::kSlots;
    if (placed)
        delete m_previews.value(place);
    PictureRead *read = PictureRead::startCopy(path, size, Util::cardCutSize(), ImageGate::kCardLimits, this);
    if (placed)
        m_previews.insert(place, read);
    connect(read, &PictureRead::finished, this, [this, read, place, size] {
        read->deleteLater();
        if (m_previews.value(place) == read)
            m_previews.remove(place);
        m_view->callPageFunction(QStringLiteral("on_picture_read"), read->pageArguments(size));
    });
    return path;
}

void card_widget::btn_cancel_click()
{
    close();
}

QVariant card_widget::getcardinfo()
{
    MicCardRecord card;
    if (!m_logic.readCard(&card))
        return QVariant();
    const NoticeReader reader(&card, int(sizeof card));
    const uint64_t myId = reader.value<uint64_t>(MicCardRecord::kUserIdOffset);
    QVariantList places;
    for (int slot = 0; slot < MicCardRecord::kSlots; ++slot) {
        const uint32_t picture = reader.value<uint32_t>(MicCardRecord::kPictureOffset + 4 * slot);
        const bool shown = isOpen(card, slot) && reader.value<uint32_t>(MicCardRecord::kChecksumOffset + 4 * slot) != 0;
        QVariantMap place;
        place.insert(QStringLiteral("index"), uint(picture));
        place.insert(QStringLiteral("img"),
            shown ? QCoreApplication::applicationDirPath() + QStringLiteral("/img/mic/%1_%2.png").arg(myId).arg(picture)
                  : QString());
        places.append(place);
    }
    return places;
}

void card_widget::setCaption(QString strcaption)
{
    setCapital(strcaption);
}

void card_widget::commitask(QString task)
{
    MicCardRecord card;
    // The last task of a batch is off the list while it runs: the batch timer tells that a batch runs.
    if (!m_logic.readCard(&card) || !m_tasks.isEmpty() || m_taskTimer != 0 || task.isEmpty())
        return;
    const QJsonDocument document = QJsonDocument::fromJson(task.toUtf8());
    if (!document.isArray())
        return;
    const QJsonArray items = document.array();
    // The page lists the changes in order; they run from the last to the first, one per picture.
    for (int i = items.size() - 1; i >= 0; --i) {
        const QJsonObject item = items.at(i).toObject();
        if (!item.contains(QLatin1String("type")))
            continue;
        if (!item.contains(QLatin1String("index")))
            break;
        CardTask next;
        next.type = item.value(QLatin1String("type")).toInt();
        next.pictureId = item.value(QLatin1String("index")).toInt();
        const int slot = slotOfPicture(card, next.pictureId);
        if (slot < 0 || !isOpen(card, slot))
            continue;
        if (next.type == 1) {
            const char *const needed[] = { "img", "left", "top", "width", "height" };
            bool complete = true;
            for (const char *key : needed)
                complete = complete && item.contains(QLatin1String(key));
            if (!complete)
                continue;
            next.file = item.value(QLatin1String("img")).toString();
            next.left = item.value(QLatin1String("left")).toInt();
            next.top = item.value(QLatin1String("top")).toInt();
            next.width = item.value(QLatin1String("width")).toInt();
            next.height = item.value(QLatin1String("height")).toInt();
        }
        bool queued = false;
        for (const CardTask &other : qAsConst(m_tasks))
            queued = queued || other.pictureId == next.pictureId;
        if (!queued)
            m_tasks.append(next);
    }
    if (m_tasks.isEmpty())
        return;
    if (m_taskTimer != 0)
        killTimer(m_taskTimer);
    m_taskTimer = startTimer(AppClock::interval(kBatchMs), Qt::CoarseTimer);
    m_doneCount = 0;
    next_task();
}

QVariant card_widget::getuserinfo()
{
    QVariantMap info;
    m_logic.levelInfo(&info);
    return info;
}

card_widget::Next card_widget::next_task()
{
    if (m_tasks.isEmpty())
        return Next::Idle;
    m_current = m_tasks.takeFirst();
    if (m_current.type == 1) {
        // Only a picture this dialog's chooser returned, and one the client takes, is cut and sent.
        if (!m_gate.admits(m_current.file)) {
            uploadCut(QImage());
            return Next::Refused;
        }
        m_cut = PictureRead::start(m_current.file,
            QRect(m_current.left, m_current.top, m_current.width, m_current.height), Util::cardCutSize(),
            ImageGate::kCardLimits, this);
        connect(m_cut, &PictureRead::finished, this, [this](const QImage &cut) {
            m_cut->deleteLater();
            m_cut = nullptr;
            uploadCut(cut);
        });
        return Next::Started;
    }
    if (m_current.type == 2)
        m_logic.deleteImage(m_current.pictureId);
    return Next::Started;
}

void card_widget::uploadCut(const QImage &cut)
{
    const QString file = Util::saveCut(cut, Util::cardCutFile()) == Util::Cut::Saved ? Util::cardCutFile() : QString();
    const int result = file.isEmpty() ? -1 : m_logic.uploadImage(m_current.pictureId, file);
    if (result == 1) {
        on_upload_result(uint32_t(m_current.pictureId), true);
        return;
    }
    if (result < 0) {
        // A refusal ends the batch at once: the page hears of it now, not when the batch timer runs out. The box
        // says who refused: the client, for a file it does not take, or the engine, for the upload.
        finishBatch(QStringLiteral("1"), QStringLiteral("0"));
        showFailure(file.isEmpty() ? QStringLiteral("IDS_MICIMG_NOT_TAKEN") : QStringLiteral("IDS_UPLOAD_CARD_FAIL"),
            QStringLiteral("IDS_HALL"));
    }
}

void card_widget::on_upload_result(uint32_t picture, bool succeeded)
{
    Q_UNUSED(picture)
    answer("1", succeeded);
}

void card_widget::on_delete_result(uint32_t picture, bool succeeded)
{
    Q_UNUSED(picture)
    answer("2", succeeded);
}

void card_widget::answer(const char *kind, bool succeeded)
{
    if (succeeded) {
        ++m_doneCount;
        // A refused next task has ended the batch and told the page already.
        if (next_task() != Next::Idle)
            return;
    }
    finishBatch(QString::fromLatin1(kind), succeeded ? QStringLiteral("1") : QStringLiteral("0"));
    if (!succeeded)
        showFailure(QStringLiteral("IDS_UPLOAD_MICARD_FAIL"), QStringLiteral("IDS_HALL"));
}

void card_widget::finishBatch(const QString &kind, const QString &result)
{
    // A cut still being read belongs to the batch: it is never uploaded after the batch's end.
    delete m_cut;
    m_tasks.clear();
    if (m_taskTimer != 0)
        killTimer(m_taskTimer);
    m_taskTimer = 0;
    m_view->EnvalueJs(QStringLiteral("on_opt_result(\"%1\", \"%2\", \"%3\")")
                          .arg(jsString(kind), jsString(QString::number(m_doneCount)), jsString(result)));
    m_doneCount = 0;
}

void card_widget::showFailure(const QString &key, const QString &captionKey)
{
    if (wndManager *windows = registry())
        windows->showMessageBox(
            this, GetString(key), GetString(captionKey), 2, 0, false, 318, 143, QString(), QString(), 0);
}

void card_widget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_taskTimer || m_taskTimer == 0) {
        SelfWnd::timerEvent(event);
        return;
    }
    m_tasks.clear();
    killTimer(m_taskTimer);
    m_taskTimer = 0;
    finishBatch(QString::number(m_current.type), QStringLiteral("2"));
    showFailure(QStringLiteral("IDS_UPLOAD_MICARD_FAIL"), QStringLiteral("IDS_HALL"));
}

int card_widget::slotOfPicture(const MicCardRecord &card, int pictureId)
{
    const NoticeReader reader(&card, int(sizeof card));
    for (int slot = 0; slot < MicCardRecord::kSlots; ++slot) {
        if (reader.value<uint32_t>(MicCardRecord::kPictureOffset + 4 * slot) == uint32_t(pictureId))
            return slot;
    }
    return -1;
}

bool card_widget::isOpen(const MicCardRecord &card, int slot)
{
    const uint64_t level = NoticeReader(&card, int(sizeof card)).value<uint64_t>(MicCardRecord::kLevelOffset);
    return uint64_t(slot) <= level / kLevelsPerPosition;
}
