// The workgroup file: one line per account, "user-hex salt-hex rounds hash-hex" after a
// header line. The user name is kept as hex so that the file stays plain ASCII whatever it
// holds; the password only as an iterated salted hash.

#include "platform/dao/dao.h"

#include "platform/dao/dao_text.h"
#include "platform/files/files.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <optional>
#include <sstream>

namespace dao::workgroup {

namespace {

constexpr const char *kHeader = "TRIVOX-WORKGROUP 1";
constexpr int kRounds = 20000;

// Account names compare without regard to case, passwords exactly.
QByteArray userKey(const std::string &user)
{
    const std::string lowered = detail::lower(user);
    return QByteArray(lowered.data(), static_cast<qsizetype>(lowered.size())).toHex();
}

QByteArray passwordHash(const QByteArray &salt, const std::string &password, int rounds)
{
    const QByteArray secret(password.data(), static_cast<qsizetype>(password.size()));
    QByteArray digest = QCryptographicHash::hash(salt + secret, QCryptographicHash::Sha256);
    for (int i = 1; i < rounds; ++i)
        digest = QCryptographicHash::hash(digest + salt + secret, QCryptographicHash::Sha256);
    return digest;
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

void createFile(const std::string &path, const std::vector<Account> &accounts)
{
    std::ostringstream out;
    out << kHeader << "\r\n";
    for (const Account &account : accounts) {
        QByteArray salt(16, '\0');
        for (qsizetype i = 0; i < salt.size(); ++i)
            salt[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
        out << userKey(account.user).toStdString() << ' ' << salt.toHex().toStdString() << ' '
            << kRounds << ' '
            << passwordHash(salt, account.password, kRounds).toHex().toStdString() << "\r\n";
    }
    const files::WriteResult written = files::writeBytesAtomic(path, out.str());
    if (!written)
        throw detail::error(written.written      ? errDisk
                            : written.diskFull() ? errDiskFull
                                                 : errReservedWorkgroup);
}

bool check(const std::string &path, const Account &account)
{
    // Read as every file is: one that is not a regular file is refused, never waited on.
    const std::optional<std::string> bytes = files::readBytes(path);
    if (!bytes)
        return false;
    std::istringstream file(*bytes);
    std::string line;
    if (!std::getline(file, line) || line.rfind(kHeader, 0) != 0)
        return false;
    const QByteArray user = userKey(account.user);
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string userHex;
        std::string saltHex;
        int rounds = 0;
        std::string hashHex;
        if (!(fields >> userHex >> saltHex >> rounds >> hashHex) || rounds < 1
            || rounds > 10000000)
            continue;
        if (QByteArray::fromStdString(userHex) != user)
            continue;
        const QByteArray salt = QByteArray::fromHex(QByteArray::fromStdString(saltHex));
        const QByteArray stored = QByteArray::fromHex(QByteArray::fromStdString(hashHex));
        return sameBytes(passwordHash(salt, account.password, rounds), stored);
    }
    return false;
}

} // namespace dao::workgroup
