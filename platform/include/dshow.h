// COM and the DirectShow interfaces the music player uses.
#pragma once

#include "windows.h"
