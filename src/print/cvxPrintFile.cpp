#include "cvxPrintFile.h"

#include "lsCommuns.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

cvxPrintFile::cvxPrintFile(const QString& target)
    : mTarget(target)
{
    if (!target.isEmpty())
        mWorking = target + QLatin1String(".~") + QString::number(QRandomGenerator::global()->generate(), 36);
}

cvxPrintFile::~cvxPrintFile()
{
    if (!mWorking.isEmpty())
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
    if (!QFileInfo::exists(mWorking))
        return failed(lsCommuns::kErreurEcritureFichier());
    // rename(2) replaces an older file in one step; QFile::rename would not write over it.
    if (std::rename(QFile::encodeName(mWorking).constData(), QFile::encodeName(mTarget).constData()) != 0)
        return failed(qt_error_string(errno));
    mWorking.clear();
    return {};
}
