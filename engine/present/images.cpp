#include "engine/core/mainwindow.h"

void TForm1::CreateImageComponents() {}
