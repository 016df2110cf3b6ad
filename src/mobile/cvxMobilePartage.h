#pragma once

#include "cvxError.h"

#include <QHostAddress>
#include <QList>
#include <QString>

// Handing the mobile file over: a copy into a folder for the phone's file sharing, and the
// address a phone on the local network reaches the server at.
namespace cvxMobilePartage {

enum class Cible
{
    Libre,       // the folder has no mobile file
    Existe,      // the folder holds one: ask before replacing it
    MemeFichier, // the folder is the mobile folder itself: nothing to copy
};
[[nodiscard]] Cible Examiner(const QString& source, const QString& dossier);

// Copies the file into the folder under its own name, through a temporary file renamed over an
// old copy: a failed copy leaves the old one as it was. Empty when it worked, else the file
// system's error number and words.
[[nodiscard]] cvxError Copier(const QString& source, const QString& dossier);

// The first IPv4 address that is not the loopback, else 127.0.0.1.
[[nodiscard]] QString AdresseLocale(const QList<QHostAddress>& adresses);

} // namespace cvxMobilePartage
