# The TForm1 methods share their files with the pure functions, so Qt's headers are needed to
# compile them; nothing of Qt is called, and TForm1's type information (the vptr check) is not
# linked in.
vesk_fuzz(expression SOURCES engine/core/script.cpp engine/core/variables.cpp platform/base/clock.cpp
          LIBS Qt6::Widgets)
target_compile_options(fuzz_expression PRIVATE -fno-sanitize=vptr)
