#include "Window1.h"

bool Window1::LBListe_MouseDown(int, int)
{
    return false;
}
