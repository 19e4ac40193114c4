vesk_fuzz(script
    SOURCES engine/core/interpreter.cpp engine/core/waits.cpp engine/core/script.cpp engine/core/variables.cpp
            engine/core/scriptlines.cpp engine/core/expressions.cpp
    LIBS vesk_engine vesk_platform_testsupport)
