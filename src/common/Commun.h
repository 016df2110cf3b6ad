#pragma once

// The shared module: texts and their filling, conversions, file names and the trash, HTTP
// phrases, media links and the program-wide values. Its dialogs are in CommunUI.h (cvx_common_ui).
#include "CommunConversions.h"
#include "CommunFenetres.h"
#include "CommunFichiers.h"
#include "CommunGlobals.h"
#include "CommunHttp.h"
#include "CommunImages.h"
#include "CommunMedia.h"
#include "CommunTextes.h"
