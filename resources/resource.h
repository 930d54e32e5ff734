// Resource ids of the game.
#pragma once

// Labels and frames no code refers to.
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDI_QUINTALIS 101
#define IDI_QUINTALIS_NOTICE 102

#define IDD_SETTINGS 102
#define IDD_AGREEMENT 104
#define IDT_AGREEMENT 106

// Settings dialog
#define IDC_SOUND 1001
#define IDC_AUTO_UPDATE 1002
#define IDC_DIALOGUE_SPEED 1004
#define IDC_AUTO_START 1005
#define IDC_TRANSITION 1006
#define IDC_NAME 1007
#define IDC_GENDER 1008
#define IDC_AGE 1010
#define IDC_HEIGHT 1011
#define IDC_WEIGHT 1012
#define IDC_STAR_SIGN 1013
#define IDC_TEMPERAMENT 1014

// Agreement dialog
#define IDC_AGREE 1010
#define IDC_AGREEMENT_TEXT 1015
