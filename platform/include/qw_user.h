// user32 subset: windows, messages, controls, dialogs, menus.
#pragma once

#include "qw_types.h"
