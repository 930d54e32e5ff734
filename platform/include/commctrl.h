// comctl32 subset.
#pragma once

#include "windows.h"
