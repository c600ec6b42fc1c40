/*
 * Encrypts and decrypts secrets under a per-user key that lives in a file. Both directions go
 * through loadKey, which reads the key afresh for each call and, for protect alone, makes the file
 * when it is missing. The object itself holds only the path, not the key. protect lays out version
 * byte, nonce, ciphertext and tag in one buffer, and unprotect takes it apart by the same offsets,
 * so the two must change together.
 */
#include "UserDataProtector.h"

#include "files/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Wipes the key from the stack however the function is left.
class KeyBuffer
{
public:
    KeyBuffer() = default;
    KeyBuffer(const KeyBuffer &) = delete;
    KeyBuffer &operator=(const KeyBuffer &) = delete;
    // OPENSSL_cleanse rather than memset, which the compiler may drop for a buffer that is about
    // to die.
    ~KeyBuffer() { OPENSSL_cleanse(m_bytes, sizeof m_bytes); }
    unsigned char *data() { return m_bytes; }

private:
    unsigned char m_bytes[UserDataProtector::KeySize] = {};
};

// Succeeds only for a regular file of exactly KeySize bytes. On false the buffer may hold part of
// a key, so the caller must not use it.
bool readKeyFile(const QByteArray &path, unsigned char *key)
{
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == UserDataProtector::KeySize;
    int done = 0;
    // A read may deliver fewer bytes than asked or be interrupted by a signal; both go round
    // again, while an early end of file or another error gives up.
    while (ok && done < UserDataProtector::KeySize) {
        const ssize_t got = read(fd, key + done, UserDataProtector::KeySize - done);
        if (got > 0)
            done += int(got);
        else if (got == 0 || errno != EINTR)
            ok = false;
    }
    close(fd);
    return ok;
}

// Writes a new random key to a private temporary file and links it into place, so a second process starting
// at the same moment either wins the link or reads the complete key of the first, never half a file.
// The reason of the last failed system call, for the caller's log.
QString systemReason()
{
    return QString::fromLocal8Bit(strerror(errno));
}

// Success means that a key file is in place, not that it holds the key drawn here: the caller has
// to read the file to learn which key counts.
bool createKeyFile(const QString &path, QString &why)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!PrivateFolder::make(folder)) {
        why = QStringLiteral("the folder %1 cannot be made").arg(folder);
        return false;
    }
    KeyBuffer key;
    if (RAND_bytes(key.data(), UserDataProtector::KeySize) != 1) {
        why = QStringLiteral("no random key could be drawn");
        return false;
    }
    // In the folder of the target, because a hard link cannot cross file systems. mkstemp replaces
    // the X's in this buffer, which then holds the real name for link and unlink.
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = mkstemp(temporary.data()); // mode 0600
    if (fd < 0) {
        why = QStringLiteral("no file can be made in %1: %2").arg(folder, systemReason());
        return false;
    }
    fchmod(fd, S_IRUSR | S_IWUSR);
    // Flushed to disk before the link gives the file its final name, so that name does not come to
    // stand for a key not yet stored.
    bool ok = write(fd, key.data(), UserDataProtector::KeySize) == UserDataProtector::KeySize && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok)
        why = QStringLiteral("the key could not be written in %1: %2").arg(folder, systemReason());
    if (ok) {
        // EEXIST means that another process linked its key first; that one stays and ours is
        // dropped.
        ok = link(temporary.constData(), QFile::encodeName(path).constData()) == 0 || errno == EEXIST;
        if (!ok)
            why = QStringLiteral("%1 could not be made: %2").arg(path, systemReason());
    }
    unlink(temporary.constData());
    return ok;
}

} // namespace

UserDataProtector::UserDataProtector(const QString &keyPath)
    : m_keyPath(keyPath.isEmpty() ? defaultKeyPath() : keyPath)
{ }

QString UserDataProtector::defaultKeyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Tarvo/userdata.key");
}

