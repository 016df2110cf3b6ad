#pragma once

#include "cvxTexts.h"

// Texts of the database layer and of the windows that work on the database or on search scripts.
namespace lscvxDB {
CVX_TEXT(lscvxDB, kAJour, "Up to date")
CVX_TEXT(lscvxDB, kAncienFormat, "This Cinovaxel database is in old format")
CVX_TEXT(lscvxDB, kAttentionSauvegardeErreur, "WARNING : The backup could not be performed")
CVX_TEXT(lscvxDB, kErreurLorsDeLaMiseAJour, "Error while updating")
// A connection refused because a film's Out, Seen or Lent flag holds neither yes nor no.
CVX_TEXT(lscvxDB, kIntegriteIncorrecte,
         "The database failed its integrity check: the 'Out', 'Seen' or 'Lent' mark of some movies is damaged. "
         "The database must be updated before continuing")
CVX_TEXT(lscvxDB, kLaBaseAEteMiseAJour, "Database updated")
CVX_TEXT(lscvxDB, kLaBaseAEteRestauree, "Database has been restored")
CVX_TEXT(lscvxDB, kLaBaseAEteSauvegardeeDans, "The database was backuped in %1")
CVX_TEXT(lscvxDB, kLaBaseDoitEtreMiseAJour, "The database must be updated before continuing")
CVX_TEXT(lscvxDB, kLesTablesCinovaxel, "Table '%1' has been saved as '%2'")
CVX_TEXT(lscvxDB, kMettreAJour, "Update")
CVX_TEXT(lscvxDB, kRestaurationImpossible, "Can't restore database")
CVX_TEXT(lscvxDB, kTousLesCriteresSuivants, "All the following criteria")
CVX_TEXT(lscvxDB, kUnDesCriteresSuivants, "One of the following criteria")
CVX_TEXT(lscvxDB, kUnknownParameter, "Unknown parameter")
// Creating a database in a file that already holds a collection would wipe it.
CVX_TEXT(lscvxDB, kLeFichierContientDejaDesFilms, "The file '%1' already holds films")
// SQLite opens no profile whose journal (or WAL, or its index) is a symbolic link, and says only
// that it can't open the file.
CVX_TEXT(lscvxDB, kCompagnonEstUnLien, "'%1' is a symbolic link: a profile's journal must be a file of its own")
// The MySQL server dropped the connection and connecting again failed.
CVX_TEXT(lscvxDB, kConnexionServeurPerdue, "The connection to the MySQL server was lost and could not be made again")
// A read or write that the MySQL server left without an answer (stopped, or swamped).
CVX_TEXT(lscvxDB, kServeurSansReponse, "The MySQL server did not answer within %1 seconds")
// The wait window of a wait outside a run that lasts, by what it waits for.
CVX_TEXT(lscvxDB, kAttenteServeur, "Waiting for the MySQL server to answer…")
CVX_TEXT(lscvxDB, kAttenteFilmTenu, "Waiting for a movie another connection to the MySQL server holds…")
CVX_TEXT(lscvxDB, kAttenteFichierTenu, "Waiting for the database file another program holds…")
// A server that did not answer earlier in the same command, which is not asked again.
CVX_TEXT(lscvxDB, kServeurToujoursMuet, "The MySQL server is still not answering")
// A write that waited for a row another connection to the server holds (SELECT ... FOR UPDATE).
CVX_TEXT(lscvxDB, kFilmTenu,
         "Another connection to the MySQL server holds this movie: it was not changed. Try again once it lets it go.")
// A read that waited for a table another connection to the server locked (LOCK TABLES ... WRITE).
CVX_TEXT(lscvxDB, kTableTenue,
         "Another connection to the MySQL server has locked the movies' table: it could not be read. Try again once "
         "it lets it go.")
// Asked of a connection while one of its own statements waits (what the wait's turn ran).
CVX_TEXT(lscvxDB, kConnexionDansUnAppel,
         "The database is still busy with another request of the program: try again once it is done.")
// A SQLite file that another program (a sqlite3 shell, a backup) holds beyond the wait for it.
CVX_TEXT(lscvxDB, kFichierTenu, "Another program holds the database file. Try again once it lets it go.")
// A film's read and write that found it no longer there, or its ID on more than one row.
CVX_TEXT(lscvxDB, kFilmIntrouvable, "This movie is no longer in the database")
CVX_TEXT(lscvxDB, kIDPartage, "Several movies share this ID in the database: none of them was changed")
CVX_TEXT(lscvxDB, kAfficheNonEnregistrable, "The poster could not be saved as JPEG")
// A restore keeps the database's current content (in a trash, or beside it) before it replaces it,
// or does not restore; and what SQLite refuses of a restore, in words.
CVX_TEXT(lscvxDB, kCopieNullePart,
         "A copy of the current database could not be kept anywhere (%1): the database has not been restored.")
// One place where that copy could not be kept, and why.
CVX_TEXT(lscvxDB, kCopieRefuseeCorbeille, "the trash %1: %2")
CVX_TEXT(lscvxDB, kCopieRefuseeACote, "beside it, in %1: %2")
CVX_TEXT(lscvxDB, kCorbeilleRefuse, "the trash did not take it")
// A restore that failed once the copy was kept: the transaction left the database as it was.
CVX_TEXT(lscvxDB, kBaseInchangee, "%1: the database has not been restored, it is unchanged.")
CVX_TEXT(lscvxDB, kTaillesDePagesDifferentes,
         "This backup can't replace the database while the database is in WAL mode: their pages are of different "
         "sizes (%1 and %2 bytes).")
CVX_TEXT(lscvxDB, kFichierIllisible, "The file '%1' can't be read")
CVX_TEXT(lscvxDB, kBaseNonModifiable, "The database file '%1' can't be written")
CVX_TEXT(lscvxDB, kSauvegardeEnDeuxFichiers,
         "Part of '%1' is in '%2' beside it, which can't be read where they lie: copy both into a folder you can "
         "write to and restore from there.")
} // namespace lscvxDB
