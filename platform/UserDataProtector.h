#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Protects secrets (saved passwords) so that only the current user can read them back: AES-256-GCM under a
// random 32-byte key of this user, kept in a file that only the user may read or write (mode 0600).
//
// A protected value is binary: one version byte (1), a 12-byte random nonce, the ciphertext (as long as the
// input) and the 16-byte authentication tag. The version byte is authenticated with the rest. Callers that store
// it in text encode it themselves.
class UserDataProtector
{
public:
    static constexpr char FormatVersion = 1;
    static constexpr int KeySize = 32;
    static constexpr int NonceSize = 12;
    static constexpr int TagSize = 16;

    // An empty path means defaultKeyPath().
    explicit UserDataProtector(const QString &keyPath = QString());

    // "<config folder>/Tarvo/userdata.key".
    static QString defaultKeyPath();
    QString keyPath() const { return m_keyPath; }

    // The protected form of the bytes; creates the key file (and its folder) on first use. None when no key can
    // be read or created, or when the cipher fails, with the reason in why when given.
    std::optional<QByteArray> protect(const QByteArray &plain, QString *why = nullptr) const;
    // The original bytes; none when the value is not in the format above, was changed in any byte, or was
    // protected under another key, and when there is no key file (none is created).
    std::optional<QByteArray> unprotect(const QByteArray &data) const;
    // Whether the bytes have the form of a protected value (its version byte, room for nonce and tag), whatever
    // key they were protected under.
    static bool hasProtectedForm(const QByteArray &data);

private:
    // Reads the 32-byte key into the buffer; creates it first when asked to and the file does not exist. False,
    // with the reason in why, when there is no key.
    bool loadKey(unsigned char *key, bool create, QString &why) const;

    QString m_keyPath;
};
