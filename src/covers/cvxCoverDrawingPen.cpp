/*
 * Measures, wraps and draws text on a painter with one font and colour that the setters change.
 * Measuring and drawing share that font: hauteur, nombreLignes and texteRenvoye all take their
 * lines from lignes, and texteRenvoye steps down by the same ligne that hauteur multiplies. Every
 * draw ends in texte. The painter is held by reference, so it must outlive the pen.
 */
#include "cvxCoverDrawingPen.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <cmath>

cvxCoverDrawingPen::cvxCoverDrawingPen(QPainter& peintre)
    : m_peintre(peintre)
{
    m_police.setHintingPreference(QFont::PreferNoHinting);
    m_police.setPointSizeF(m_taille);
}

void cvxCoverDrawingPen::setFamille(const QString& famille)
{
    m_police.setFamilies({famille});
}

void cvxCoverDrawingPen::setTaille(double taille)
{
    m_taille = taille < 1.0 ? 1.0 : taille;
    m_police.setPointSizeF(m_taille);
}

void cvxCoverDrawingPen::setGras(bool gras)
{
    m_police.setBold(gras);
}

void cvxCoverDrawingPen::setItalique(bool italique)
{
    m_police.setItalic(italique);
}

double cvxCoverDrawingPen::largeur(const QString& texte) const
{
    // Measured against the painter's own device, because its resolution decides how many pixels a
    // point size gives.
    return QFontMetricsF(m_police, m_peintre.device()).horizontalAdvance(texte);
}

double cvxCoverDrawingPen::ligne() const
{
    return QFontMetricsF(m_police, m_peintre.device()).height();
}

double cvxCoverDrawingPen::ascent() const
{
    return QFontMetricsF(m_police, m_peintre.device()).ascent();
}

QStringList cvxCoverDrawingPen::lignes(const QString& texte, double largeurMax) const
{
    // The pair \r\n comes first in the pattern so that it counts as one break: A\r\nB gives two
    // lines, not three.
    static const QRegularExpression sauts(QStringLiteral("\r\n|\r|\n"));
    QStringList resultat;
    for (const QString& paragraphe : texte.split(sauts)) {
        if (largeurMax <= 0 || paragraphe.isEmpty()) {
            resultat << paragraphe;
            continue;
        }
        QTextLayout mise(paragraphe, m_police, m_peintre.device());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        mise.setTextOption(option);
        mise.beginLayout();
        for (QTextLine l = mise.createLine(); l.isValid(); l = mise.createLine()) {
            // The width decides where the line breaks, so it must be set before the line's start
            // and length are read.
            l.setLineWidth(largeurMax);
            resultat << paragraphe.mid(l.textStart(), l.textLength());
        }
        mise.endLayout();
    }
    return resultat;
}

double cvxCoverDrawingPen::hauteur(const QString& texte, double largeurMax) const
{
    // An empty text still splits into one empty line, so its height is one ligne and not 0.
    return double(lignes(texte, largeurMax).size()) * ligne();
}

qint64 cvxCoverDrawingPen::nombreLignes(const QString& texte, double largeurMax) const
{
    return lignes(texte, largeurMax).size();
}

void cvxCoverDrawingPen::texte(double x, double y, const QString& texte) const
{
    // Font and pen are set again on each call, so several pens can share a painter without drawing
    // in each other's style.
    m_peintre.setFont(m_police);
    m_peintre.setPen(m_couleur);
    m_peintre.drawText(QPointF(x, y), texte);
}

void cvxCoverDrawingPen::texteRenvoye(double x, double y, const QString& texte, double largeurMax) const
{
    const QStringList l = lignes(texte, largeurMax);
    const double h = ligne();
    for (qsizetype i = 0; i < l.size(); ++i)
        this->texte(x, y + double(i) * h, l[i].trimmed().isEmpty() ? QString() : l[i]);
}

void cvxCoverDrawingPen::texteCondense(double x, double y, const QString& texte, double largeurMax) const
{
    if (largeurMax <= 0)
        return;
    const QString court = QFontMetricsF(m_police, m_peintre.device()).elidedText(texte, Qt::ElideRight, largeurMax);
    this->texte(x, y, court);
}

void cvxCoverDrawingPen::texteTourne(double x, double y, const QString& texte, double degres) const
{
    m_peintre.save();
    m_peintre.translate(x, y);
    m_peintre.rotate(degres);
    // The anchor is now the origin, so starting half a width to its left centres the text on it.
    this->texte(-largeur(texte) / 2.0, 0.0, texte);
    m_peintre.restore();
}
