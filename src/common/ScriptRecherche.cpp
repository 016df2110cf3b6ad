#include "ScriptRecherche.h"

#include "CommunConversions.h"
#include "CommunTextes.h"
#include "cvxXML.h"
#include "lsCommuns.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace {

using Rang = ScriptRecherche::Libelles;

// ISO 639-1 codes, the withdrawn bh, mo and sh included, in ascending order of code.
constexpr Rang kLangues[] = {
    {u"aa", u"Afar", u"Afar"},
    {u"ab", u"Abkhaze", u"Abkhazian"},
    {u"ae", u"Avestique", u"Avestan"},
    {u"af", u"Afrikaans", u"Afrikaans"},
    {u"ak", u"Akan", u"Akan"},
    {u"am", u"Amharique", u"Amharic"},
    {u"an", u"Aragonais", u"Aragonese"},
    {u"ar", u"Arabe", u"Arabic"},
    {u"as", u"Assamais", u"Assamese"},
    {u"av", u"Avar", u"Avaric"},
    {u"ay", u"Aymara", u"Aymara"},
    {u"az", u"Azéri", u"Azerbaijani"},
    {u"ba", u"Bachkir", u"Bashkir"},
    {u"be", u"Biélorusse", u"Belarusian"},
    {u"bg", u"Bulgare", u"Bulgarian"},
    {u"bh", u"Bihari", u"Bihari"},
    {u"bi", u"Bichelamar", u"Bislama"},
    {u"bm", u"Bambara", u"Bambara"},
    {u"bn", u"Bengalî", u"Bengali"},
    {u"bo", u"Tibétain", u"Tibetan"},
    {u"br", u"Breton", u"Breton"},
    {u"bs", u"Bosnien", u"Bosnian"},
    {u"ca", u"Catalan", u"Catalan"},
    {u"ce", u"Tchétchène", u"Chechen"},
    {u"ch", u"Chamorro", u"Chamorro"},
    {u"co", u"Corse", u"Corsican"},
    {u"cr", u"Cri", u"Cree"},
    {u"cs", u"Tchèque", u"Czech"},
    {u"cu", u"Vieux slave", u"Church Slavic"},
    {u"cv", u"Tchouvache", u"Chuvash"},
    {u"cy", u"Gallois", u"Welsh"},
    {u"da", u"Danois", u"Danish"},
    {u"de", u"Allemand", u"German"},
    {u"dv", u"Divehi", u"Divehi"},
    {u"dz", u"Dzongkha", u"Dzongkha"},
    {u"ee", u"Ewe", u"Ewe"},
    {u"el", u"Grec moderne", u"Greek"},
    {u"en", u"Anglais", u"English"},
    {u"eo", u"Espéranto", u"Esperanto"},
    {u"es", u"Espagnol", u"Spanish"},
    {u"et", u"Estonien", u"Estonian"},
    {u"eu", u"Basque", u"Basque"},
    {u"fa", u"Persan", u"Persian"},
    {u"ff", u"Peul", u"Fulah"},
    {u"fi", u"Finnois", u"Finnish"},
    {u"fj", u"Fidjien", u"Fijian"},
    {u"fo", u"Féringien", u"Faroese"},
    {u"fr", u"Français", u"French"},
    {u"fy", u"Frison", u"Western Frisian"},
    {u"ga", u"Irlandais", u"Irish"},
    {u"gd", u"Écossais", u"Scottish Gaelic"},
    {u"gl", u"Galicien", u"Galician"},
    {u"gn", u"Guarani", u"Guarani"},
    {u"gu", u"Gujarâtî", u"Gujarati"},
    {u"gv", u"Mannois", u"Manx"},
    {u"ha", u"Haoussa", u"Hausa"},
    {u"he", u"Hébreu", u"Hebrew"},
    {u"hi", u"Hindî", u"Hindi"},
    {u"ho", u"Hiri motu", u"Hiri Motu"},
    {u"hr", u"Croate", u"Croatian"},
    {u"ht", u"Créole haïtien", u"Haitian"},
    {u"hu", u"Hongrois", u"Hungarian"},
    {u"hy", u"Arménien", u"Armenian"},
    {u"hz", u"Herero", u"Herero"},
    {u"ia", u"Interlingua", u"Interlingua"},
    {u"id", u"Indonésien", u"Indonesian"},
    {u"ie", u"Occidental", u"Interlingue"},
    {u"ig", u"Igbo", u"Igbo"},
    {u"ii", u"Yi", u"Sichuan Yi"},
    {u"ik", u"Inupiaq", u"Inupiaq"},
    {u"io", u"Ido", u"Ido"},
    {u"is", u"Islandais", u"Icelandic"},
    {u"it", u"Italien", u"Italian"},
    {u"iu", u"Inuktitut", u"Inuktitut"},
    {u"ja", u"Japonais", u"Japanese"},
    {u"jv", u"Javanais", u"Javanese"},
    {u"ka", u"Géorgien", u"Georgian"},
    {u"kg", u"Kikongo", u"Kongo"},
    {u"ki", u"Kikuyu", u"Kikuyu"},
    {u"kj", u"Kuanyama", u"Kwanyama"},
    {u"kk", u"Kazakh", u"Kazakh"},
    {u"kl", u"Kalaallisut", u"Kalaallisut"},
    {u"km", u"Khmer", u"Khmer"},
    {u"kn", u"Kannara", u"Kannada"},
    {u"ko", u"Coréen", u"Korean"},
    {u"kr", u"Kanouri", u"Kanuri"},
    {u"ks", u"Kashmiri", u"Kashmiri"},
    {u"ku", u"Kurde", u"Kurdish"},
    {u"kv", u"Komi", u"Komi"},
    {u"kw", u"Cornique", u"Cornish"},
    {u"ky", u"Kirghiz", u"Kirghiz"},
    {u"la", u"Latin", u"Latin"},
    {u"lb", u"Luxembourgeois", u"Luxembourgish"},
    {u"lg", u"Ganda", u"Ganda"},
    {u"li", u"Limbourgeois", u"Limburgish"},
    {u"ln", u"Lingala", u"Lingala"},
    {u"lo", u"Lao", u"Lao"},
    {u"lt", u"Lituanien", u"Lithuanian"},
    {u"lu", u"Tchiluba", u"Luba-Katanga"},
    {u"lv", u"Letton", u"Latvian"},
    {u"mg", u"Malgache", u"Malagasy"},
    {u"mh", u"Marshallais", u"Marshallese"},
    {u"mi", u"Māori de Nouvelle-Zélande", u"Māori"},
    {u"mk", u"Macédonien", u"Macedonian"},
    {u"ml", u"Malayalam", u"Malayalam"},
    {u"mn", u"Mongol", u"Mongolian"},
    {u"mo", u"Moldave", u"Moldavian"},
    {u"mr", u"Marâthî", u"Marathi"},
    {u"ms", u"Malais", u"Malay"},
    {u"mt", u"Maltais", u"Maltese"},
    {u"my", u"Birman", u"Burmese"},
    {u"na", u"Nauruan", u"Nauru"},
    {u"nb", u"Norvégien Bokmål", u"Norwegian Bokmål"},
    {u"nd", u"Ndébélé du Nord", u"North Ndebele"},
    {u"ne", u"Népalais", u"Nepali"},
    {u"ng", u"Ndonga", u"Ndonga"},
    {u"nl", u"Néerlandais", u"Dutch"},
    {u"nn", u"Norvégien Nynorsk", u"Norwegian Nynorsk"},
    {u"no", u"Norvégien", u"Norwegian"},
    {u"nr", u"Ndébélé du Sud", u"South Ndebele"},
    {u"nv", u"Navajo", u"Navajo"},
    {u"ny", u"Chichewa", u"Chichewa"},
    {u"oc", u"Occitan", u"Occitan"},
    {u"oj", u"Ojibwé", u"Ojibwa"},
    {u"om", u"Oromo", u"Oromo"},
    {u"or", u"Oriya", u"Oriya"},
    {u"os", u"Ossète", u"Ossetian"},
    {u"pa", u"Panjâbî", u"Panjabi"},
    {u"pi", u"Pâli", u"Pāli"},
    {u"pl", u"Polonais", u"Polish"},
    {u"ps", u"Pachto", u"Pashto"},
    {u"pt", u"Portugais", u"Portuguese"},
    {u"qu", u"Quechua", u"Quechua"},
    {u"rm", u"Romanche", u"Raeto-Romance"},
    {u"rn", u"Kirundi", u"Kirundi"},
    {u"ro", u"Roumain", u"Romanian"},
    {u"ru", u"Russe", u"Russian"},
    {u"rw", u"Kinyarwanda", u"Kinyarwanda"},
    {u"sa", u"Sanskrit", u"Sanskrit"},
    {u"sc", u"Sarde", u"Sardinian"},
    {u"sd", u"Sindhi", u"Sindhi"},
    {u"se", u"Same du Nord", u"Northern Sami"},
    {u"sg", u"Sango", u"Sango"},
    {u"sh", u"Serbo-croate", u"Serbo-Croatian"},
    {u"si", u"Cingalais", u"Sinhalese"},
    {u"sk", u"Slovaque", u"Slovak"},
    {u"sl", u"Slovène", u"Slovenian"},
    {u"sm", u"Samoan", u"Samoan"},
    {u"sn", u"Shona", u"Shona"},
    {u"so", u"Somali", u"Somali"},
    {u"sq", u"Albanais", u"Albanian"},
    {u"sr", u"Serbe", u"Serbian"},
    {u"ss", u"Siswati", u"Swati"},
    {u"st", u"Sotho du Sud", u"Sotho"},
    {u"su", u"Sundanais", u"Sundanese"},
    {u"sv", u"Suédois", u"Swedish"},
    {u"sw", u"Swahili", u"Swahili"},
    {u"ta", u"Tamoul", u"Tamil"},
    {u"te", u"Télougou", u"Telugu"},
    {u"tg", u"Tadjik", u"Tajik"},
    {u"th", u"Thaï", u"Thai"},
    {u"ti", u"Tigrinya", u"Tigrinya"},
    {u"tk", u"Turkmène", u"Turkmen"},
    {u"tl", u"Tagalog", u"Tagalog"},
    {u"tn", u"Tswana", u"Tswana"},
    {u"to", u"Tongien", u"Tonga"},
    {u"tr", u"Turc", u"Turkish"},
    {u"ts", u"Tsonga", u"Tsonga"},
    {u"tt", u"Tatar", u"Tatar"},
    {u"tw", u"Twi", u"Twi"},
    {u"ty", u"Tahitien", u"Tahitian"},
    {u"ug", u"Ouïghour", u"Uighur"},
    {u"uk", u"Ukrainien", u"Ukrainian"},
    {u"ur", u"Ourdou", u"Urdu"},
    {u"uz", u"Ouzbek", u"Uzbek"},
    {u"ve", u"Venda", u"Venda"},
    {u"vi", u"Vietnamien", u"Vietnamese"},
    {u"vo", u"Volapük", u"Volapük"},
    {u"wa", u"Wallon", u"Walloon"},
    {u"wo", u"Wolof", u"Wolof"},
    {u"xh", u"Xhosa", u"Xhosa"},
    {u"yi", u"Yiddish", u"Yiddish"},
    {u"yo", u"Yoruba", u"Yoruba"},
    {u"za", u"Zhuang", u"Zhuang"},
    {u"zh", u"Chinois", u"Chinese"},
    {u"zu", u"Zoulou", u"Zulu"},
};

