/*
 * Writes a small saved-search XML file with a single criterion, so that tests can set up a search
 * without the editor.
 */
#pragma once

#include "cvxTestEnvironment.h"

#include <QString>

#include <gtest/gtest.h>

namespace cvxSavedSearchTest {

// A saved-search file with one criterion "Contient" on a text column, as the editor writes it.
inline void write(const QString& folder, const QString& file, const QString& name, const QString& column,
                  const QString& value, const QString& type = QStringLiteral("Texte"),
                  const QString& op = QStringLiteral("Contient"))
{
    // Only name and value are escaped; column, type and op go in as they are and must already be
    // valid XML text.
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<recherche>\n"
                       "  <version>3.1.0</version>\n  <nom>%1</nom>\n"
                       "  <inclure_sortis>NON</inclure_sortis>\n  <nombre_elements>1</nombre_elements>\n"
                       "  <operateur_logique>AND</operateur_logique>\n  <item>\n"
                       "    <champs>%2</champs>\n    <type>%4</type>\n"
                       "    <operateur>%5</operateur>\n    <valeur1>%3</valeur1>\n"
                       "    <valeur2></valeur2>\n  </item>\n</recherche>\n")
            .arg(name.toHtmlEscaped(), column, value.toHtmlEscaped(), type, op);
    // A failed assertion returns from this function only, so the calling test is marked as failed
    // but runs on.
    ASSERT_TRUE(cvxTest::writeFile(folder + QLatin1Char('/') + file, xml.toUtf8()));
}

} // namespace cvxSavedSearchTest
