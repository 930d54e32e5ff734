// comdlg32 subset: file choosers.
#pragma once

#include "windows.h"