// The codes are program values and the two labels are for display. "Film" is also the type that
// LireScript passes as the default, so renaming that code means changing it there too.
constexpr Rang kTypes[] = {
    {u"Film", u"Film", u"Movie"},
    {u"SerieTV", u"Série TV", u"TV Show"},
    {u"JeuVideo", u"Jeu vidéo", u"Video game"},
    {u"Livre", u"Livre", u"Book"},
    {u"CD", u"CD", u"CD"},
    {u"BandeDessinee", u"Bande dessinée", u"Comic book"},
};

} // namespace

// Emptying comes before the file is even opened, so an object used for a second script keeps
// nothing of the first, whichever way the reading ends. A new field has to be added both to this
// reset and to the reading below.
void ScriptRecherche::LireScript(const QString& fichier)
{
    cvxXML xml;
    // The list holds the addresses of the members, so clear() acts on the fields themselves and
    // not on copies.
    for (QString* texte : {&Auteur, &Date, &DateSQL, &Version, &VersionMini, &Commentaire, &Langue, &Type, &CodeLangue,
                           &URLSite, &NomSite, &RadioBouton1, &RadioBouton2, &RadioBouton3, &RadioBouton4})
        texte->clear();
    // Without this, the message of an earlier failed reading would still be there after a good
    // one.
    erreurLecture = {};
    for (QString& source : Script)
        source.clear();
    InclureLesRoles = false;
    InclureLesNotes = false;
    // On this return the defaults below aren't applied either: Version stays empty and doesn't
    // become "1.0.0", and erreurLecture stays clear. A caller can tell a file that wasn't opened
    // from a script without a version by that empty text.
    if (fichier.isEmpty() || !xml.OpenXML(fichier))
        return;

    // Fetches one node's text by its path from the root's children; the default goes along to
    // GetNodeStringValue, and is an empty text for the nodes that name none.
    auto texte = [&](const char16_t* chemin, const QString& defaut = {}) {
        return xml.GetNodeStringValue(QString::fromUtf16(chemin), defaut);
    };
    {
        Auteur = texte(u"informations_script/auteur");
        Date = texte(u"informations_script/date");
        // Derived from Date, so it has to come after it. The source format is day, month, year:
        // "25/12/2010" gives "2010-12-25 00:00:00".
        DateSQL = Commun::ConversionDate(Date, QString::fromLatin1(Commun::kLOC2SQL),
                                         QString::fromLatin1(Commun::kFormatJJMMAAAA));
        Version = texte(u"informations_script/version_script", QStringLiteral("1.0.0"));
        VersionMini = texte(u"informations_script/version_mini_cinovaxel", QStringLiteral("2.3.0"));
        Commentaire = texte(u"informations_script/commentaire");
        Langue = texte(u"informations_script/langue");
        Type = texte(u"informations_script/type", QStringLiteral("Film"));
        CodeLangue = texte(u"informations_script/code_langue");
        // A script that gives no code gets one from its language name. "Anglais" or "ANGLAIS"
        // gives "en"; any other name, an empty one included, gives "fr", so a script in a third
        // language has to state its code itself.
        if (CodeLangue.isEmpty())
            CodeLangue =
                Langue.compare(u"Anglais", Qt::CaseInsensitive) == 0 ? QStringLiteral("en") : QStringLiteral("fr");
        URLSite = texte(u"informations_site/url");
        NomSite = texte(u"informations_site/nom");
        // The paths stand in the order of the Script slots: script_0 goes to Script[0], and so on
        // to script_3. The loop runs to Script.size(), so a larger array needs as many paths here,
        // or the index would pass the end of this list.
        const char16_t* sources[] = {u"scripts/script_0", u"scripts/script_1", u"scripts/script_2",
                                     u"scripts/script_3"};
        for (size_t k = 0; k < Script.size(); ++k) {
            // the engine reads CR as the line end
            Script[k] = texte(sources[k]).replace(u'\n', u'\r');
        }
        RadioBouton1 = texte(u"options_script/radio_bouton_1");
        RadioBouton2 = texte(u"options_script/radio_bouton_2");
        RadioBouton3 = texte(u"options_script/radio_bouton_3");
        RadioBouton4 = texte(u"options_script/radio_bouton_4");
        // Both options are off unless the file turns them on.
        InclureLesRoles = xml.GetNodeBooleanValue(QStringLiteral("options_script/roles"), false);
        InclureLesNotes = xml.GetNodeBooleanValue(QStringLiteral("options_script/notes"), false);
    }
    // Asked once after all the nodes, so a failure on any of them is caught here. The values
    // already read are kept, and the caller has to look at erreurLecture to know that they may be
    // incomplete. The message has two parts on separate lines: the general sentence, then one that
    // is given the file's name without its folder.
    if (xml.readError())
        erreurLecture.message =
            kFichierScriptIncorrect() + QStringLiteral("\n") +
            Commun::LibelleDynamique(lsCommuns::kNeSemblePasEtreUnFichierCinovaxel(), QFileInfo(fichier).fileName());
}

