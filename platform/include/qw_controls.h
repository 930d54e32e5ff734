// user32 and comctl32: standard controls, dialogs, menus, resources, message boxes.
#pragma once

#include "windows.h"
