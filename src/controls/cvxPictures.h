#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

// Pictures that come with the program, drawn from the SVG files of the resources at the screen's
// resolution the first time they are asked for, then kept for the run: every call of a picture's
// function hands out the same picture (equal cacheKey()), which users may compare by identity.
// Light and dark twins end in "_DM" or "DM", pointer-over variants in "_White"; choosing between
// them is the users' business.
namespace cvxPictures {

// The picture ":/pictures/<name>.svg" at its own size in device-independent pixels; a null
// picture when there is no such file, and then the next call looks again.
[[nodiscard]] QPixmap picture(const QString& name);

// The names of the pictures of this module, one per function below.
[[nodiscard]] const QStringList& Names();

// The small arrow that marks a button opening a menu, for the light and the dark appearance.
[[nodiscard]] QPixmap DownArrow();
[[nodiscard]] QPixmap DownArrow_DM();

// Media badges printed on covers, black and white.
[[nodiscard]] QPixmap logo_dvd_black();
[[nodiscard]] QPixmap logo_dvd_white();
[[nodiscard]] QPixmap logo_divx_black();
[[nodiscard]] QPixmap logo_divx_white();
[[nodiscard]] QPixmap logo_nero_black();
[[nodiscard]] QPixmap logo_nero_white();
[[nodiscard]] QPixmap logo_bluray_black();
[[nodiscard]] QPixmap logo_bluray_white();

[[nodiscard]] QPixmap icon_64x64();
// The poster printed for a film that has none (48 x 72 points once scaled).
[[nodiscard]] QPixmap impression_affiche_vide();
// On rows that can be dragged into another order.
[[nodiscard]] QPixmap picto_deplacer();

// Ratings 0 to 10 for the detail page and the published site.
[[nodiscard]] QPixmap note0();
[[nodiscard]] QPixmap note1();
[[nodiscard]] QPixmap note2();
[[nodiscard]] QPixmap note3();
[[nodiscard]] QPixmap note4();
[[nodiscard]] QPixmap note5();
[[nodiscard]] QPixmap note6();
[[nodiscard]] QPixmap note7();
[[nodiscard]] QPixmap note8();
[[nodiscard]] QPixmap note9();
[[nodiscard]] QPixmap note10();
// Ratings 0 to 10 for the film list, narrower than 80.
[[nodiscard]] QPixmap note_0();
[[nodiscard]] QPixmap note_1();
[[nodiscard]] QPixmap note_2();
[[nodiscard]] QPixmap note_3();
[[nodiscard]] QPixmap note_4();
[[nodiscard]] QPixmap note_5();
[[nodiscard]] QPixmap note_6();
[[nodiscard]] QPixmap note_7();
[[nodiscard]] QPixmap note_8();
[[nodiscard]] QPixmap note_9();
[[nodiscard]] QPixmap note_10();

// The film list's state dots: out of the collection, not lent and not seen, lent and not seen,
// lent and seen.
[[nodiscard]] QPixmap dot_blue();
[[nodiscard]] QPixmap dot_green();
[[nodiscard]] QPixmap dot_green_orange();
[[nodiscard]] QPixmap dot_orange();

// The mobile transfer server listening or stopped.
[[nodiscard]] QPixmap service_started();
[[nodiscard]] QPixmap service_stopped();

// The film edit window's link buttons: play, edit the path, clear it; then their dark twins.
[[nodiscard]] QPixmap BB_Visualiser();
[[nodiscard]] QPixmap BB_Editer();
[[nodiscard]] QPixmap BB_Annuler();
[[nodiscard]] QPixmap BB_Visualiser_DM();
[[nodiscard]] QPixmap BB_Editer_DM();
[[nodiscard]] QPixmap BB_Annuler_DM();

// A list setting, in menus.
[[nodiscard]] QPixmap M_Colonnes();

// The side panel's entries: all films, films not seen, current loans, last additions, a search.
[[nodiscard]] QPixmap Librairie_TousMesFilms();
[[nodiscard]] QPixmap Librairie_FilmsNonVus();
[[nodiscard]] QPixmap Librairie_PretEnCours();
[[nodiscard]] QPixmap Librairie_DerniersAjouts();
[[nodiscard]] QPixmap Librairie_Recherche();

// The preferences window's pages.
[[nodiscard]] QPixmap TB_Profil();
[[nodiscard]] QPixmap TB_PrefsGenerales();
[[nodiscard]] QPixmap TB_Colonnes();
[[nodiscard]] QPixmap TB_Scripts();
[[nodiscard]] QPixmap TB_Jaquette();
[[nodiscard]] QPixmap TB_Site();

// Message rows of the progress windows.
[[nodiscard]] QPixmap ProcessAlert();
[[nodiscard]] QPixmap ProcessInfo();
[[nodiscard]] QPixmap ProcessError();
[[nodiscard]] QPixmap ProcessOK();
// Rows of the publishing window's progress list.
[[nodiscard]] QPixmap cvxLBProcess_icon_ok();
[[nodiscard]] QPixmap cvxLBProcess_icon_ko();
[[nodiscard]] QPixmap cvxLBProcess_icon_info();
[[nodiscard]] QPixmap cvxLBProcess_icon_alert();

// The cover formats, at the size of their clickable pictures.
[[nodiscard]] QPixmap Jaquette_DVD_standard();
[[nodiscard]] QPixmap Jaquette_DVD_slim();
[[nodiscard]] QPixmap Jaquette_CD_standard();
[[nodiscard]] QPixmap Jaquette_CD_2_faces();
[[nodiscard]] QPixmap Jaquette_CD_1_face();
[[nodiscard]] QPixmap Jaquette_CD_1_face_classeur();
[[nodiscard]] QPixmap Jaquette_VHS();

// The film edit window's Internet button.
[[nodiscard]] QPixmap Edition_Internet();
[[nodiscard]] QPixmap Edition_InternetDM();

[[nodiscard]] QPixmap download64();
[[nodiscard]] QPixmap download48();
[[nodiscard]] QPixmap Help();

// The product logo on screen, the one written into files, and the development build's.
[[nodiscard]] QPixmap logo_cinovaxel_2013();
[[nodiscard]] QPixmap logo_cinovaxel_2013_export();
[[nodiscard]] QPixmap logo_cinovaxel_beta();
[[nodiscard]] QPixmap Version_Beta();

// The main window's dark band icons, and their white variants shown under the pointer.
[[nodiscard]] QPixmap TB_Donation();
[[nodiscard]] QPixmap TB_Donation_White();
[[nodiscard]] QPixmap TB_Settings();
[[nodiscard]] QPixmap TB_Settings_White();

// The two segments of the main window's orientation switch.
[[nodiscard]] QPixmap M_HorizontalSplitter();
[[nodiscard]] QPixmap M_VerticalSplitter();

// The quick search's clear icon and its field selector.
[[nodiscard]] QPixmap search_button();
[[nodiscard]] QPixmap search_selector();
[[nodiscard]] QPixmap search_selectorDM();

// The main window's toolbar; Add, Remove and Cover have one picture for both appearances.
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

} // namespace cvxPictures
