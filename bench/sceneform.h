// The engine form a scene benchmark draws into: work bitmaps made, state reset, white text, shown.
#pragma once

#include <memory>

#include "engine/core/mainwindow.h"
#include "platform/ui/forms.h"

namespace vesk::bench {

inline std::unique_ptr<TForm1> ShownSceneForm() {
    auto form = std::make_unique<TForm1>();
    form->CreateWorkBitmaps();
    form->ResetGameState();
    form->textcolor = clWhite;
    form->Show();
    Application->ProcessMessages();
    return form;
}

}  // namespace vesk::bench
