vesk_fuzz(savegame SOURCES engine/core/savegamefile.cpp shared/letterpair.cpp)
