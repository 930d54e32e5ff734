// Scenewick, the scene authoring tool.
#include "sw_tool.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return RunScenewick(); }
