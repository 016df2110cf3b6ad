/*
 * Finds out what the chosen folder already holds, copies the mobile file into it piece by piece,
 * and picks the address shown to the phone. Copier replaces an older copy without asking, so the
 * window calls Examiner first.
 */
#include "cvxMobilePartage.h"

#include "cvxFichierDeTravail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cvxMobilePartage {

Cible Examiner(const QString& source, const QString& dossier)
{
    const QFileInfo info(source);
    const QFileInfo cible(QDir(dossier).filePath(info.fileName()));
    if (!cible.exists())
        return Cible::Libre;
    // Canonical paths have their links resolved, so the mobile folder is recognised through a link
    // too. The test comes after exists() because a missing file has an empty canonical path.
    if (cible.canonicalFilePath() == info.canonicalFilePath())
        return Cible::MemeFichier;
    return Cible::Existe;
}

namespace {

cvxError erreurFichier(const QFileDevice& fichier)
{
    // A short write may leave the device without an error code; UnspecifiedError then keeps the
    // returned code from being 0.
    return {fichier.error() != QFileDevice::NoError ? fichier.error() : QFileDevice::UnspecifiedError,
            {},
            {},
            fichier.errorString()};
}

} // namespace

cvxError Copier(const QString& source, const QString& dossier)
{
    QFile entree(source);
    if (!entree.open(QIODevice::ReadOnly))
        return erreurFichier(entree);
    cvxFichierDeTravail sortie;
    if (const cvxError erreur = sortie.Ouvrir(QDir(dossier).filePath(QFileInfo(source).fileName())))
        return erreur;
    constexpr qint64 kMorceau = 1 << 20;
    while (!entree.atEnd()) {
        const QByteArray morceau = entree.read(kMorceau);
        // An empty read is a failure only when the device reports an error.
        if (morceau.isEmpty() && entree.error() != QFileDevice::NoError)
            return erreurFichier(entree);
        if (sortie.Fichier().write(morceau) != morceau.size())
            return erreurFichier(sortie.Fichier());
    }
    return sortie.Remplacer();
}

QString AdresseLocale(const QList<QHostAddress>& adresses)
{
    for (const QHostAddress& adresse : adresses) {
        if (adresse.protocol() == QAbstractSocket::IPv4Protocol && !adresse.isLoopback())
            return adresse.toString();
    }
    return QStringLiteral("127.0.0.1");
}

} // namespace cvxMobilePartage
