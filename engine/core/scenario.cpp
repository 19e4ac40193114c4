#include "engine/core/mainwindow.h"

void TForm1::NMHTTP1Failure() {}
