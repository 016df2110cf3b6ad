#pragma once

#include "cvxTexts.h"

// Captions of the edit menu that the program's text controls offer.
namespace cvxMXCV {
CVX_TEXT(cvxMXCV, kXCVCut, "Cut")
CVX_TEXT(cvxMXCV, kXCVCopy, "Copy")
CVX_TEXT(cvxMXCV, kXCVPaste, "Paste")
CVX_TEXT(cvxMXCV, kXCVClear, "Clear")
CVX_TEXT(cvxMXCV, kXCVSelectAll, "Select all")
CVX_TEXT(cvxMXCV, kXCVAddToDictionary, "Add to dictionary")
} // namespace cvxMXCV
