#include "cvxPrintFile.h"

#include "lsCommuns.h"

#include <QFile>
#include <QFileInfo>

cvxPrintFile::cvxPrintFile(const QString& target)
    : mTarget(target)
{
    if (target.isEmpty())
        return;
    mOpenError = mWorkingFile.Ouvrir(target);
    // Without a working file of its own the run still writes under a working name, and the error
    // is told at the end.
    mWorking = mOpenError ? cvxFichierDeTravail::NomDeTravail(target) : mWorkingFile.Chemin();
}

cvxPrintFile::~cvxPrintFile()
{
    if (mOpenError && !mWorking.isEmpty())
        QFile::remove(mWorking);
}

cvxError cvxPrintFile::Keep()
{
    if (mWorking.isEmpty())
        return {};
    const auto failed = [this](const QString& detail) {
        return cvxError{1, lsCommuns::kErreur(),
                        lsCommuns::kImpossibleDEnregistrer().arg(QFileInfo(mTarget).fileName()), detail};
    };
    if (mOpenError)
        return failed(mOpenError.detail);
    // The printer writes into the file made for it: an empty one was never written.
    if (QFileInfo(mWorking).size() == 0)
        return failed(lsCommuns::kErreurEcritureFichier());
    if (const cvxError error = mWorkingFile.Remplacer())
        return failed(error.detail);
    mWorking.clear();
    return {};
}
