#include "Window1.h"

void Window1::AfficherDetail()
{
    // The detail page comes with the detail view; until then there is nothing to rebuild.
}

void Window1::HTMLViewerDetail_Open() {}
