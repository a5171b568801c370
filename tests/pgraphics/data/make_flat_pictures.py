#!/usr/bin/python3
# Large flat pictures as other programs write them (PIL): a flat colour compresses far more
# than a photo, and the readers' size checks must still take them.
from PIL import Image

Image.new("RGB", (4000, 3000), "white").save("flat-4000x3000-progressive.jpg", "JPEG",
                                             progressive=True, optimize=True)
Image.new("L", (4000, 3000), 200).save("flat-4000x3000-gray.jpg", "JPEG", optimize=True)
Image.new("1", (4000, 3000), 1).save("flat-4000x3000-1bit.png", "PNG", optimize=True)
