#pragma once

#include "cvxError.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>
#include <span>

// A search script read from its XML file: its description, its four sources and the options the
// lookup window offers for it.
class ScriptRecherche
{
public:
    // The socket of a lookup request, and the handler of a cache hit.
    enum class SocketType : qint64
    {
        Liste = 0,
        Detail = 1,
        Image = 2,
    };

    // The download cache of the run: a request's key to the file that holds its complete answer
    // with status 200. Nothing else is recorded, so an error page is never served later.
    static inline QHash<QString, QString> FileCache;
    // The key of a request: its method, its address and what it sends.
    [[nodiscard]] static QString CacheKey(const QString& method, const QString& url, const QByteArray& content = {});

    // Empties every value, then reads them from the file. A file that can't be read or parsed
    // leaves them empty and shows nothing; a failure while the values are read leaves its message
    // in erreurLecture for the window to show.
    void LireScript(const QString& fichier);

    // The display name of a two-letter language code, in French when the interface language
    // text is "Français", else in English; empty for a code outside the table.
    [[nodiscard]] static QString GetCountryLabel(const QString& codeLangue, const QString& langueInterface);

    // "Le fichier de script est incorrect." (the French text is the stored one).
    [[nodiscard]] static QString kFichierScriptIncorrect(const QString& language = {});

    struct Libelles
    {
        const char16_t* code;
        const char16_t* francais;
        const char16_t* anglais;
    };
    // The 186 languages in ascending order of code, and the six script types in their order.
    [[nodiscard]] static std::span<const Libelles> Langues();
    [[nodiscard]] static std::span<const Libelles> TypesScript();

    QString Auteur;
    QString Date;    // as written, JJ/MM/AAAA
    QString DateSQL; // "YYYY-MM-DD 00:00:00", "0000-00-00" without a date
    // The script's own version, "1.0.0" when it states none.
    QString Version;
    QString VersionMini;
    QString Commentaire;
    QString Langue;
    QString Type;
    QString CodeLangue;
    QString URLSite;
    QString NomSite;
    // 0 list request, 1 list analysis, 2 detail request, 3 detail analysis; lines end with CR.
    std::array<QString, 4> Script;
    QString RadioBouton1;
    QString RadioBouton2;
    QString RadioBouton3;
    QString RadioBouton4;
    bool InclureLesRoles = false;
    bool InclureLesNotes = false;

    cvxError erreurLecture;
};
