// shell32 subset: the notification-area icon.
#pragma once

#include "windows.h"
