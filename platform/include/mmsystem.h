// winmm subset: PlaySoundA.
#pragma once

#include "windows.h"
