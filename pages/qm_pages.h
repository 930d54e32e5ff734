// Every page of the pages library, for the program that registers them.
#pragma once

#include "qm_active.h"
#include "qm_album.h"
#include "qm_calender.h"
#include "qm_map.h"
#include "qm_minimize.h"
#include "qm_phone.h"
#include "qm_punchboard.h"