// Reads first, and creates only when nothing has the name. QFileInfo::exists follows links, so a
// dangling link is asked about separately and counts as present.
bool UserDataProtector::loadKey(unsigned char *key, bool create, QString &why) const
{
    const QByteArray path = QFile::encodeName(m_keyPath);
    if (readKeyFile(path, key))
        return true;
    // A key file that exists but cannot be read is left alone: replacing it would lose every value protected
    // under it.
    if (!create || QFileInfo::exists(m_keyPath) || QFileInfo(m_keyPath).isSymLink()) {
        why = QStringLiteral("the key file %1 is there but cannot be read").arg(m_keyPath);
        return false;
    }
    if (!createKeyFile(m_keyPath, why))
        return false;
    // Read back from the file, since another process may have won the link with a different key.
    if (readKeyFile(path, key))
        return true;
    why = QStringLiteral("the key file %1 cannot be read").arg(m_keyPath);
    return false;
}

std::optional<QByteArray> UserDataProtector::protect(const QByteArray &plain, QString *why) const
{
    QString reason;
    const auto fail = [&](const QString &what) {
        if (why)
            *why = what;
        return std::nullopt;
    };
    KeyBuffer key;
    if (!loadKey(key.data(), true, reason))
        return fail(reason);

    // For 3 bytes of input this is 1 + 12 + 3 + 16 = 32 bytes, with the ciphertext at offset 13
    // and the tag at 16.
    QByteArray out(1 + NonceSize + plain.size() + TagSize, Qt::Uninitialized);
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    bytes[0] = FormatVersion;
    unsigned char *nonce = bytes + 1;
    unsigned char *cipherText = nonce + NonceSize;
    unsigned char *tag = cipherText + plain.size();
    // A fresh nonce for each value: GCM loses its protection when a nonce is used twice under the
    // same key.
    if (RAND_bytes(nonce, NonceSize) != 1)
        return fail(QStringLiteral("the cipher failed"));

    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    // The cipher is chosen without a key first, because the nonce length has to be set before the
    // nonce is given. An update with no output buffer feeds data that is authenticated but not
    // encrypted.
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce) != 1
        || EVP_EncryptUpdate(context.get(), nullptr, &length, bytes, 1) != 1) // the version byte is authenticated
        return fail(QStringLiteral("the cipher failed"));
    // Counted apart from length, which the version byte's update has already set.
    int written = 0;
    if (!plain.isEmpty()) {
        if (EVP_EncryptUpdate(context.get(), cipherText, &length,
                reinterpret_cast<const unsigned char *>(plain.constData()), plain.size())
            != 1)
            return fail(QStringLiteral("the cipher failed"));
        written = length;
    }
    if (EVP_EncryptFinal_ex(context.get(), cipherText + written, &length) != 1 || written + length != plain.size()
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag) != 1)
        return fail(QStringLiteral("the cipher failed"));
    return out;
}

// A check of shape alone, from 29 bytes up (an empty secret): other data of that length that
// begins with byte 1 passes too.
bool UserDataProtector::hasProtectedForm(const QByteArray &data)
{
    return data.size() >= 1 + NonceSize + TagSize && data.at(0) == FormatVersion;
}

std::optional<QByteArray> UserDataProtector::unprotect(const QByteArray &data) const
{
    if (!hasProtectedForm(data))
        return std::nullopt;
    KeyBuffer key;
    QString unused;
    // Asks for no new key: it could not open a value made under an old one.
    if (!loadKey(key.data(), false, unused))
        return std::nullopt;

    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const unsigned char *nonce = bytes + 1;
    const unsigned char *cipherText = nonce + NonceSize;
    // Not negative after hasProtectedForm; a 32-byte value gives 3.
    const int cipherSize = data.size() - 1 - NonceSize - TagSize;
    // The tag control takes a non-const buffer, so hand it a copy.
    unsigned char tag[TagSize];
    memcpy(tag, cipherText + cipherSize, TagSize);

    QByteArray plain(cipherSize, Qt::Uninitialized);
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce) != 1
        || EVP_DecryptUpdate(context.get(), nullptr, &length, bytes, 1) != 1)
        return std::nullopt;
    int written = 0;
    if (cipherSize > 0) {
        if (EVP_DecryptUpdate(
                context.get(), reinterpret_cast<unsigned char *>(plain.data()), &length, cipherText, cipherSize)
            != 1)
            return std::nullopt;
        written = length;
    }
    // The tag is checked by the final step: any changed byte, or another key, fails here.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag) != 1
        || EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char *>(plain.data()) + written, &length) != 1
        || written + length != cipherSize) {
        // What was decrypted before the tag check is unverified, so it is wiped and not handed
        // out.
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}
