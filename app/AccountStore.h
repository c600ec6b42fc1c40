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
    // Appends (account, password) first when the account is not empty, then writes the whole list. False when the
    // list could not be written (the list on disk stays as it was) or a password could not be protected (its
    // account is written without it); the main log says which and why.
    bool Save(const std::string &account, const std::string &password, const std::string &version);
    const std::vector<AccountEntry> &entries() const { return m_entries; }

    static std::vector<std::string> GetAccounts();
    static std::string GetPassword(const std::string &account);
    // Put the account last in the list, with no saved password or with the one given; false, with the list on
    // disk as it was, when the list could not be written, and false too when a password could not be protected
    // and was left out.
    static bool AddAccount(const std::string &account);
    static bool AddAccountPwd(const std::string &account, const std::string &password);
    static bool HasPassword(const std::string &account);

    // No list of accounts comes near this; a bigger file is not read.
    static constexpr qint64 MaxBytes = 1 << 20;

    static QString listPath();
    static QString legacyPath();

private:
    static bool add(const std::string &account, const std::string &password);

    std::vector<AccountEntry> m_entries;
};

// The per-user folder of the client's own files, created when missing; ends with a separator.
QString GetUserDataDir();
