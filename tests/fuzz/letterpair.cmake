vesk_fuzz(letterpair SOURCES shared/letterpair.cpp)
