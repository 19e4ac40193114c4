vesk_fuzz(keyed SOURCES engine/present/keyedblend.cpp engine/present/vectorunits.cpp platform/graphics.cpp platform/bmpfile.cpp
          platform/fonts.cpp LIBS vesk_platform_base Qt6::Widgets JPEG::JPEG)
