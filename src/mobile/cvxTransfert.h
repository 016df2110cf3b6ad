#pragma once

#include <QtGlobal>

// The state of the mobile transfer, shared by every connection of the server and read by the
// window's timer; all on the interface thread. With several clients the latest writer wins.
inline bool gServeurActif = false;
inline bool gTransfertEnCours = false;
inline qint64 gTransfertTailleKo = 0;
inline qint64 gTransfertEnvoyeKo = 0;
