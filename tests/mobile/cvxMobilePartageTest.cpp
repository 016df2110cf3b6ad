/*
 * Copies the exported file to a folder, checks the answers given about that folder before and
 * after, and picks an address for a phone from a list.
 */
#include "cvxMobilePartage.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using cvxMobilePartage::Cible;

TEST(MobileSharing, CopiesReplacesAndKeepsTheOldFileOnFailure)
{
    const QString source = cvxTest::tempPath(QStringLiteral("mobile/cinovaxel_mobile.data"));
    ASSERT_TRUE(cvxTest::writeFile(source, QByteArray(300'000, 'n')));
    const QString dossier = cvxTest::tempPath(QStringLiteral("partage/"));
    const QString cible = dossier + QStringLiteral("cinovaxel_mobile.data");

    EXPECT_EQ(cvxMobilePartage::Examiner(source, dossier), Cible::Libre);
    // Here the folder is the source's own, given without a closing slash, and must be recognised
    // before a copy could overwrite the file with itself.
    EXPECT_EQ(cvxMobilePartage::Examiner(source, cvxTest::tempPath(QStringLiteral("mobile"))), Cible::MemeFichier);
    cvxError erreur = cvxMobilePartage::Copier(source, dossier);
    ASSERT_TRUE(erreur.isEmpty()) << erreur.text().toStdString();
    int exitCode = -1;
    (void)cvxTest::runProgram(QStringLiteral("cmp"), {source, cible}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(cvxMobilePartage::Examiner(source, dossier), Cible::Existe);

    // A full disk half-way: the old copy stays whole and nothing else is left in the folder.
    ASSERT_TRUE(cvxTest::writeFile(cible, QByteArray("old copy")));
    {
        // The limit lies below the 300,000 bytes of the source, so the copy breaks off part-way.
        // The braces end it before the next copy, which has to succeed.
        cvxTest::FileSizeLimit limit(100'000);
        erreur = cvxMobilePartage::Copier(source, dossier);
    }
    EXPECT_FALSE(erreur.isEmpty());
    EXPECT_EQ(cvxTest::readFile(cible), QByteArray("old copy"));
    EXPECT_EQ(QDir(dossier).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("cinovaxel_mobile.data")});

    ASSERT_TRUE(cvxMobilePartage::Copier(source, dossier).isEmpty());
    EXPECT_EQ(cvxTest::readFile(cible).size(), 300'000);
}

TEST(MobileSharing, AddressAPhoneCanReach)
{
    // Loopback and link-local addresses are passed over in favour of a later one that another
    // device can reach; with nothing else to offer, or an empty list, the answer is the IPv4
    // loopback.
    const struct
    {
        QList<QHostAddress> adresses;
        const char* expected;
    } cases[] = {
        {{QHostAddress::LocalHost, QHostAddress(QStringLiteral("192.168.1.20"))}, "192.168.1.20"},
        {{QHostAddress::LocalHostIPv6, QHostAddress(QStringLiteral("fe80::1")),
          QHostAddress(QStringLiteral("10.0.0.5"))},
         "10.0.0.5"},
        {{QHostAddress::LocalHost}, "127.0.0.1"},
        {{}, "127.0.0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cvxMobilePartage::AdresseLocale(c.adresses), QLatin1String(c.expected));
}

} // namespace
