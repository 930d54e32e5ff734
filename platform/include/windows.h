// The Win32 subset the programs call, for the Linux build. Each area has its own header;
// this one pulls them all in, as the real windows.h does.
#pragma once

#include "qw_types.h"
#include "qw_kernel.h"
#include "qw_gdi.h"
#include "qw_user.h"
#include "qw_controls.h"
