#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QPainter;

// Text on a cover sheet: sizes are real numbers in sheet pixels (the sheet is a 72-dpi picture, so
// one point is one pixel). Wrapping, line height and widths all come from here, so that a text's
// measured height and its drawn lines always agree.
class cvxCoverDrawingPen
{
public:
    explicit cvxCoverDrawingPen(QPainter& peintre);

    void setFamille(const QString& famille);
    // Sizes below 1 are held at 1: a text never has a size of 0 or less.
    void setTaille(double taille);
    [[nodiscard]] double taille() const { return m_taille; }
    void setGras(bool gras);
    void setItalique(bool italique);
    void setCouleur(const QColor& couleur) { m_couleur = couleur; }
    [[nodiscard]] const QFont& police() const { return m_police; }

    [[nodiscard]] double largeur(const QString& texte) const;
    [[nodiscard]] double ligne() const; // height of one line
    [[nodiscard]] double ascent() const;
    // The lines of the text wrapped at the width (explicit line breaks start new lines); a width
    // of 0 or less wraps nothing.
    [[nodiscard]] QStringList lignes(const QString& texte, double largeurMax) const;
    [[nodiscard]] double hauteur(const QString& texte, double largeurMax) const;
    [[nodiscard]] qint64 nombreLignes(const QString& texte, double largeurMax) const;

    // Baseline of the (first) line at y.
    void texte(double x, double y, const QString& texte) const;
    void texteRenvoye(double x, double y, const QString& texte, double largeurMax) const;
    // One line, cut to the width with an ellipsis.
    void texteCondense(double x, double y, const QString& texte, double largeurMax) const;
    // Turned by the angle (degrees, clockwise) about the anchor, centred on it along its baseline.
    void texteTourne(double x, double y, const QString& texte, double degres) const;

private:
    QPainter& m_peintre;
    QFont m_police;
    QColor m_couleur = Qt::black;
    double m_taille = 12.0;
};
