#include "cvxExportSortie.h"

#include "cvxExportText.h"

cvxExportSortie::cvxExportSortie(const QString& chemin)
    : mCible(chemin)
{
    if (const cvxError erreur = mTravail.Ouvrir(chemin))
        echouer(erreur.detail.isEmpty() ? erreur.text() : erreur.detail);
}

bool cvxExportSortie::Ecrire(const QByteArray& octets)
{
    if (!ok())
        return false;
    mTampon += octets;
    return mTampon.size() < kTampon || vider();
}

cvxError cvxExportSortie::Terminer()
{
    if (ok() && vider())
        if (const cvxError erreur = mTravail.Remplacer())
            echouer(erreur.detail.isEmpty() ? erreur.text() : erreur.detail);
    return mErreur;
}

void cvxExportSortie::echouer(const QString& raison)
{
    mErreur = cvxExportText::Impossible(mCible, raison);
    mTravail.Abandonner();
    mTampon.clear();
}

bool cvxExportSortie::vider()
{
    // Unbuffered: a short write shows at once and never passes for a complete file.
    if (!mTampon.isEmpty() && mTravail.Fichier().write(mTampon) != mTampon.size()) {
        echouer(mTravail.Fichier().errorString());
        return false;
    }
    // The buffer keeps its room for the next bytes.
    mTampon.resize(0);
    return true;
}