// The text is found by its key, with the French sentence handed over beside it. LireScript calls
// this without a language, so the lookup receives an empty one there.
QString ScriptRecherche::kFichierScriptIncorrect(const QString& language)
{
    return cvxTexts::lookup("ScriptRecherche.kFichierScriptIncorrect", "Le fichier de script est incorrect.", language);
}

// The span points at the constant table, without a copy, so it stays valid for the whole run and
// callers may keep it.
std::span<const ScriptRecherche::Libelles> ScriptRecherche::Langues()
{
    return kLangues;
}

std::span<const ScriptRecherche::Libelles> ScriptRecherche::TypesScript()
{
    return kTypes;
}

// Lowers the code's case, finds its row by binary search, then picks one of the row's two labels.
// "FR" with "Français" gives "Français", and with "English" gives "French".
QString ScriptRecherche::GetCountryLabel(const QString& codeLangue, const QString& langueInterface)
{
    // The table's codes are in lower case and the comparisons below are exact, so "FR" would not
    // be found without this.
    const QString code = codeLangue.toLower();
    // lower_bound gives the first row whose code is not less than the one sought, and is only
    // right while the rows ascend: a language inserted out of place could hide itself or others.
    // "en" lands on its own row, "eb" on the row of "ee", and "zz" past the last row.
    const auto trouvee = std::lower_bound(std::begin(kLangues), std::end(kLangues), code,
                                          [](const Rang& l, const QString& c) { return QStringView(l.code) < c; });
    // The end is tested first because there is no row to read there. The second test turns away a
    // neighbour, such as "ee" found for "eb".
    if (trouvee == std::end(kLangues) || QStringView(trouvee->code) != code)
        return {};
    // Letter case is ignored but the cedilla counts: "français" selects French, while "Francais"
    // or an empty text selects English.
    const bool francais = langueInterface.compare(u"Français", Qt::CaseInsensitive) == 0;
    return QString::fromUtf16(francais ? trouvee->francais : trouvee->anglais);
}

// The method's case is levelled, so "get" and "GET" share a key, while the address is taken
// exactly as given. The zero characters keep the three parts apart, so that the end of an address
// can't be mistaken for the start of the content. Base64 turns arbitrary bytes into plain letters
// without loss: the content "a=1" becomes "YT0x". An empty content leaves the key ending in its
// second zero character.
QString ScriptRecherche::CacheKey(const QString& method, const QString& url, const QByteArray& content)
{
    return method.toUpper() + QChar(0) + url + QChar(0) + QString::fromLatin1(content.toBase64());
}
