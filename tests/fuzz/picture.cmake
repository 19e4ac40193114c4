vesk_fuzz(picture SOURCES platform/graphics.cpp platform/bmpfile.cpp platform/jpeg.cpp platform/fonts.cpp
          LIBS vesk_platform_base Qt6::Widgets JPEG::JPEG)
