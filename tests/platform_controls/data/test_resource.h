// Ids of the test resources.
#define IDI_TEST 101
#define IDT_TEXT 106
#define IDD_PROFILE 200
#define IDD_PLAIN 201
#define IDC_NAME 1007
#define IDC_SOUND 1001
#define IDC_GENDER 1008
#define IDC_SPEED 1004
#define IDC_LIST 1020
#define IDC_NOTES 1015
// Works out to 1010 and follows IDC_SOUND if that moves; the parentheses keep the sum whole in
// larger expressions.
#define IDC_AGREE (IDC_SOUND + 9)

#ifdef APSTUDIO_INVOKED
#define _APS_NEXT_RESOURCE_VALUE 107
#endif
