#pragma once

#include "cvxTexts.h"

// Texts of the about box and its credits.
namespace lsAbout {
CVX_TEXT(lsAbout, kConceptionDesign, "Concept, Design:")
CVX_TEXT(lsAbout, kDeveloppement, "Coding:")
CVX_TEXT(lsAbout, kBetaTests, "Beta-tests:")
CVX_TEXT(lsAbout, kLogoEtIcone, "Cinovaxel Logo and Icon:")
CVX_TEXT(lsAbout, kLogicielsSousLicence, "Software under license:")
// Only stored in French; keeps the words "Bootstrap" and "Glyphicons Halflings" for the links.
CVX_TEXT(lsAbout, kCreditBootstrap,
         "Le code de Bootstrap est distribu\u00e9 sous licence Apache License 2.0, \u00a9 2013 Twitter, Inc.\n"
         "Les ic\u00f4nes Glyphicons Halflings sont fournies par glyphicons.com.")
CVX_TEXT(lsAbout, kLicence, "License")
CVX_TEXT(lsAbout, kInitialisation, "Initialization...")
CVX_TEXT(lsAbout, kOuvertureDeLaBase, "Opening database...")
} // namespace lsAbout
