/*
 * Writes a PHP site into dossierSite from the publication fields, a site template and the
 * program's embedded resources. GenererFichiers drives the run: it recovers the database token of
 * an earlier generation, makes the folders, writes the API and its settings, then adds the web
 * pages if they are wanted. Text, fonts and pictures all reach the disk through ecrireFichier,
 * which settles what happens to an existing file. The first failure passes through echec, which
 * fills lastError and ends the run; files written before it stay where they are.
 */
#include "cvxSiteGenerator.h"

#include "MPref2.h"
#include "cvxFichierDeTravail.h"
#include "lsCommuns.h"
#include "lsDB.h"
#include "lsPublication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

// Kept outside the unnamed namespace because Q_INIT_RESOURCE can't be used inside a namespace. The
// two readers below call it before each read, so neither depends on the other having run first.
static void initPublishResources()
{
    Q_INIT_RESOURCE(publish);
    Q_INIT_RESOURCE(sitelib);
}

namespace {

// The generated PHP settings end their lines with a lone carriage return, which PHP takes as a
// line end. The "//" comment lines in CreerParamsInc depend on it: without a line end they would
// swallow the assignment that follows.
const QString kCR = QStringLiteral("\r");

// A resource that can't be opened gives an empty text, not an error, so a caller can't tell it
// from an empty resource.
QString resourceText(const QString& path)
{
    initPublishResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Fonts are read through this and not through resourceText, because decoding binary data as UTF-8
// would alter it.
QByteArray resourceBytes(const QString& path)
{
    initPublishResources();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVariant counts a non-empty string other than "0" and "false" as true, so "no" would turn an
// option on. Here a string must be "true", in any letter case, or "1".
bool toBool(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString().compare(u"true", Qt::CaseInsensitive) == 0 || value.toString() == u"1";
    return value.toBool();
}

} // namespace

// Reads the values that StoreInProfile writes, under the same "publication/" keys; a key renamed
// in one has to be renamed in the other.
cvxPublishFields cvxPublishFields::FromProfile(const QString& profil)
{
    auto text = [&profil](const char* key) {
        return MPref2::PreferencesGetProfilValue(QStringLiteral("publication/") + QLatin1String(key), profil)
            .toString();
    };
    auto flag = [&profil](const char* key) {
        return toBool(MPref2::PreferencesGetProfilValue(QStringLiteral("publication/") + QLatin1String(key), profil));
    };
    cvxPublishFields f;
    f.urlSite = text("url_site_publication");
    f.repertoireAffiches = text("repertoire_affiches");
    f.codeAcces = text("code_acces");
    f.htaccess = flag("htaccess");
    f.htIdentifiant = text("ht_identifiant");
    f.htMotDePasse = text("ht_motdepasse");
    f.dbHost = text("db_host");
    f.dbDatabase = text("db_database");
    // A missing or unknown type means SQLite, since only the exact word "mysql" selects MySQL.
    f.mysql = text("db_type") == u"mysql";
    f.dbUser = text("db_user");
    f.dbPassword = text("db_password");
    f.dbTableFilms = text("db_table_films");
    f.forceChmod = flag("force_chmod");
    // The size is stored as text; an empty or non-numeric value becomes 0.
    f.tailleAffiches = text("taille_affiches").toLongLong();
    // This choice is derived, not stored: the web pages are included at first while the profile
    // has no site address, and left out once it has one.
    f.inclureSiteWeb = f.urlSite.isEmpty();
    return f;
}

// Writes each field except inclureSiteWeb, which FromProfile works out again from the address.
void cvxPublishFields::StoreInProfile(const QString& profil) const
{
    auto set = [&profil](const char* key, const QVariant& value) {
        MPref2::PreferencesSetProfilValue(QStringLiteral("publication/") + QLatin1String(key), value, profil);
    };
    set("url_site_publication", urlSite);
    set("repertoire_affiches", repertoireAffiches);
    set("code_acces", codeAcces);
    set("htaccess", htaccess);
    set("ht_identifiant", htIdentifiant);
    set("ht_motdepasse", htMotDePasse);
    set("db_host", dbHost);
    set("db_database", dbDatabase);
    set("db_type", mysql ? QStringLiteral("mysql") : QStringLiteral("sqlite"));
    set("db_user", dbUser);
    set("db_password", dbPassword);
    set("db_table_films", dbTableFilms);
    set("taille_affiches", QString::number(tailleAffiches));
    set("force_chmod", forceChmod);
}

cvxSiteGenerator::cvxSiteGenerator()
{
    // Each 64-bit number is padded to 16 hexadecimal digits, so 0xab becomes "00000000000000ab"
    // and two of them make exactly 32. Without the padding a small number would shorten the token,
    // and jetonExistant would refuse it at the next generation.
    const auto random = [] {
        return QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
    };
    jetonBase = random() + random();
}

// With the database "films" the name is "films_" followed by the 32 digits. jetonExistant takes
// the name apart the same way, so the separator must match in both.
QString cvxSiteGenerator::NomBaseSQLite() const
{
    return fields.dbDatabase + u'_' + jetonBase;
}

// The path is relative to the site's folder, and empty for MySQL, which has no database file.
QString cvxSiteGenerator::FichierBaseSQLite() const
{
    return fields.mysql ? QString() : QStringLiteral("include/") + NomBaseSQLite() + QStringLiteral(".sqlite3");
}

// Finds the token in the settings file of an earlier generation. Without it, generating again into
// the same folder would name a new database and the site would no longer open the one holding its
// films. Nothing is returned when the file is absent or doesn't fit, and the token drawn by the
// constructor then stays in use.
std::optional<QString> cvxSiteGenerator::jetonExistant() const
{
    QFile file(QDir(dossierSite).filePath(QStringLiteral("include/config.inc.php")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 1 MiB is read, so an unexpectedly large file can't fill the memory.
    const QString text = QString::fromUtf8(file.read(1 << 20));
    // The members as CreerConfigIncPHP writes them: single-quoted, with \\ and \' escapes.
    auto member = [&text](const char* name) -> std::optional<QString> {
        // The capture runs to the first quote without a backslash before it: from 'l\'ete' it
        // takes l\'ete. The spacing must stay the same as in CreerConfigIncPHP, or the earlier
        // token is no longer found.
        const QRegularExpression line(QStringLiteral("public \\$") + QLatin1String(name) +
                                      QStringLiteral(" = '((?:[^'\\\\]|\\\\.)*)';"));
        const auto m = line.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        QString value = m.captured(1);
        // Each backslash is dropped and the character after it kept, in a single pass, so l\'ete
        // becomes l'ete and a doubled backslash becomes one.
        static const QRegularExpression escape(QStringLiteral("\\\\(.)"));
        return value.replace(escape, QStringLiteral("\\1"));
    };
    const auto type = member("DB_TYPE");
    const auto name = member("DB_NAME");
    const QString prefix = fields.dbDatabase + u'_';
    // The token is reused only for SQLite and for the same database name. After a rename from
    // "films" to "videos" the prefix no longer fits and the site gets a new database file.
    if (!type || *type != u"sqlite" || !name || !name->startsWith(prefix))
        return std::nullopt;
    const QString jeton = name->mid(prefix.size());
    // Only the exact form made by the constructor is accepted, so a name edited by hand doesn't
    // end up in the database's path.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    return hex.match(jeton).hasMatch() ? std::optional<QString>(jeton) : std::nullopt;
}

const QStringList& cvxSiteGenerator::SousDossiers()
{
    // Only "rest" and "include" receive files when the web pages are left out; the other folders
    // are still made, and stay empty if they are new.
    static const QStringList folders = {QStringLiteral("css"), QStringLiteral("img"),  QStringLiteral("include"),
                                        QStringLiteral("js"),  QStringLiteral("rest"), QStringLiteral("fonts")};
    return folders;
}

const QStringList& cvxSiteGenerator::Images()
{
    // Gives 14 names: three dots and note0 to note10. Each serves both as the key passed to the
    // picture callback and, with ".png" added, as the file's name.
    static const QStringList pictures = [] {
        QStringList names = {QStringLiteral("dot_green"), QStringLiteral("dot_orange"),
                             QStringLiteral("dot_green_orange")};
        for (int i = 0; i <= 10; ++i)
            names.append(QStringLiteral("note%1").arg(i));
        return names;
    }();
    return pictures;
}

// Prepares a text for a double-quoted PHP string, where a bare dollar sign would start a variable:
// 5$ "net" becomes 5\$ \"net\". Going through the characters once keeps the added backslashes from
// being escaped again.
QString cvxSiteGenerator::EchappeQuotes(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"' || c == u'$')
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

// In a single-quoted PHP string only the backslash and the apostrophe need escaping. A dollar sign
// must stay bare here, because PHP would keep the backslash before it as part of the value.
QString cvxSiteGenerator::EchappeQuotesSimples(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'\'')
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

// Makes a label usable as a PHP format. The expected conversions pass in their order and other
// percent signs are doubled to be printed as they are. With "d", the text "100% of %d, %s" becomes
// "100%% of %d, %%s". This matters because PHP's formatting fails when a format asks for more
// values than it is given; asking for fewer is harmless.
QString cvxSiteGenerator::FormatSur(const QString& text, const QString& conversions)
{
    QString out;
    qsizetype expected = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'%') {
            out.append(text.at(i));
            continue;
        }
        // A percent sign at the very end has a null character as its successor, which matches no
        // conversion, so it is doubled.
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (next == u'%') {
            out.append(QStringLiteral("%%"));
            ++i;
        } else if (expected < conversions.size() && next == conversions.at(expected)) {
            out.append(u'%').append(next);
            ++expected;
            ++i;
        } else {
            // i is not moved past the next character, which is handled in its own turn.
            out.append(QStringLiteral("%%"));
        }
    }
    return out;
}

// Lines are dropped unless the generation was started from publishing and a log is set. A failure
// is still readable in lastError then.
void cvxSiteGenerator::ligne(qint64 kind, const QString& text) const
{
    if (depuisPublication && log)
        log(kind, text);
}

// Returns false in every case, so that a caller can report and leave in one statement. lastError
// is filled first and the logged line is taken from it, so both say the same.
bool cvxSiteGenerator::echec(const QString& name, const QString& reason, qint64 code)
{
    const QString texte =
        lsCommuns::kImpossibleDEnregistrer().replace(QStringLiteral("%1"), name) + QStringLiteral(" (") + reason + u')';
    lastError = {code, {}, texte, {}};
    ligne(Error, lastError.text());
    return false;
}

// A folder already there counts as success, which lets a site be generated again in place.
bool cvxSiteGenerator::CreerDossier(const QString& name)
{
    const QString path = QDir(dossierSite).filePath(name);
    const QFileInfo info(path);
    if (info.isDir()) {
        ligne(Plain, lsPublication::kDossierGenereExisteDeja().replace(QStringLiteral("%1"), name));
        return true;
    }
    // A link whose target is gone doesn't "exist" for QFileInfo, though it still occupies the
    // name; hence the separate link test.
    if (info.exists() || info.isSymLink())
        return echec(name, QStringLiteral("a file of that name is in the way"));
    // mkdir makes one level only, so dossierSite must exist before the run.
    if (!QDir(dossierSite).mkdir(name))
        return echec(name, QStringLiteral("the folder can't be created"));
    ligne(Success, lsPublication::kDossierCree().replace(QStringLiteral("%1"), name));
    return true;
}

// The callback receives the opened file and returns false if its content can't be written whole.
// True means that the run may go on, which includes an existing file the user chose to keep.
bool cvxSiteGenerator::ecrireFichier(const QString& name, const QString& subFolder,
                                     const std::function<bool(QIODevice&)>& write)
{
    const QDir folder(subFolder.isEmpty() ? dossierSite : QDir(dossierSite).filePath(subFolder));
    const QString path = folder.filePath(name);
    const QFileInfo info(path);
    if (info.isDir())
        return echec(name, QStringLiteral("a folder of that name is in the way"));
    if (info.exists()) {
        // ReplaceAll holds for the rest of the run; after another answer the question comes back
        // at the next existing file. With no callback set, existing files are replaced.
        if (remplacer != ReplaceAll)
            remplacer = ConfirmationEcrasement ? ConfirmationEcrasement(name) : Replace;
        if (remplacer == Keep) {
            ligne(Warning, cvxPublishTexts::fichierGenereExisteDeja().replace(QStringLiteral("%1"), name));
            return true;
        }
    }
    cvxFichierDeTravail file;
    if (const cvxError erreur = file.Ouvrir(path))
        return echec(name, erreur.detail, erreur.code);
    if (!write(file.Fichier())) {
        // Text and code are taken before Abandonner, since giving up the file could clear them.
        const QString reason = file.Fichier().errorString();
        const qint64 code = file.Fichier().error();
        file.Abandonner();
        return echec(name, reason.isEmpty() ? QStringLiteral("the content can't be written") : reason, code);
    }
    if (const cvxError erreur = file.Remplacer())
        return echec(name, erreur.detail, erreur.code);
    ligne(Success, cvxPublishTexts::fichierCree().replace(QStringLiteral("%1"), name));
    return true;
}

bool cvxSiteGenerator::CreerFichier(const QString& name, const QString& content, const QString& subFolder)
{
    // The size is compared in bytes after the UTF-8 conversion, as accented letters take more than
    // one; a partial write then counts as a failure.
    const QByteArray bytes = content.toUtf8();
    return ecrireFichier(name, subFolder, [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); });
}

bool cvxSiteGenerator::CreerFichierFonte(const QString& name, const QString& base64, const QString& subFolder)
{
    // The strict option matters: by default Qt skips invalid characters and would return a damaged
    // font. Decoding comes before the file is opened, so bad content leaves an existing font
    // untouched.
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return echec(name, QStringLiteral("the font's content is not base64"));
    const QByteArray bytes = *decoded;
    return ecrireFichier(name, subFolder, [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); });
}

bool cvxSiteGenerator::CreerFichierImage(const QString& name, const QImage& image, const QString& subFolder)
{
    // Refused before a file is opened, so a missing picture doesn't replace an existing one.
    if (image.isNull())
        return echec(name, QStringLiteral("no picture"));
    // PNG is lossless: the 80 affects compression, not the look of the picture.
    return ecrireFichier(name, subFolder, [&image](QIODevice& file) { return image.save(&file, "PNG", 80); });
}

// jetonExistant parses these lines at the next generation, so the member names, the spaces and the
// quoting form a format shared by the two methods.
QString cvxSiteGenerator::CreerConfigIncPHP() const
{
    auto member = [](const char* name, const QString& value) -> QString {
        return QStringLiteral("\t\tpublic $") + QLatin1String(name) + QStringLiteral(" = '") +
               EchappeQuotesSimples(value) + QStringLiteral("';") + kCR;
    };
    QString text = QStringLiteral("<?php") + kCR + QStringLiteral("\tclass CONFIG {") + kCR;
    text += member("DB_TYPE", fields.mysql ? QStringLiteral("mysql") : QStringLiteral("sqlite"));
    text += member("DB_SERVER", fields.dbHost);
    text += member("DB_USER", fields.dbUser);
    // A SQLite site logs in nowhere: its file keeps no password that a read of it could give away.
    text += member("DB_PASSWORD", fields.mysql ? fields.dbPassword : QString());
    text += member("DB_NAME", fields.mysql ? fields.dbDatabase : NomBaseSQLite());
    // The prefix belongs to the site's table name only: a field value of "films" is written as
    // "cvx_films".
    text += member("DB_TABLE", QStringLiteral("cvx_") + fields.dbTableFilms);
    text += member("API_ACCESS_CODE", fields.codeAcces);
    text += member("API_VERSION", QStringLiteral("1.1.0"));
    text += member("POSTERS_DIRECTORY", fields.repertoireAffiches);
    text += QStringLiteral("\t}") + kCR + QStringLiteral("?>") + kCR;
    return text;
}

// Builds the PHP variables that describe the template, or nothing when one of its labels is
// absent.
std::optional<QString> cvxSiteGenerator::CreerParamsInc() const
{
    const SiteWebClass& s = siteWeb;
    // This has to come first: label() below reads the value without testing for it, so each label
    // used further down must also be among LabelKeys().
    for (const QString& key : SiteWebClass::LabelKeys()) {
        if (!s.Libelles.contains(key))
            return std::nullopt;
    }
    auto label = [&s](const char* key) {
        return *s.Libelles.value(QLatin1String(key));
    };
    QString t;
    // Adds the line as it stands, so a caller that inserts template text must escape it
    // beforehand; textLine does that itself.
    auto fixed = [&t](const QString& line) {
        t += line + kCR;
    };
    auto textLine = [&t](const char* var, const QString& value) {
        t += u'$' + QLatin1String(var) + QStringLiteral(" = \"") + EchappeQuotes(value) + QStringLiteral("\";") + kCR;
    };
    auto flagLine = [&t](const char* var, bool value) {
        t += u'$' + QLatin1String(var) + (value ? QStringLiteral(" = true;") : QStringLiteral(" = false;")) + kCR;
    };
    auto numberLine = [&t](const char* var, qint64 value) {
        t += u'$' + QLatin1String(var) + QStringLiteral(" = ") + QString::number(value) + u';' + kCR;
    };
    // One word serves as both the label's key and the PHP variable's name, so renaming either
    // breaks the link between them.
    auto labelLine = [&](const char* var) {
        textLine(var, label(var));
    };

    fixed(QStringLiteral("<?php"));
    fixed({});
    fixed(QStringLiteral("// --- Header ---"));
    textLine("window_title", s.TitreFenetre);
    flagLine("show_title", s.HautDePageFormat != u"Image");
    textLine("title_label", s.HautDePageTitre);
    fixed({});
    fixed(QStringLiteral("// --- Navbar ---"));
    for (const char* var : {"navbar_title", "navbar_active_title", "navbar_search_by", "navbar_search", "navbar_go"})
        labelLine(var);
    fixed({});
    fixed(QStringLiteral("// --- Database labels ---"));
    // The keys on the left are fixed names and don't follow the language; only the texts on the
    // right do.
    const QList<QPair<QString, QString>> fieldLabels = {{QStringLiteral("TitreVF"), lsDB::kDBTitreVF()},
                                                        {QStringLiteral("TitreVO"), lsDBDetail::kDBDetailTitreVO()},
                                                        {QStringLiteral("Genre"), lsDB::kDBGenre()},
                                                        {QStringLiteral("Acteurs"), lsDB::kDBActeurs()},
                                                        {QStringLiteral("Realisateurs"), lsDB::kDBRealisateurs()},
                                                        {QStringLiteral("Commentaires"), lsDB::kDBCommentaires()},
                                                        {QStringLiteral("Bonus"), lsDB::kDBBonus()},
                                                        {QStringLiteral("Reference"), lsDB::kDBReference()},
                                                        {QStringLiteral("Duree"), lsDB::kDBDuree()},
                                                        {QStringLiteral("Annee"), lsDB::kDBAnnee()},
                                                        {QStringLiteral("Synopsis"), lsDB::kDBSynopsis()},
                                                        {QStringLiteral("Support"), lsDB::kDBSupport()},
                                                        {QStringLiteral("NombreSupport"), lsDB::kDBNombreSupport()},
                                                        {QStringLiteral("Langues"), lsDB::kDBLangues()},
                                                        {QStringLiteral("SousTitres"), lsDB::kDBSousTitres()},
                                                        {QStringLiteral("Audio"), lsDB::kDBAudio()},
                                                        {QStringLiteral("Zone"), lsDB::kDBZone()},
                                                        {QStringLiteral("Edition"), lsDB::kDBEdition()}};
    QStringList entries;
    for (const auto& [column, text] : fieldLabels)
        entries.append(u'"' + EchappeQuotes(column) + QStringLiteral("\" => \"") + EchappeQuotes(text) + u'"');
    fixed(QStringLiteral("$field_labels = array( ") + entries.join(QStringLiteral(", ")) + QStringLiteral(" );"));
    fixed({});
    fixed(QStringLiteral("// --- Movie list ---"));
    textLine("second_column", s.ListeSecondeColonne);
    flagLine("show_lent", s.ListePretsEnCours);
    flagLine("show_not_seen", s.ListeNonVus);
    textLine("movie_not_seen", lsSiteWeb::kFilmNonVisionne());
    textLine("movie_lent", lsCommuns::kPretsEnCours());
    textLine("movie_not_seen_and_lent", lsSiteWeb::kPreteNonVisionne());
    fixed({});
    flagLine("paginate", s.ListePaginer);
    numberLine("nb_record_per_page", s.ListePaginerNombre);
    textLine("next_page", lsCommuns::kSuivant());
    textLine("previous_page", lsCommuns::kPrecedent());
    fixed({});
    labelLine("no_result");
    labelLine("result_for_search");
    labelLine("contains");
    fixed({});
    fixed(QStringLiteral("// --- Movie detail ---"));
    labelLine("navbar_detail_title");
    flagLine("show_comments", s.DetailCommentaires);
    flagLine("show_features", s.DetailBonus);
    labelLine("show_trailer");
    labelLine("show_media");
    fixed({});
    fixed(QStringLiteral("// --- Sidebar ---"));
    fixed(QStringLiteral("// Latest addition (List page)"));
    flagLine("show_latest", s.ListeDernieresEntrees);
    numberLine("max_latest", s.ListeDernieresEntreesNombre);
    // The count is put in when PHP runs this line, so $max_latest has to be assigned above it.
    // With 15 entries, "Latest %d" is shown as "Latest 15".
    fixed(QStringLiteral("$latest_label = sprintf( \"") +
          EchappeQuotes(FormatSur(label("latest_label"), QStringLiteral("d"))) + QStringLiteral("\" , $max_latest );"));
    fixed({});
    fixed(QStringLiteral("// Favorites"));
    flagLine("show_favorites_index", s.ListeLiens);
    flagLine("show_favorites_detail", s.DetailLiens);
    textLine("favorites_label", s.LiensTitre);
    QStringList links;
    for (const auto& [text, url] : s.LiensURL.entries())
        links.append(u'"' + EchappeQuotes(text) + QStringLiteral("\" => \"") + EchappeQuotes(url) + u'"');
    fixed(QStringLiteral("$favorites = array(") + links.join(QStringLiteral(", ")) + QStringLiteral(" );"));
    fixed({});
    fixed(QStringLiteral("// Personal code #1"));
    flagLine("show_custom_1_index", s.ListeCodePerso1);
    flagLine("show_custom_1_detail", s.DetailCodePerso1);
    textLine("custom_label_1", s.CodePerso1Titre);
    // The user's code goes through the same escaping as plain text, so a dollar sign in a script
    // reaches the page instead of being read as a PHP variable.
    textLine("custom_code_1", s.CodePerso1Valeur);
    fixed({});
    fixed(QStringLiteral("// Personal code #2"));
    flagLine("show_custom_2_index", s.ListeCodePerso2);
    flagLine("show_custom_2_detail", s.DetailCodePerso2);
    textLine("custom_label_2", s.CodePerso2Titre);
    textLine("custom_code_2", s.CodePerso2Valeur);
    fixed({});
    fixed(QStringLiteral("// Movie details (Detail page)"));
    flagLine("show_media_infos", s.DetailInformationsSupport);
    labelLine("media_informations");
    fixed({});
    fixed(QStringLiteral("// --- Footer ---"));
    labelLine("powered_by");
    // A footer option that is off gives an empty text; the variable is still written, so the pages
    // never meet an undefined one.
    textLine("copyright", s.PiedCopyright ? s.PiedCopyrightLibelle : QString());
    textLine("mail_label", s.PiedMail ? s.PiedMailNom : QString());
    textLine("mail_address", s.PiedMail ? s.PiedMailAdresse : QString());
    fixed({});
    fixed(QStringLiteral("// --- Footer ---"));
    flagLine("show_update_date", s.ListeDatePublication);
    textLine("movie_count", FormatSur(label("movie_count"), QStringLiteral("d")));
    // Up to three numbers may appear in this label; a fourth "%d" would be doubled and shown
    // literally.
    textLine("movie_count_paginate", FormatSur(label("movie_count_paginate"), QStringLiteral("ddd")));
    textLine("last_update", FormatSur(label("last_update"), QStringLiteral("s")));
    fixed({});
    fixed(QStringLiteral("?>"));
    return t;
}

// Can be run again on the same folder. It returns false at the first step that fails, with the
// reason in lastError.
bool cvxSiteGenerator::GenererFichiers()
{
    // Reset at each run, so that a "replace all" given during an earlier generation doesn't
    // silently overwrite files in this one.
    remplacer = Replace;
    lastError = {};
    // Must come before the settings are written, because that replaces the file the token is read
    // from.
    if (const auto jeton = jetonExistant())
        jetonBase = *jeton;
    ligne(Step, lsPublication::kGenerationDesFichiersDuSiteWeb());
    // The folders come first because the files below are written into them.
    for (const QString& folder : SousDossiers()) {
        if (!CreerDossier(folder))
            return false;
    }
    const QString site = QStringLiteral(":/cvx/publish/");
    for (const char* name : {"api.php", "rest.inc.php", "json.inc.php"}) {
        if (!CreerFichier(QLatin1String(name), resourceText(site + QLatin1String(name)), QStringLiteral("rest")))
            return false;
    }
    if (!CreerFichier(QStringLiteral("config.inc.php"), CreerConfigIncPHP(), QStringLiteral("include")))
        return false;
    // The SQLite database of the site lives beside the settings, both closed to the web.
    const QString htaccess = QStringLiteral("<IfModule mod_authz_core.c>\nRequire all denied\n</IfModule>\n"
                                            "<IfModule !mod_authz_core.c>\nOrder allow,deny\nDeny from all\n"
                                            "</IfModule>\n");
    // Apache has used the first form since 2.4 and the second before it. The conditions make the
    // server skip the form it doesn't know, since an unknown directive would make it answer with
    // an error.
    if (!CreerFichier(QStringLiteral(".htaccess"), htaccess, QStringLiteral("include")))
        return false;

    if (fields.inclureSiteWeb) {
        // No template name is the built-in template, as its localized name is.
        const bool stored = !siteWeb.NomModele.isEmpty() && siteWeb.NomModele != lsCommuns::kDefaut();
        // The template is read before the first page is written, so an unreadable one stops the
        // run before the site's pages are touched. For the built-in template the values already in
        // siteWeb are used.
        if (stored && !siteWeb.LireModele(themesFolder, siteWeb.NomModele))
            return echec(siteWeb.NomModele, siteWeb.lastError.isEmpty() ? QStringLiteral("the template can't be read")
                                                                        : siteWeb.lastError.text());
        const QString lib = site + QStringLiteral("lib/");
        const QList<QPair<QString, QString>> texts = {
            {QStringLiteral("css/bootstrap.min.css"), lib + QStringLiteral("css/bootstrap.min.css")},
            {QStringLiteral("css/bootstrap-glyphicons.css"), site + QStringLiteral("bootstrap-glyphicons.css")},
            {QStringLiteral("css/cinovaxel.css"), site + QStringLiteral("cinovaxel.css")},
            {QStringLiteral("js/bootstrap.min.js"), lib + QStringLiteral("js/bootstrap.min.js")},
            {QStringLiteral("js/collapse.js"), lib + QStringLiteral("js/collapse.js")},
            {QStringLiteral("js/respond.min.js"), lib + QStringLiteral("js/respond.min.js")}};
        for (const auto& [target, source] : texts) {
            // The target splits at its first slash: "css/bootstrap.min.css" gives the folder "css"
            // and the file "bootstrap.min.css".
            const QString folder = target.section(u'/', 0, 0);
            if (!CreerFichier(target.section(u'/', 1), resourceText(source), folder))
                return false;
        }
        for (const char* extension : {"eot", "otf", "svg", "ttf", "woff"}) {
            const QString name = QStringLiteral("glyphiconshalflings-regular.") + QLatin1String(extension);
            const QByteArray bytes = resourceBytes(lib + QStringLiteral("fonts/") + name);
            // CreerFichierFonte takes base64, so the bytes are encoded here and decoded there
            // unchanged. CreerFichier would not do, as it writes text.
            if (!CreerFichierFonte(name, QString::fromLatin1(bytes.toBase64()), QStringLiteral("fonts")))
                return false;
        }
        // The template chooses this name and it becomes part of a path, so one that IsValidName
        // refuses gives way to "index.php". The page's content is the same under either name.
        const QString indexPage =
            SiteWebClass::IsValidName(siteWeb.NomPageIndex) ? siteWeb.NomPageIndex : QStringLiteral("index.php");
        if (!CreerFichier(indexPage, resourceText(site + QStringLiteral("index.php")), {}))
            return false;
        if (!CreerFichier(QStringLiteral("cinovaxel_detail.php"),
                          resourceText(site + QStringLiteral("cinovaxel_detail.php")), {}))
            return false;
        const auto params = CreerParamsInc();
        if (!params)
            return echec(QStringLiteral("params.inc.php"), QStringLiteral("a label of the template is missing"));
        if (!CreerFichier(QStringLiteral("params.inc.php"), *params, QStringLiteral("include")))
            return false;
        QImage top = siteWeb.HautDePageImage;
        // A template without a header picture gets the program's logo. If no callback is set, the
        // picture stays null and CreerFichierImage ends the run.
        if (top.isNull() && picture)
            top = picture(QStringLiteral("logo_cinovaxel_2013_export"));
        if (!CreerFichierImage(QStringLiteral("top.png"), top, QStringLiteral("img")))
            return false;
        for (const QString& name : Images()) {
            // Without a callback a null picture is passed on purpose, so the failure is reported
            // by CreerFichierImage under the file's name.
            if (!CreerFichierImage(name + QStringLiteral(".png"), picture ? picture(name) : QImage(),
                                   QStringLiteral("img")))
                return false;
        }
    }
    // These closing lines, on copying the files, are reached only when nothing has failed.
    ligne(Step, lsPublication::kFichierARecopier());
    ligne(Warning, lsPublication::kFichierARecopierSuite());
    // The SQLite file's name contains the token and can't be guessed from the settings, so its
    // place is told, such as "include/films_" with the 32 digits and ".sqlite3".
    if (!fields.mysql)
        ligne(Plain, lsPublication::kEmplacementBaseSite().replace(QStringLiteral("%1"), FichierBaseSQLite()));
    return true;
}
