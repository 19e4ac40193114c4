vesk_fuzz(archive SOURCES shared/archive.cpp shared/scramble.cpp platform/base/files.cpp platform/base/sjis.cpp platform/base/terminaltext.cpp)
