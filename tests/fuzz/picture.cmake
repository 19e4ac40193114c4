vesk_fuzz(picture SOURCES platform/picture/graphics.cpp platform/picture/bmpfile.cpp platform/picture/jpeg.cpp platform/picture/fonts.cpp
          LIBS vesk_platform_base Qt6::Widgets JPEG::JPEG)
