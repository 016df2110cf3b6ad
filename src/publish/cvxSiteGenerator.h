#pragma once

#include "SiteWebClass.h"
#include "cvxError.h"

#include <QImage>
#include <QString>

#include <functional>

// The publishing wizard's fields, as the user left them.
struct cvxPublishFields
{
    QString urlSite;
    QString codeAcces;
    QString repertoireAffiches;
    qint64 tailleAffiches = 150;
    bool forceChmod = false;
    bool htaccess = false;
    QString htIdentifiant;
    QString htMotDePasse;
    bool mysql = false;
    QString dbDatabase;
    QString dbTableFilms; // without the fixed "cvx_" prefix
    QString dbHost;
    QString dbUser;
    QString dbPassword;
    bool inclureSiteWeb = false;

    // Reads and stores the "publication/" keys of a profile.
    [[nodiscard]] static cvxPublishFields FromProfile(const QString& profil);
    void StoreInProfile(const QString& profil) const;
};

// Writes the web site into a local folder: the folders, the text, font and picture files, the
// server configuration file and the site parameters file. Questions go to a callback, log lines
// to a sink; neither opens a window here.
class cvxSiteGenerator
{
public:
    // The answers of the overwrite question.
    enum Remplacer : int
    {
        Replace = 0,
        ReplaceAll = 1,
        Keep = 2
    };

    // Log kinds of the publish window's list.
    enum Kind : int
    {
        Plain = 0,
        Success = 1,
        Error = 2,
        Step = 3,
        Warning = 4
    };

    cvxSiteGenerator();

    QString dossierSite;
    int remplacer = Replace;
    bool depuisPublication = false;
    cvxPublishFields fields;
    SiteWebClass siteWeb;
    QString themesFolder;

    // Asked for an existing file, with its bare name: 0 Replace, 1 Replace all, 2 Cancel.
    std::function<int(const QString& name)> ConfirmationEcrasement;
    // Receives the log lines; lines are sent only when depuisPublication is set.
    std::function<void(qint64 kind, const QString& text)> log;
    // The program's pictures by name ("dot_green", "note0"...).
    std::function<QImage(const QString& name)> picture;

    // The last failure, as the log's error line tells it: the name of the folder or file and the
    // reason, with the file system's error number when it gave one. Empty after a whole run.
    cvxError lastError;

    [[nodiscard]] bool CreerDossier(const QString& name);
    [[nodiscard]] bool CreerFichier(const QString& name, const QString& content, const QString& subFolder);
    [[nodiscard]] bool CreerFichierFonte(const QString& name, const QString& base64, const QString& subFolder);
    [[nodiscard]] bool CreerFichierImage(const QString& name, const QImage& picture, const QString& subFolder);

    // The SQLite site's database file, under "include/": the database name and a random part that
    // keeps the file from being guessed by visitors of a server that ignores ".htaccess". A new
    // generator draws the random part; GenererFichiers keeps the one of the site already in
    // dossierSite, so that the site goes on finding its database.
    QString jetonBase;
    [[nodiscard]] QString NomBaseSQLite() const;
    // "include/<name>.sqlite3", or nothing for a MySQL site.
    [[nodiscard]] QString FichierBaseSQLite() const;

    [[nodiscard]] QString CreerConfigIncPHP() const;
    // Empty when a label key is missing from the template.
    [[nodiscard]] std::optional<QString> CreerParamsInc() const;

    // Writes the whole site into dossierSite (already chosen). True only when every folder and
    // file was created, written or deliberately kept.
    [[nodiscard]] bool GenererFichiers();

    // Text for a PHP double-quoted literal: a backslash before each backslash, double quote and dollar.
    [[nodiscard]] static QString EchappeQuotes(const QString& text);
    // Text for a PHP single-quoted literal: a backslash before each backslash and single quote.
    [[nodiscard]] static QString EchappeQuotesSimples(const QString& text);
    // A printf format that keeps the expected conversions, counted from the left, and turns every
    // other percent sign into "%%".
    [[nodiscard]] static QString FormatSur(const QString& text, const QString& conversions);

    // The sub-folders, the program's own files and pictures of a site.
    [[nodiscard]] static const QStringList& SousDossiers();
    [[nodiscard]] static const QStringList& Images();

private:
    [[nodiscard]] bool ecrireFichier(const QString& name, const QString& subFolder,
                                     const std::function<bool(QIODevice&)>& write);
    [[nodiscard]] bool echec(const QString& name, const QString& reason, qint64 code = 0);
    void ligne(qint64 kind, const QString& text) const;
    // The random part of the database name of the site's configuration in dossierSite, when it
    // names a SQLite database of the same name.
    [[nodiscard]] std::optional<QString> jetonExistant() const;
};
