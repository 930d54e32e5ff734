// COM basics.
#pragma once

#include "windows.h"
