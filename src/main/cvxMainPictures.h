#pragma once

#include <QPixmap>

// The main window's pictures, made on first use and kept for the run.
namespace cvxMainPictures {

// The dark band's icons, and their white variants shown under the pointer.
[[nodiscard]] QPixmap TB_Donation();
[[nodiscard]] QPixmap TB_Donation_White();
[[nodiscard]] QPixmap TB_Settings();
[[nodiscard]] QPixmap TB_Settings_White();

// The two segments of the orientation switch.
[[nodiscard]] QPixmap M_HorizontalSplitter();
[[nodiscard]] QPixmap M_VerticalSplitter();

// The quick search's clear icon and its field selector.
[[nodiscard]] QPixmap search_button();
[[nodiscard]] QPixmap search_selector();
[[nodiscard]] QPixmap search_selectorDM();

// The toolbar's icons; Add, Remove and Cover have one picture for both appearances.
[[nodiscard]] QPixmap M_Ajouter();
[[nodiscard]] QPixmap M_Supprimer();
[[nodiscard]] QPixmap M_Jaquette();
[[nodiscard]] QPixmap M_Editer();
[[nodiscard]] QPixmap M_Editer_DM();
[[nodiscard]] QPixmap M_Internet();
[[nodiscard]] QPixmap M_Internet_DM();
[[nodiscard]] QPixmap M_Imprimer();
[[nodiscard]] QPixmap M_Imprimer_DM();
[[nodiscard]] QPixmap M_Stats();
[[nodiscard]] QPixmap M_Stats_DM();
[[nodiscard]] QPixmap M_Emprunts();
[[nodiscard]] QPixmap M_Emprunts_DM();
[[nodiscard]] QPixmap M_Importer();
[[nodiscard]] QPixmap M_Importer_DM();
[[nodiscard]] QPixmap M_Exporter();
[[nodiscard]] QPixmap M_Exporter_DM();
[[nodiscard]] QPixmap M_Mobile();
[[nodiscard]] QPixmap M_Mobile_DM();
[[nodiscard]] QPixmap M_Publier();
[[nodiscard]] QPixmap M_Publier_DM();

} // namespace cvxMainPictures
