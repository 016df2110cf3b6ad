#pragma once

#include "cvxPictures.h"

#include <QPixmap>

// The picture of a built-in row of the side panel (rows 1 to 4); none for the others.
[[nodiscard]] inline QPixmap cvxLibrarieIcon(qint64 row)
{
    switch (row) {
    case 1:
        return cvxPictures::Librairie_TousMesFilms();
    case 2:
        return cvxPictures::Librairie_FilmsNonVus();
    case 3:
        return cvxPictures::Librairie_PretEnCours();
    case 4:
        return cvxPictures::Librairie_DerniersAjouts();
    default:
        return {};
    }
}
