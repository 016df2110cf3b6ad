#include "cvxMobilePartage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace cvxMobilePartage {

Cible Examiner(const QString& source, const QString& dossier)
{
    const QFileInfo info(source);
    const QFileInfo cible(QDir(dossier).filePath(info.fileName()));
    if (!cible.exists())
        return Cible::Libre;
    if (cible.canonicalFilePath() == info.canonicalFilePath())
        return Cible::MemeFichier;
    return Cible::Existe;
}

bool Copier(const QString& source, const QString& dossier, QString& erreur)
{
    QFile entree(source);
    if (!entree.open(QIODevice::ReadOnly)) {
        erreur = entree.errorString();
        return false;
    }
    QSaveFile sortie(QDir(dossier).filePath(QFileInfo(source).fileName()));
    if (!sortie.open(QIODevice::WriteOnly)) {
        erreur = sortie.errorString();
        return false;
    }
    constexpr qint64 kMorceau = 1 << 20;
    while (!entree.atEnd()) {
        const QByteArray morceau = entree.read(kMorceau);
        if (morceau.isEmpty() && entree.error() != QFileDevice::NoError) {
            erreur = entree.errorString();
            sortie.cancelWriting();
            return false;
        }
        if (sortie.write(morceau) != morceau.size()) {
            erreur = sortie.errorString();
            sortie.cancelWriting();
            return false;
        }
    }
    if (!sortie.commit()) {
        erreur = sortie.errorString();
        return false;
    }
    return true;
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
