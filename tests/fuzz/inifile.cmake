vesk_fuzz(inifile SOURCES platform/base/inifile.cpp platform/base/files.cpp platform/base/sjis.cpp)
