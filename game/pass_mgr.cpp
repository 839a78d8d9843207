#include "game/pass_mgr.h"

// The game has no pass screen and no pass progress: there is nothing to set up, show or end.
void PassMgr::Init() {}

void PassMgr::ShowPassView(bool) {}

void PassMgr::Death() {}
