vesk_fuzz(inifile SOURCES platform/base/inifile.cpp platform/base/atomicfile.cpp platform/base/files.cpp platform/base/sjis.cpp platform/base/terminaltext.cpp)
