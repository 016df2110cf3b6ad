#pragma once

#include "cvxVersion.h"

#include <QString>

// A build's version: the running program's unless made otherwise. A development build (stage 2)
// adds its build number.
struct cvxBuildInfo
{
    static constexpr int kStadeDeveloppement = 2;

    QString versionCourte = QString::fromLatin1(cvxVersion::kShortVersion);
    int stade = cvxVersion::kStageCode;
    qint64 numeroNonRelease = cvxVersion::kNonReleaseVersion;

    [[nodiscard]] bool Developpement() const { return stade == kStadeDeveloppement; }
    // The short version, followed in a development build by "." and the build number.
    [[nodiscard]] QString VersionText() const
    {
        return cvxVersion::VersionText(versionCourte, stade, numeroNonRelease);
    }
};
