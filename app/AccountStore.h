#pragma once

#include <QString>

#include <string>
#include <vector>

// The accounts that signed in on this computer, per user, and the passwords their owners chose to save.
// Kept in "rec_userlist.json" of the per-user folder; the older "option1.json" (the last login only) is read
// while that file does not exist and is never written. Saved passwords are stored protected for the current
// user, never in the clear. Nothing is cached: every operation reads the file again.
class AccountStore
{
public:
    struct AccountEntry
    {
        std::string account; // UTF-8
        std::string password; // UTF-8; empty = no saved password
    };

    // An empty list followed by Load.
    AccountStore();

    // Fills the list from the file; false, with the list unchanged, when the file cannot be opened.
    bool Load();
    // What a save left out, and the folder at fault; true when everything was kept.
    struct Kept
    {
        enum class Lost {
            Nothing,
            // The list could not be written; the list on disk stays as it was. folder is the list's.
            List,
            // The list was written, but a password could not be protected and was left out. folder is that of the
            // key that protects passwords.
            Password,
        };
        Lost lost = Lost::Nothing;
        QString folder;

        explicit operator bool() const { return lost == Lost::Nothing; }
    };

    // Appends (account, password) first when the account is not empty, then writes the whole list. What was left
    // out, if anything (see Kept); the main log says why.
    Kept Save(const std::string &account, const std::string &password, const std::string &version);
    const std::vector<AccountEntry> &entries() const { return m_entries; }

    static std::vector<std::string> GetAccounts();
    static std::string GetPassword(const std::string &account);
    // Put the account last in the list, with no saved password or with the one given; what was left out, as Save.
    static Kept AddAccount(const std::string &account);
    static Kept AddAccountPwd(const std::string &account, const std::string &password);
    static bool HasPassword(const std::string &account);

    // No list of accounts comes near this; a bigger file is not read.
    static constexpr qint64 MaxBytes = 1 << 20;

    static QString listPath();
    static QString legacyPath();

private:
    static Kept add(const std::string &account, const std::string &password);

    std::vector<AccountEntry> m_entries;
};

// The per-user folder of the client's own files, created when missing; ends with a separator.
QString GetUserDataDir();
