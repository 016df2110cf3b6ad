#include "cvxPrintFile.h"

#include "lsCommuns.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>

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

QPagedPaintDevice* cvxPrintFile::Writer(const QPageLayout& page, int resolution)
{
    if (mWorking.isEmpty() || mOpenError)
        return nullptr;
    if (!mWriter) {
        mWriter = std::make_unique<QPdfWriter>(&mWorkingFile.Fichier());
        mWriter->setResolution(resolution);
        mWriter->setPageLayout(page);
    }
    return mWriter.get();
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
    // A printer that wrote the file by name told no failure: an empty file was never written.
    if (!mWriter && QFileInfo(mWorking).size() == 0)
        return failed(lsCommuns::kErreurEcritureFichier());
    if (const cvxError error = mWorkingFile.Remplacer())
        return failed(error.detail);
    mWorking.clear();
    return {};
}
