vesk_fuzz(expression SOURCES engine/core/scriptlines.cpp engine/core/expressions.cpp)
