#pragma once

#include "cvxError.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// A dictionary of texts that yields its keys in the order they were first stored.
class cvxTextDictionary
{
public:
    void insert(const QString& key, const QString& value);
    void remove(const QString& key);
    void clear() { m_entries.clear(); }
    [[nodiscard]] bool contains(const QString& key) const;
    [[nodiscard]] std::optional<QString> value(const QString& key) const;
    [[nodiscard]] qsizetype size() const { return m_entries.size(); }
    [[nodiscard]] const QList<QPair<QString, QString>>& entries() const { return m_entries; }
    [[nodiscard]] bool operator==(const cvxTextDictionary& other) const = default;

private:
    QList<QPair<QString, QString>> m_entries;
};

// One site template: the choices that shape the generated web site, with its defaults, its file
// "<themes>/<name>/<name>.xml" and its header picture "top.png" beside it.
class SiteWebClass
{
public:
    SiteWebClass();

    void Initialiser();
    // Writes the template file and the header picture into the template's own folder, created when
    // missing. False, with the reason in lastError (also in the system log), when a write failed.
    [[nodiscard]] bool EnregistrerModele(const QString& folder, const QString& name);
    // Reads the template of that name from the themes folder. False, with the model unchanged,
    // when the name is not a plain folder name or the file can't be read.
    [[nodiscard]] bool LireModele(const QString& themesFolder, const QString& name);

    // A template name must stay one direct entry of the themes folder.
    [[nodiscard]] static bool IsValidName(const QString& name);

    QString CodePerso1Titre;
    QString CodePerso1Valeur;
    QString CodePerso2Titre;
    QString CodePerso2Valeur;
    bool DetailBonus = true;
    bool DetailCodePerso1 = false;
    bool DetailCodePerso2 = false;
    bool DetailCommentaires = false;
    bool DetailInformationsSupport = true;
    bool DetailLiens = false;
    QString HautDePageFormat;
    QImage HautDePageImage;
    QString HautDePageTitre;
    cvxTextDictionary Libelles;
    QString LiensTitre;
    cvxTextDictionary LiensURL;
    bool ListeCodePerso1 = false;
    bool ListeCodePerso2 = false;
    bool ListeDatePublication = true;
    bool ListeDernieresEntrees = true;
    qint64 ListeDernieresEntreesNombre = 10;
    bool ListeLiens = false;
    bool ListeNonVus = true;
    bool ListePaginer = true;
    qint64 ListePaginerNombre = 50;
    bool ListePretsEnCours = true;
    QString ListeSecondeColonne;
    QString NomModele;
    QString NomPageIndex;
    bool PiedCopyright = true;
    QString PiedCopyrightLibelle;
    bool PiedMail = false;
    QString PiedMailAdresse;
    QString PiedMailNom;
    QString TitreFenetre;

    cvxError lastError;

    // The seventeen label keys, in the order of the defaults.
    [[nodiscard]] static const QStringList& LabelKeys();
};
