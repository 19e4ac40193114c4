vesk_fuzz(keyed SOURCES engine/present/keyedblend.cpp engine/present/vectorunits.cpp platform/picture/graphics.cpp platform/picture/bmpfile.cpp
          platform/picture/fonts.cpp LIBS vesk_platform_base Qt6::Widgets JPEG::JPEG)
