#pragma once

#include "cvxDatabase.h"

#include <QString>

// Where a profile's film database lies: its eight database settings, and its location mark. The
// program-wide connection and every worker's own connection are made from these.
struct cvxProfileDatabase
{
    QString type; // "RealSQL" for a SQLite file, a MySQL server otherwise
    QString filename;
    QString host;
    qint64 port = 0;
    QString base;
    QString user;
    QString password;
    QString prefix;
    QString emplacement; // "Externe" for a SQLite file outside the data folder

    // The settings of the profile; the empty name means the default profile.
    [[nodiscard]] static cvxProfileDatabase FromPreferences(const QString& profil = {});

    [[nodiscard]] bool isSQLite() const;
    // Whether both settings reach the same films: names compare without regard to letter case;
    // files by what they are (SameFile).
    [[nodiscard]] bool SameDatabase(const cvxProfileDatabase& other) const;
    // Whether both file names reach one file: through a link, a linked
    // folder, a second name ("//", "./", "sub/../") alike, told by its device and inode; by the
    // cleaned names, letter case included, when either is not there.
    [[nodiscard]] bool SameFile(const cvxProfileDatabase& other) const;
    // Whether a connection made from either reaches the same films: a file profile's server
    // settings, which its connection never reads, play no part.
    [[nodiscard]] bool SameConnection(const cvxProfileDatabase& other) const;
    // Connects the object with the eight settings, in the order the connection takes them. The
    // answer alone decides: errorCode and errorMessage are set, saying why, exactly when it is
    // DBOpenError; an old format or flags to repair leave the database open without an error.
    // answerSeconds bounds the wait for a MySQL server's answer to each statement: kLongRun for
    // the runs over a whole collection (import, export, backup), whose statements take longer.
    [[nodiscard]] cvxDatabase::ErrorCodes Connect(cvxDatabase& db, int answerSeconds = cvxDatabase::kUserWaits) const;
};
