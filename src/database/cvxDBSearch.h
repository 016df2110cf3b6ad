#pragma once

#include <QString>
#include <QStringList>

#include <array>

struct cvxError;

// The keys a search holds for its value types and operators, as saved-search files store them.
namespace cvxSearchKeys {
inline const QString kTexte = QStringLiteral("Texte");
inline const QString kNumerique = QStringLiteral("Numerique");
inline const QString kDate = QStringLiteral("Date");
inline const QString kBooleen = QStringLiteral("Booléen");

inline const QString kContient = QStringLiteral("Contient");
inline const QString kNeContientPas = QStringLiteral("Ne contient pas");
inline const QString kEstEgalA = QStringLiteral("Est égal à");
inline const QString kCommencePar = QStringLiteral("Commence par");
inline const QString kFiniPar = QStringLiteral("Fini par");
inline const QString kEstVide = QStringLiteral("Est vide");
inline const QString kNEstPasVide = QStringLiteral("N'est pas vide");
inline const QString kEstDifferentDe = QStringLiteral("Est différent de");
inline const QString kEstPlusGrandQue = QStringLiteral("Est plus grand que");
inline const QString kEstPlusPetitQue = QStringLiteral("Est plus petit que");
inline const QString kEstEntre = QStringLiteral("Est entre");
inline const QString kEstVrai = QStringLiteral("Est vrai");
inline const QString kEstFaux = QStringLiteral("Est faux");

inline const QString kAnd = QStringLiteral("AND");
inline const QString kOr = QStringLiteral("OR");
} // namespace cvxSearchKeys

// One search of the catalogue: up to five criteria joined by AND or OR, and whether films taken
// out of the collection take part. Values are held as typed; the statements bind them.
class cvxDBSearch
{
public:
    // Criterion slots: the program adds five at most, a saved-search file may fill the sixth.
    static constexpr int kSlots = 6;
    static constexpr qint64 kMaxCriteria = 5;

    QString name;
    QString logicalOperator = cvxSearchKeys::kAnd;
    bool includeOut = false;
    qint64 numberOfItem = 0;
    // Criterion n is slot n of these five, for n below numberOfItem.
    std::array<QString, kSlots> item;
    std::array<QString, kSlots> itemType;
    std::array<QString, kSlots> itemOperator;
    std::array<QString, kSlots> firstValue;
    std::array<QString, kSlots> secondValue;

    cvxDBSearch() = default;
    virtual ~cvxDBSearch() = default;
    cvxDBSearch(const cvxDBSearch&) = default;
    cvxDBSearch& operator=(const cvxDBSearch&) = default;

    // False, storing nothing, when five criteria are set already: the caller shows
    // MaxCriteriaMessage().
    [[nodiscard]] virtual bool AddCriteria(const QString& type, const QString& column, const QString& op,
                                           const QString& value1, const QString& value2);
    virtual void Clear();
    virtual void SetIncludeOut(bool include);
    virtual void SetLogicalOperator(const QString& op);
    virtual void SetName(const QString& text);

    // The message for a sixth criterion; French in every interface language.
    [[nodiscard]] static QString MaxCriteriaMessage();

    // Fills the search from a saved-search file. False, leaving the search as it was, when the file
    // can't be read or is not XML; failure then holds the error window's title and detail.
    [[nodiscard]] static bool LectureRecherche(const QString& file, cvxDBSearch& search, cvxError* failure = nullptr);

    // The saved-search files of a folder: files whose name is longer than four characters and ends
    // in ".XML" in any case, by name.
    [[nodiscard]] static QStringList SavedSearchFiles(const QString& folder);
};
