// The interpreter's run state, shared by the engine and the saved-game format, which stores it
// as this number under "adv_mode:".
#pragma once

enum AdvMode : int { Ready = 0, PageWait = 1, TextWait = 2, SelectWait = 3, Busy = 4, MouseWait = 5 };
